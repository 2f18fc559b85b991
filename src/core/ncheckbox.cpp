/*
 * Draws the check box and toggles it on left presses. Sizes in paintEvent come from the stored
 * scale and the current height, so on_gui_scale sets both.
 */
#include "core/ncheckbox.h"

#include <QPainter>

#include "core/paint_functions.h"

NCheckBox::NCheckBox(const QString& text) : CWidget(nullptr), text(text)
{
    resize(100, 20);
    setFocusPolicy(Qt::NoFocus);
}

void NCheckBox::on_toggled() {}

void NCheckBox::set_ticked(bool value)
{
    if (value == ticked)
        return;
    ticked = value;
    repaint();
}

void NCheckBox::on_left_down_ex(int, int, int)
{
    // Flipped before the hook, so on_toggled reads the new state; the repaint comes last and shows
    // whatever the hook leaves.
    ticked = !ticked;
    on_toggled();
    repaint();
}

void NCheckBox::on_double_click_ex(int x, int y, int flags)
{
    // Without this, two quick clicks would toggle only once, since Qt reports the second press as
    // a double click.
    on_left_down_ex(x, y, flags);
}

void NCheckBox::on_gui_scale(int percent)
{
    scale = percent;
    setFixedHeight(percent * 18 / 100);
    QFont f = font();
    f.setPixelSize(percent * 12 / 100);
    setFont(f);
}

void NCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int s = scale;
    const int w = width();
    const int h = height();
    const int m = s * 4 / 100;
    // At 100 % and height 18 the box starts at 4 with side 10, the tick at 7 with side 4, and the
    // caption at 18.
    const int side = h - s * 8 / 100;
    fill_rect_rgb(painter, QPoint(m, m), QSize(side, side), 255, 255, 255);
    painter.setPen(Qt::black);
    painter.drawRect(m, m, side, side);
    if (ticked) {
        const int t = s * 7 / 100;
        const int tick = h - s * 14 / 100;
        fill_rect_rgb(painter, QPoint(t, t), QSize(tick, tick), 0, 0, 0);
    }
    const int x = s * 8 / 100 + side;
    painter.drawText(QRect(x, 0, w - x, h), Qt::AlignVCenter, text);
}
