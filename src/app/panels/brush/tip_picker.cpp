/*
 * Lays out thumbnails in a scrolling grid and makes a clicked tip the current brush's. A resize, a
 * new filter or a scroll step runs layout_items, which hides, moves and shows the items. The red
 * frame is decided afresh by is_current in each paint, so a brush change needs a repaint and no
 * new layout. CThumbnailGrid knows its items by index and asks the derived grid for their folders,
 * which lets tips and textures share it.
 */
#include "app/panels/brush/tip_picker.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/base/app_text.h"
#include "paint/bitmap/win_scope.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_resources.h"

CThumbnailItem::CThumbnailItem(int index, int side) : index(index)
{
    setFocusPolicy(Qt::NoFocus);
    resize(side, side);
}

void CThumbnailItem::paintEvent(QPaintEvent*)
{
    // The flag is set whatever the source gives, so a source without a thumbnail is asked once,
    // not at every paint.
    if (!thumbnail_made) {
        thumbnail_made = true;
        thumbnail.reset(qimage_from_dib24(source_thumbnail()));
    }
    QPainter painter(this);
    if (thumbnail)
        painter.drawImage(0, 0, *thumbnail);
    if (is_current()) {
        painter.setPen(QColor(255, 0, 0));
        // A one-pixel pen covers one pixel more than the given size, so 31 by 31 frames a 32-pixel
        // item exactly.
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
}

CThumbnailGrid::CThumbnailGrid(int cell) : cell(cell), view(new CWidget)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setViewport(view);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CThumbnailGrid::vslider_moved);
}

void CThumbnailGrid::layout_items()
{
    // A 100-pixel view with 32-pixel cells gets 3 columns; a view narrower than a cell still gets
    // 1, so the items then stack in a single column.
    const int columns = std::max(1, view->width() / cell);
    int k = 0, r = 0;
    // One repaint of the view for the whole pass instead of one per item moved or shown.
    view->setUpdatesEnabled(false);
    for (int i = 0; i < items.size(); ++i) {
        CThumbnailItem* item = items[i];
        if (filter != "all" && item_folder(item->index) != filter) {
            item->hide();
            continue;
        }
        // Hidden items use up no cell, so the shown ones stay packed. With 3 columns and 32-pixel
        // cells, the fifth shown item has k 1 and r 1 and goes to (32, 32 - offset).
        item->move(k * cell, r * cell - offset);
        item->show();
        if (k + 1 < columns) {
            ++k;
        } else {
            k = 0;
            ++r;
        }
    }
    view->setUpdatesEnabled(true);
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker quiet(bar);
    bar->setRange(0, std::max(0, (r + 1) * cell - view->height()));
    bar->setPageStep(height() / 2);
    bar->setSingleStep(cell);
}

void CThumbnailGrid::set_filter(const std::string& folder)
{
    if (folder == filter)
        return;
    filter = folder;
    layout_items();
}

void CThumbnailGrid::vslider_moved(int value)
{
    offset = value;
    layout_items();
}

void CThumbnailGrid::repaint_items()
{
    // Hidden items can wait: Qt paints them when they are shown, and is_current is asked then.
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isVisible())
            items[i]->update();
}

void CThumbnailGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layout_items();
}

void fill_folder_list(QComboBox& list, const c_string_list& folders)
{
    // layout_items tests for this very word, so the two must stay the same.
    list.addItem(QStringLiteral("all"));
    for (int i = 0; i < folders.items.size(); ++i)
        list.addItem(paint::from_program(folders.items[i]->text));
}

// ---------------------------------------------------------------------------- tips

namespace {

paint::BrushBitmapSource* tip_source(int index)
{
    paint::c_brush_mgr* mgr = get_brush_mgr();
    return mgr && index < mgr->bitmap_sources.size() ? mgr->bitmap_sources[index] : nullptr;
}

}  // namespace

QBrushBitmapItem::QBrushBitmapItem(int index) : CThumbnailItem(index, paint::tip_thumbnail_side) {}

const paint::c_dib24* QBrushBitmapItem::source_thumbnail()
{
    paint::BrushBitmapSource* source = tip_source(index);
    return source ? source->thumbnail() : nullptr;
}

bool QBrushBitmapItem::is_current()
{
    const paint::c_brush* brush = current_brush();
    // Tip and source are compared by address; the null test keeps a brush without a tip from
    // matching a failed lookup.
    return brush && brush->tip() && brush->tip() == tip_source(index);
}

void QBrushBitmapItem::on_left_down(int, int)
{
    paint::c_brush* brush = current_brush();
    const paint::BrushBitmapSource* source = tip_source(index);
    if (brush && source)
        brush->set_tip_bitmap(source->name, source->folder, true);
}

QBrushBitmapCtrl::QBrushBitmapCtrl() : CThumbnailGrid(paint::tip_thumbnail_side)
{
    if (paint::c_brush_mgr* mgr = get_brush_mgr())
        for (int i = 0; i < mgr->bitmap_sources.size(); ++i) {
            auto* item = new QBrushBitmapItem(i);
            item->setParent(view);
            items.push_back(item);
        }
}

std::string QBrushBitmapCtrl::item_folder(int index) const
{
    const paint::BrushBitmapSource* source = tip_source(index);
    return source ? source->folder : std::string();
}

QBrushBitmapCtrl2::QBrushBitmapCtrl2() : folders(new QComboBox(this)), grid(nullptr)
{
    register_brush_ui(this);
    folders->setFocusPolicy(Qt::NoFocus);
    if (paint::c_brush_mgr* mgr = get_brush_mgr())
        fill_folder_list(*folders, mgr->bitmap_folders);
    else
        fill_folder_list(*folders, c_string_list());
    grid = new QBrushBitmapCtrl;
    grid->setParent(this);
    connect(folders, &QComboBox::textActivated, this, &QBrushBitmapCtrl2::current_index_changed);
    resize(200, 200);
}

void QBrushBitmapCtrl2::current_index_changed(const QString& text)
{
    grid->set_filter(paint::to_program(text));
}

void QBrushBitmapCtrl2::brush_changed(paint::c_brush*, int code)
{
    if (code == paint::brush_change_tip)
        grid->repaint_items();
}

void QBrushBitmapCtrl2::current_brush_switched(paint::c_brush*, paint::c_brush*)
{
    grid->repaint_items();
}

void QBrushBitmapCtrl2::on_resize(int w, int h)
{
    folders->setGeometry(0, 0, w, 20);
    // The list takes the top 20 rows; a height below 20 gives the grid 0 rows, not a negative
    // count.
    grid->setGeometry(0, 20, w, std::max(0, h - 20));
}
