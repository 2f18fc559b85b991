/*
 * Lists a picture's alpha channels as rows of a load button and a title, below a block of command
 * buttons. QChannelCtrls listens to the picture and hands the channels out to its rows; a row's
 * parts reach the picture through row and owner instead of keeping their own pointer. set_picture
 * decides which channel a row shows, relayout where the row sits, and scrolling or resizing needs
 * only the second.
 */
#include "app/panels/layer/channel_panel.h"

#include <QPainter>
#include <QScrollBar>

#include "app/base/app_text.h"
#include "app/core/channel_to_load.h"
#include "app/core/dialog_launchers.h"
#include "app/panels/command_buttons.h"
#include "core/paint_functions.h"
#include "paint/canvas/app_commands.h"
#include "paint/layer/alpha_channel.h"
#include "paint/picture/pic.h"

namespace {

constexpr int kRowHeight = 20;
constexpr int32_t kLoadChannelCommand = 34329;

struct channel_button {
    int id;
    const char* text_ja;
    const char* text_en;
    const char* tip_ja;
    const char* tip_en;
    int x, y, w, h;
};

// The two last buttons keep their command's icon and text.
const channel_button kChannelButtons[6] = {
    {34324, "α→S", "AtoS", "チャンネルから選択範囲にコピー", "channel to select", 2, 2, 48, 18},
    {34336, "α→S+", "AtoS+", "チャンネルから選択範囲に追加", "channel to select", 50, 2, 48, 18},
    {34325, "S→α", "StoA", "選択範囲からチャンネルにコピー", "select to channel", 2, 20, 48, 18},
    {34337, "S→α+", "StoA+", "選択範囲からチャンネルに追加", "select to channel", 50, 20, 48, 18},
    {34326, nullptr, nullptr, nullptr, nullptr, 2, 40, 18, 18},
    {34327, nullptr, nullptr, nullptr, nullptr, 20, 40, 18, 18},
};

// Looks the pointer up in the picture's list without dereferencing it, so a row whose channel has
// left the picture draws no title.
bool has_channel(const paint::Pic* pic, const paint::AlphaChannel* channel)
{
    return pic && channel && pic->alpha_channels.index_of(channel) >= 0;
}

}  // namespace

QChannelButtons::QChannelButtons()
{
    for (int i = 0; i < 6; ++i) {
        const channel_button& spec = kChannelButtons[i];
        buttons[i] = new CCmdButton(spec.id);
        buttons[i]->setParent(this);
        if (spec.text_ja) {
            buttons[i]->setIcon(QIcon());
            buttons[i]->setText(paint::qt_text(spec.text_ja, spec.text_en));
            buttons[i]->setToolTip(paint::qt_text(spec.tip_ja, spec.tip_en));
        }
    }
    resize(100, 60);
}

void QChannelButtons::on_resize(int, int)
{
    for (int i = 0; i < 6; ++i) {
        const channel_button& spec = kChannelButtons[i];
        buttons[i]->setGeometry(spec.x, spec.y, spec.w, spec.h);
    }
}

QChannelTitle::QChannelTitle(QChannelCtrl* row) : CWidget(row), row(row) {}

void QChannelTitle::on_left_down(int, int)
{
    paint::Pic* pic = row->owner->picture;
    if (row->channel && pic)
        pic->set_current_alpha_channel(row->channel);
}

void QChannelTitle::on_double_click(int, int)
{
    paint::Pic* pic = row->owner->picture;
    if (row->channel && pic)
        paint::run_channel_option_form(pic, row->channel);
}

void QChannelTitle::paintEvent(QPaintEvent*)
{
    const paint::Pic* pic = row->owner->picture;
    if (!has_channel(pic, row->channel))
        return;
    QPainter painter(this);
    const bool current = pic->current_alpha_channel == row->channel;
    painter.fillRect(rect(), current ? QColor(130, 130, 130) : QColor(Qt::white));
    const int font_height = QFontMetrics(font()).height();
    painter.setPen(Qt::black);
    // The y of drawText is the baseline: a title 18 high with a font height of 12 puts it at 12 +
    // 3 = 15.
    painter.drawText(3, font_height + (height() - font_height) / 2,
                     paint::from_program(row->channel->name));
}

QChannelCtrl::QChannelCtrl(QChannelCtrls* owner, QWidget* parent)
    : CWidget(parent), load_button(new QPushButton(this)), title(new QChannelTitle(this)), owner(owner)
{
    load_button->setFocusPolicy(Qt::NoFocus);
    connect(load_button, &QPushButton::clicked, this, [this] { load_btn_click(); });
}

void QChannelCtrl::load_btn_click()
{
    // The command gets only its number, so the picture and channel are stored before it runs.
    paint::channel_to_load().set(owner->picture, channel);
    paint::run_command(kLoadChannelCommand);
}

void QChannelCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw_sunken_edge(painter, rect());
}

QChannelCtrls::QChannelCtrls() : paint::PicListener("channel_ctrls"), rows_viewport(new CWidget)
{
    setFocusPolicy(Qt::NoFocus);
    setViewport(rows_viewport);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        scroll_offset = value;
        relayout();
    });
}

QChannelCtrls::~QChannelCtrls()
{
    paint::pic_remove_listener(picture, this);
    // The rows are children of the viewport, which deletes them; this only drops the pointers.
    rows.resize(0);
}

// Also runs with the same picture when a channel is added or removed, so it detaches first and
// assigns the rows from scratch. Surplus rows are hidden and kept for later use, not deleted.
void QChannelCtrls::set_picture(paint::Pic* next)
{
    paint::pic_remove_listener(picture, this);
    picture = next;
    // Keeps a surplus row from holding on to a channel of the earlier list.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->channel = nullptr;
    if (!picture) {
        for (int i = 0; i < rows.size(); ++i)
            rows[i]->hide();
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    paint::pic_add_listener(picture, this);
    const int n = picture->alpha_channels.size();
    while (rows.size() < n)
        rows.push_back(new QChannelCtrl(this, rows_viewport));
    // The list is shown backwards: of 3 channels, row 0 gets index 2 and row 2 gets index 0.
    for (int k = 0; k < n; ++k)
        rows[k]->channel = picture->alpha_channels[n - 1 - k];
    relayout();
}

// Needs at least as many rows as the picture has channels, which set_picture sees to before
// calling it.
void QChannelCtrls::relayout()
{
    const int n = picture ? picture->alpha_channels.size() : 0;
    const int w = viewport()->width();
    for (int k = 0; k < n; ++k) {
        QChannelCtrl* row = rows[k];
        row->setGeometry(0, kRowHeight * k - scroll_offset, w, kRowHeight);
        const int button = kRowHeight - 2;
        row->load_button->setGeometry(1, 1, button, button);
        row->title->setGeometry(button + 1, 1, w - button - 1, button);
        row->show();
        row->update();
        row->title->update();
    }
    for (int k = n; k < rows.size(); ++k)
        rows[k]->hide();
    const int list_height = viewport()->height();
    // One extra row is added to the range: 8 channels in a list 100 high give 160 - 100 + 20 = 80.
    // If the new range cuts off the current value, the bar signals the change and relayout runs
    // again with the smaller offset.
    verticalScrollBar()->setRange(0, std::max(0, kRowHeight * n - list_height + kRowHeight));
    verticalScrollBar()->setPageStep(list_height);
    verticalScrollBar()->setSingleStep(kRowHeight);
}

void QChannelCtrls::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void QChannelCtrls::alpha_channel_changed(paint::AlphaChannel* now, paint::AlphaChannel* old)
{
    // Rows without a channel are skipped, because a null old would match them.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->channel && (rows[i]->channel == now || rows[i]->channel == old))
            rows[i]->title->update();
}

void QChannelCtrls::alpha_channel_name_changed(paint::AlphaChannel* channel)
{
    alpha_channel_changed(channel, nullptr);
}
