/*
 * Shows one picture's layers as a scrolling column of reused row widgets and turns mouse actions
 * on them into picture operations. set_picture moves the listener registration and relayout binds
 * the rows to layers; a row's children read the layer through row->layer when they paint or are
 * clicked. Clicks leave the bindings alone and call the picture, whose notifications come back
 * either to refresh, for structural changes, or to a repaint of single rows. Rows are added up to
 * the layer count and kept while the list lives, so a spare row is hidden with a null layer and
 * its children must cope with that.
 */
#include "app/panels/layer/layer_list.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <utility>

#include "app/base/app_text.h"
#include "app/core/dialog_launchers.h"
#include "paint/base/modifier_keys.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/win_scope.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_list.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/pic_set_cmd.h"
#include "paint/seams/app_picture_services.h"

namespace {

// The command under which a thumbnail click's selection change is recorded.
constexpr int32_t kThumbnailSelectCommand = 34322;

LayerTitle::drag_runner& installed_drag_runner()
{
    static LayerTitle::drag_runner runner = [](LayerTitle* source) {
        auto* drag = new QDrag(source);
        // Qt starts no drag without mime data, so an empty object is set; the drop side identifies
        // the source by its title, not by the data.
        drag->setMimeData(new QMimeData);
        drag->exec(Qt::MoveAction);
    };
    return runner;
}

// The title a drag event comes from: the event's own source, or the title whose drag runs.
LayerTitle* source_title(const QDropEvent* event)
{
    if (auto* title = dynamic_cast<LayerTitle*>(event->source()))
        return title;
    // Events sent by a replaced runner may carry no source title, and then dragging names it. For
    // a drag from another program both are null, and the drag handlers ignore the event.
    return LayerTitle::dragging;
}

layer_list_icons& installed_icons()
{
    static layer_list_icons icons;
    return icons;
}

// Each prefix goes in front of the earlier one: an 8-bit layer named Ink with vector_flags[0] set
// and a mask reads "v: 8: Ink [LM]".
QString title_text(const paint::Layer& layer)
{
    QString text = paint::from_program(layer.name);
    if (layer.color_mode == paint::COLOR_MODE_1BIT)
        text.prepend("1: ");
    else if (layer.color_mode == paint::COLOR_MODE_8BIT)
        text.prepend("8: ");
    if (layer.vector_flags[0])
        text.prepend("v: ");
    if (layer.has_mask())
        text.append(" [LM]");
    return text;
}

}  // namespace

LayerTitle* LayerTitle::dragging = nullptr;

// Returns the runner installed before, so that a caller can put it back.
LayerTitle::drag_runner LayerTitle::set_drag_runner(drag_runner runner)
{
    return std::exchange(installed_drag_runner(), std::move(runner));
}

LayerTitle::LayerTitle(LayerCtrl* row) : CWidget(row), row(row)
{
    setAcceptDrops(true);
}

void LayerTitle::on_left_down(int, int)
{
    // The layer is selected first because the runner below blocks until the drag has ended.
    if (paint::Pic* pic = row->picture())
        pic->layer_ops->select_layer(row->layer);
    LayerTitle* outer = std::exchange(dragging, this);
    installed_drag_runner()(this);
    dragging = outer;
    // The drag can swallow the button's release, so the pressed flag is cleared here instead of
    // waiting for it.
    left_pressed = false;
}

void LayerTitle::on_double_click(int, int)
{
    if (row->layer)
        paint::edit_layer_name(row->layer);
}

void LayerTitle::on_right_down(int, int)
{
    paint::Pic* pic = row->picture();
    if (!pic)
        return;
    // Null switches the channel layer off, so a second right click on the same title undoes the
    // first.
    pic->set_current_channel(pic->current_channel_layer() == row->layer ? nullptr : row->layer);
}

void LayerTitle::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no moves or drop to a widget that did not accept the enter event, so a drag from
    // elsewhere shows no drop line.
    if (!source_title(event))
        return;
    event->acceptProposedAction();
    drop_indicator = indicator_at(event->pos().y());
    update();
}

void LayerTitle::dragMoveEvent(QDragMoveEvent* event)
{
    if (!source_title(event))
        return;
    event->acceptProposedAction();
    drop_indicator = indicator_at(event->pos().y());
    update();
}

void LayerTitle::dragLeaveEvent(QDragLeaveEvent*)
{
    drop_indicator = 0;
    update();
}

void LayerTitle::dropEvent(QDropEvent* event)
{
    if (LayerTitle* source = source_title(event)) {
        // The layer is read before the move, because a layer_moved notification refreshes the list
        // and can bind the source row to another layer.
        paint::Layer* moved = source->row->layer;
        // The upper half of the title means above: in a title 32 pixels high, y 15 drops above and
        // y 16 below.
        if (indicator_at(event->pos().y()) < 0)
            paint::move_layer_above(moved, row->layer);
        else
            paint::move_layer_below(moved, row->layer);
        event->acceptProposedAction();
    }
    drop_indicator = 0;
    update();
}

void LayerTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    QFont font = this->font();
    // The text height follows the interface scale: 12 pixels at 100 percent, 18 at 150.
    font.setPixelSize(row->owner->scale * 12 / 100);
    setFont(font);
    painter.setFont(font);
    paint::Layer* layer = row->layer;
    paint::Pic* pic = row->picture();
    QRect background(0, 0, w, h);
    // The picture is null for a free row, so it is tested before it is asked for its channel layer
    // or current layer.
    if (pic && layer == pic->current_channel_layer()) {
        painter.fillRect(0, 0, w, h, Qt::red);
        background = QRect(2, 2, w - 2, h - 2);
    }
    const bool current = pic && layer == pic->current_layer();
    painter.fillRect(background, current ? QColor(130, 130, 190) : QColor(Qt::white));
    if (layer) {
        const int font_height = QFontMetrics(font).height();
        painter.setPen(Qt::black);
        painter.drawText(QRect(3, (h - font_height) / 2, w - 3, font_height), Qt::AlignLeft | Qt::AlignTop,
                         title_text(*layer));
    }
    // The drop line is painted last so that it lies over the background and the text.
    if (drop_indicator < 0)
        painter.fillRect(0, 0, w, 2, Qt::red);
    else if (drop_indicator > 0)
        painter.fillRect(0, h - 3, w, h - 1, Qt::red);
}

LayerThumbnail::LayerThumbnail(LayerCtrl* row) : CWidget(row), row(row) {}

// A click without Ctrl or Alt does nothing. Ctrl with Alt subtracts the layer from the selection;
// either key alone makes the selection from the layer and passes Shift on as a flag.
void LayerThumbnail::on_left_down(int, int)
{
    paint::Pic* pic = row->picture();
    if (!pic)
        return;
    const modifier_state& keys = held_modifiers();
    if (!keys.ctrl && !keys.alt)
        return;
    // Made after the early returns, so an ignored click opens no command, and kept alive until the
    // selection call has returned.
    paint::c_pic_set_cmd guard(kThumbnailSelectCommand, pic);
    if (keys.ctrl && keys.alt)
        pic->subtract_layer_from_selection(row->layer);
    else
        pic->selection_from_layer(row->layer, keys.shift);
}

bool LayerThumbnail::update_image()
{
    const paint::c_dib24* bitmap = row->layer ? row->layer->thumbnail : nullptr;
    if (!bitmap)
        return false;
    // An image of another size cannot take the new pixels, so it is dropped and made again. A new
    // image also skips the version test below, since it has no content yet.
    if (image && (image->width() != bitmap->width || image->height() != bitmap->height))
        image.reset();
    if (!image)
        image = std::make_unique<QImage>(bitmap->width, bitmap->height, QImage::Format_RGB888);
    else if (row->layer->thumbnail_version == converted_revision)
        return false;
    converted_revision = row->layer->thumbnail_version;
    copy_dib24_to_qimage(*bitmap, *image);
    return true;
}

void LayerThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Versions are comparable within one layer only. If the row changes from a layer at version 3
    // to another at version 3 with the same size, the old pixels would stay without this reset.
    if (row->layer != drawn_layer) {
        drawn_layer = row->layer;
        converted_revision = -1;
    }
    if (!row->layer || !row->layer->thumbnail || !row->picture()) {
        painter.fillRect(rect(), Qt::gray);
        return;
    }
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    // The checks above guarantee a bitmap, so image is non-null after this call even when it
    // reports that nothing was converted.
    update_image();
    // relayout makes the widget two pixels larger than the picture each way, for the frame: a 42
    // by 32 widget draws the image at 40 by 30.
    painter.drawImage(QRect(1, 1, width() - 2, height() - 2), *image);
}

LayerVisibleButton::LayerVisibleButton(LayerCtrl* row) : CWidget(row), row(row) {}

void LayerVisibleButton::on_left_down(int, int)
{
    if (paint::Pic* pic = row->picture())
        pic->layer_ops->set_visible(row->layer, row->layer->visible ? 0 : 1);
}

void LayerVisibleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!row->layer)
        return;
    const bool shown = row->layer->visible != 0;
    const QPixmap* icon = shown ? installed_icons().visible1 : installed_icons().visible0;
    if (icon && !icon->isNull()) {
        painter.drawPixmap(0, 0, *icon);
        return;
    }
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, shown ? QString::fromUtf8("○") : QString("_"));
}

LayerFolderButton::LayerFolderButton(LayerCtrl* row) : CWidget(row), row(row)
{
    resize(20, 20);
}

void LayerFolderButton::on_left_down(int, int)
{
    paint::Pic* pic = row->picture();
    // A non-null picture implies a non-null layer, so row->layer needs no test of its own.
    if (!pic || !row->layer->is_folder())
        return;
    pic->set_section_type(row->layer, row->layer->is_open_folder() ? paint::SECTION_CLOSED_FOLDER
                                                                    : paint::SECTION_OPEN_FOLDER);
}

void LayerFolderButton::paintEvent(QPaintEvent*)
{
    const layer_list_icons& icons = installed_icons();
    if (!row->layer || !icons.folder_open || !icons.folder_close)
        return;
    const QPixmap& icon = row->layer->is_open_folder() ? *icons.folder_open : *icons.folder_close;
    if (!icon.isNull())
        QPainter(this).drawPixmap(0, 0, icon);
}

// The children are made before owner is set; their constructors keep the row pointer and must not
// read owner through it.
LayerCtrl::LayerCtrl(LayerCtrls* owner, QWidget* parent)
    : CWidget(parent),
      title(new LayerTitle(this)),
      eye(new LayerVisibleButton(this)),
      thumbnail(new LayerThumbnail(this)),
      folder(new LayerFolderButton(this)),
      owner(owner)
{
}

paint::Pic* LayerCtrl::picture() const
{
    return layer ? layer->pic : nullptr;
}

// Places the children from left to right, using the thumbnail's present width, so the thumbnail
// must be resized first. In a row 200 wide with a 42 wide thumbnail, the eye is at 1, the
// thumbnail at 17 and the title at 59 with width 141; clipping shifts them by 6.
void LayerCtrl::layout_row()
{
    const int w = width();
    const int h = height();
    int x = layer && layer->clipping ? 7 : 1;
    eye->setGeometry(x, (h - 16) / 2, 16, 16);
    x += eye->width();
    if (layer && layer->is_folder()) {
        thumbnail->hide();
        folder->show();
        folder->move(x, (h - folder->height()) / 2);
        x += folder->width();
    } else {
        thumbnail->show();
        folder->hide();
        thumbnail->move(x, (h - thumbnail->height()) / 2);
        x += thumbnail->width();
    }
    title->setGeometry(x, 1, w - x, h - 2);
}

LayerCtrls::LayerCtrls() : paint::PicListener("layer_ctrls"), rows_viewport(new CWidget)
{
    setFocusPolicy(Qt::NoFocus);
    setViewport(rows_viewport);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { vslider_moved(value); });
    // on_picture_changed reports later changes, so a picture that is already current is taken
    // here.
    if (paint::Pic* current = get_current_pic())
        set_picture(current);
}

LayerCtrls::~LayerCtrls()
{
    // Deregistering first keeps the picture from notifying a list that is being destroyed.
    paint::pic_remove_listener(picture, this);
    rows.resize(0);
}

// Spare rows are unbound as well as hidden, so that they keep no pointer to a layer that may go
// away.
void LayerCtrls::release_rows(int from)
{
    for (int i = from; i < rows.size(); ++i) {
        rows[i]->layer = nullptr;
        rows[i]->hide();
    }
}

void LayerCtrls::set_picture(paint::Pic* next)
{
    // A refresh passes the same picture again; removing the listener first avoids registering it
    // twice.
    paint::pic_remove_listener(picture, this);
    picture = next;
    if (picture) {
        paint::pic_add_listener(picture, this);
        while (rows.size() < picture->layer_count())
            rows.push_back(new LayerCtrl(this, rows_viewport));
        release_rows(picture->layer_count());
        relayout();
    } else {
        release_rows(0);
    }
    viewport()->update();
}

void LayerCtrls::refresh()
{
    set_picture(picture);
}

void LayerCtrls::relayout()
{
    if (!picture)
        return;
    while (rows.size() < picture->layer_count())
        rows.push_back(new LayerCtrl(this, rows_viewport));
    // The longer picture side gets the whole box and the other keeps the proportion. At scale 100
    // an 800 by 600 picture gives 40 by 30 and rows 34 high; a 4000 by 400 one gives 40 by 4, and
    // the minimum of 20 applies.
    const int box = scale * 40 / 100;
    const double pw = picture->width;
    const double ph = picture->height;
    int thumb_w = box;
    int thumb_h = box;
    if (pw > ph)
        thumb_h = static_cast<int>(box / pw * ph);
    else
        thumb_w = static_cast<int>(box / ph * pw);
    const int row_height = std::max(20, thumb_h + 4);
    int y = -scroll_offset;
    int i = 0;
    int content = 0;
    for (int index = picture->layer_count() - 1; index >= 0; --index) {
        LayerCtrl* row = rows[i];
        paint::Layer* layer = picture->layer_at(index);
        // An unlisted layer is bound too, but i does not advance, so the next layer takes over the
        // row. With three layers and the middle one unlisted, rows 0 and 1 end with the top and
        // bottom layers and the loop below frees row 2.
        row->layer = layer;
        if (!layer->listed)
            continue;
        row->setGeometry(layer->depth * 10, y, viewport()->width(), row_height);
        row->thumbnail->resize(thumb_w + 2, thumb_h + 2);
        row->layout_row();
        row->show();
        row->update();
        y += row_height;
        content += row_height;
        ++i;
    }
    for (int k = i; k < picture->layer_count(); ++k) {
        rows[k]->layer = nullptr;
        rows[k]->hide();
    }
    const int list_height = viewport()->height();
    // Ten rows of 34 in a view 200 high give a range of 0 to 160, with 20 pixels of space after
    // the last row. If the range shrinks below the present value, Qt clamps it and emits
    // valueChanged, which runs relayout again with the new offset.
    verticalScrollBar()->setRange(0, std::max(0, content - list_height + 20));
    verticalScrollBar()->setPageStep(list_height);
    verticalScrollBar()->setSingleStep(row_height);
}

void LayerCtrls::vslider_moved(int value)
{
    scroll_offset = value;
    relayout();
}

void LayerCtrls::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Row widths and the scroll range are taken from the viewport's size, so both are worked out
    // again.
    relayout();
}

LayerCtrl* LayerCtrls::row_of(const paint::Layer* layer) const
{
    if (!layer)
        return nullptr;
    // isVisibleTo ignores whether the dock itself is shown, so rows are still found while the
    // panel is closed.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->layer == layer && rows[i]->isVisibleTo(rows_viewport))
            return rows[i];
    return nullptr;
}

void LayerCtrls::layer_changed(paint::Layer* layer, int32_t code)
{
    LayerCtrl* row = row_of(layer);
    if (!row)
        return;
    // Codes 1 and 16 need a repaint, while code 8 places the row's children again; other codes
    // leave the row as it is.
    if (code == 1 || code == 16) {
        row->update();
        row->title->update();
        row->eye->update();
    } else if (code == 8) {
        row->layout_row();
        row->update();
    }
}

void LayerCtrls::layer_thumbnail_updated(paint::Layer* layer)
{
    if (LayerCtrl* row = row_of(layer))
        row->thumbnail->update();
}

void LayerCtrls::current_layer_changed(paint::Layer* now, paint::Layer* old)
{
    // Either layer may be null or have no row, in which case row_of answers null and it is
    // skipped.
    for (paint::Layer* layer : {now, old})
        if (LayerCtrl* row = row_of(layer)) {
            row->update();
            row->title->update();
        }
}

void set_layer_list_icons(const layer_list_icons& icons)
{
    // Copies the pointers, not the pixmaps, so the pixmaps must outlive their use here; rows
    // already shown are not repainted by this call.
    installed_icons() = icons;
}
