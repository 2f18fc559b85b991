/*
 * Turns mouse positions and typed numbers into a value between minimum and maximum, painted as a
 * filled bar with a caption and a number. Dragging and typing both end in set_value_notify, which
 * clamps the value, calls on_value_changed and repaints. A press clears the typed text and grabs
 * the keyboard; keys typed before the release then take over from the drag.
 */
#include "core/cslider.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/paint_functions.h"

namespace {

bool shift_down_now()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

double clamp_to(double v, double lo, double hi)
{
    return std::min(hi, std::max(lo, v));
}

}  // namespace

CSlider::CSlider() : CWidget(nullptr)
{
    resize(100, 20);
    setMinimumSize(20, 20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setGeometry(0, 0, 100, 20);
}

void CSlider::set_value_at(double x)
{
    const int w = width();
    if (w == 0)
        return;
    double v;
    // Mode 0 is linear: at width 100 and range 0 to 50, x 40 gives 20. Mode 1 is exponential: with
    // base 2 and width 4, x 2 gives (4 - 1) / (16 - 1), a fifth of the range.
    if (mode == 0)
        v = x * ((maximum - minimum) / w) + minimum;
    else if (mode == 1)
        v = (std::pow(base, x) - 1) * (maximum - minimum) / (std::pow(base, w) - 1) + minimum;
    else
        throw "error";
    set_value_notify(clamp_to(v, minimum, maximum));
}

QString CSlider::caption_text()
{
    return caption;
}

void CSlider::on_value_changed() {}

void CSlider::set_value_notify(double v)
{
    value = clamp_to(v, minimum, maximum);
    on_value_changed();
    update();
}

void CSlider::set_range(double min, double max)
{
    minimum = min;
    maximum = max;
    value = clamp_to(value, min, max);
    update();
}

void CSlider::set_caption(const QString& text)
{
    caption = text;
    repaint();
}

// Stores the value as given, without the clamp or the on_value_changed call of set_value_notify.
void CSlider::set_value(double v)
{
    if (v == value)
        return;
    value = v;
    update();
}

void CSlider::on_left_down(int x, int)
{
    typed_text.clear();
    dragging = true;
    anchor_x = x;
    shift_anchored = shift_down_now();
    set_value_at(x);
    grabKeyboard();
}

void CSlider::on_left_drag(int x, int)
{
    // Once something is typed, the mouse no longer changes the value during this press.
    if (!typed_text.isEmpty())
        return;
    const bool shift = shift_down_now();
    if (!shift_anchored && shift) {
        anchor_x = x;
        shift_anchored = true;
    }
    // Shift moves at an eighth of the speed from the anchor: anchored at 40, a pointer at 80
    // counts as 45.
    if (shift)
        set_value_at((x - anchor_x) * 0.125 + anchor_x);
    else
        set_value_at(x);
}

void CSlider::on_left_up(int x, int y)
{
    dragging = false;
    if (!typed_text.isEmpty())
        apply_typed_text();
    else
        on_left_drag(x, y);
    releaseKeyboard();
}

void CSlider::keyPressEvent(QKeyEvent* event)
{
    // The whole text is parsed again after each key, so typing 1 then 2 sets 1, then 12. Text that
    // is no number counts as 0.
    typed_text += event->text();
    apply_typed_text();
}

void CSlider::apply_typed_text()
{
    if (typed_text.isEmpty())
        return;
    bool ok = false;
    double t = typed_text.toDouble(&ok);
    if (!ok)
        t = 0;
    // Typed numbers are on the displayed scale: with maximum 1 and shown_max 100, typing 50 stores
    // 0.5.
    set_value_notify(shown_max != 0 ? t * maximum / shown_max : t);
}

int CSlider::bar_length() const
{
    const int w = width();
    if (mode != 1)
        return static_cast<int>((value - minimum) * w / (maximum - minimum));
    // Powers built by repeated multiplication, as the bar has always been drawn.
    double top = 1;
    for (int i = 0; i < w; ++i)
        top *= base;
    double power = 1;
    // Finds the first pixel whose value on the mode 1 curve of set_value_at reaches the current
    // one, or the full width if none does.
    for (int d = 0; d <= w; ++d) {
        if ((power - 1) * (maximum - minimum) / (top - 1) + minimum >= value)
            return d;
        power *= base;
    }
    return w;
}

void CSlider::paintEvent(QPaintEvent*)
{
    // An empty range would make bar_length divide by zero.
    if (maximum == minimum)
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int d = bar_length();
    const bool enabled = isEnabled();
    const unsigned char back = enabled ? 230 : 190;
    fill_rect_rgb(painter, QPoint(0, 0), QSize(w, h), back, back, back);
    if (enabled)
        fill_rect_rgb(painter, QPoint(0, 0), QSize(d, h), bar_color[0], bar_color[1], bar_color[2]);
    else
        fill_rect_rgb(painter, QPoint(0, 0), QSize(d, h), 180, 180, 180);
    if (font_point_size != -1) {
        QFont f = painter.font();
        f.setPointSize(font_point_size);
        painter.setFont(f);
    }
    draw_text_at(painter, 3, 1, caption_text());
    const QString shown = format_value(shown_max * value / maximum, one_decimal != 0) + suffix;
    draw_text_at(painter, w - painter_text_width(painter, shown) - 2, 1, shown);
}

// Truncates instead of rounding and drops a zero decimal: 2.59 gives "2.5" and 3.04 gives "3". The
// sign comes from x, since the whole part of -0.5 is 0 and would lose it.
QString format_value(double x, bool one_decimal)
{
    const long long n = static_cast<long long>(std::trunc(x));
    if (!one_decimal)
        return QString::number(n);
    const long long t = std::llabs(static_cast<long long>(std::trunc(x * 10)));
    const long long f = t - std::llabs(n) * 10;
    QString text = x < 0 ? QStringLiteral("-") : QString();
    text += QString::number(t / 10);
    if (f != 0)
        text += QLatin1Char('.') + QString::number(f);
    return text;
}

void KVSlider::on_gui_scale(int percent)
{
    // Scales a 10-point font and a 20-pixel height: 150 percent gives 15 points and 30 pixels.
    font_point_size = percent * 10 / 100;
    const QRect g = geometry();
    setGeometry(g.x(), g.y(), g.width(), percent * 20 / 100);
    update();
}
