/*
 * Edits a response curve with the mouse, as spline control points or as a table painted by hand;
 * hand_drawn of the current curve decides which. A left press or drag first refits the inner size.
 * Then press_point picks or adds a point and drag_point moves or removes it, while draw_table
 * fills the table entries between two pointer places. Both kinds of edit end in update and
 * curve_changed. The unit and screen helpers convert between pixels, whose y grows downward, and
 * the unit square, whose y grows upward.
 */
#include "app/forms/curve_editor.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/base/app_text.h"

// entry_count is declared before table, so its 256 is already set when table takes its size from
// it. The spline starts as the diagonal from (0, 0) to (1, 1) and needs compute after its points
// are added.
c_tone_curve::c_tone_curve() : table(static_cast<size_t>(entry_count)), spline(std::make_unique<c_spline>())
{
    for (int i = 0; i < entry_count; ++i)
        table[static_cast<size_t>(i)] = i;
    spline->add_point(0, 0);
    spline->add_point(1, 1);
    spline->compute();
}

c_tone_curve::~c_tone_curve() = default;

void c_tone_curve::make_identity_table(int n)
{
    entry_count = level_count = n;
    table.resize(static_cast<size_t>(std::max(0, n)));
    for (int i = 0; i < n; ++i)
        table[static_cast<size_t>(i)] = i;
    hand_drawn = 1;
}

CSplineCtrl::CSplineCtrl() : CWidget(nullptr)
{
    add_curve();
    curve = curves[0];
    resize(200, 100);
}

CSplineCtrl::~CSplineCtrl()
{
    for (int i = 0; i < curves.size(); ++i)
        delete curves[i];
    curves.resize(0);
}

void CSplineCtrl::add_curve()
{
    curves.push_back(new c_tone_curve);
}

void CSplineCtrl::select_curve(int index)
{
    if (index < 0 || index >= curves.size())
        return;
    curve = curves[index];
    update();
}

void CSplineCtrl::set_curve_text(const std::string& text)
{
    if (!curve)
        return;
    std::unique_ptr<c_spline> read;
    try {
        read = c_spline::from_text(text);
    } catch (...) {
        read = c_spline::from_text(std::string());
    }
    curve->spline = std::move(read);
    update();
}

int CSplineCtrl::point_screen_x(int index) const
{
    if (!curve || index < 0 || index >= curve->spline->point_count())
        return -1;
    return static_cast<int>(inner_width * curve->spline->point(index).x + margin_left);
}

double CSplineCtrl::unit_x(int x) const
{
    return inner_width > 0 ? double(x - margin_left) / inner_width : 0.0;
}

double CSplineCtrl::unit_y(int y) const
{
    return inner_height > 0 ? double(inner_height - (y - margin_top)) / inner_height : 0.0;
}

int CSplineCtrl::screen_y(double v) const
{
    // Clamped so that a spline swinging outside 0 to 1 is drawn on the frame's edge: at inner
    // height 80 and top margin 10, 0.25 gives 80 - 20 + 10 = 70 and 1.2 gives 10.
    const double d = std::min<double>(inner_height, std::max(0.0, inner_height - inner_height * v));
    return margin_top + static_cast<int>(d);
}

// Picks the first point within 5 pixels either way, or adds one where the gap allows and hands it
// to drag_point to be set in place. A hit only selects: the point stays until the pointer moves.
void CSplineCtrl::press_point(int x, int y)
{
    selected = -1;
    c_spline& s = *curve->spline;
    const double u0 = unit_x(x - 5), u1 = unit_x(x + 5);
    const double v0 = unit_y(y + 5), v1 = unit_y(y - 5);
    for (int i = 0; i < s.point_count(); ++i) {
        const c_spline_point& p = s.point(i);
        if (p.x >= u0 && p.x <= u1 && p.y >= v0 && p.y <= v1) {
            selected = i;
            return;
        }
    }
    const double u = unit_x(x);
    const int last = s.point_count() - 1;
    if (u < s.point(last).x) {
        int k = 0;
        while (k + 1 < last && u > s.point(k + 1).x)
            ++k;
        // A new point must fit with spacing to both neighbours: at 0.02 the gap has to exceed
        // 0.04. In a narrower gap nothing is selected and drag_point returns at once.
        if (s.point(k + 1).x - s.point(k).x > spacing * 2) {
            s.insert_point(u, unit_y(y), k + 1);
            selected = k + 1;
        }
    }
    drag_point(x, y);
}

void CSplineCtrl::drag_point(int x, int y)
{
    c_spline& s = *curve->spline;
    const int last = s.point_count() - 1;
    // Pulling an inner point past a neighbour's screen place removes it. With selected at -1 the
    // rest of the drag does nothing until the next press. End points are exempt, so they cannot be
    // removed this way.
    if (selected > 0 && selected < last && (x < point_screen_x(selected - 1) || x > point_screen_x(selected + 1))) {
        s.remove_point(selected);
        selected = -1;
        finish_step();
        return;
    }
    if (selected < 0 || selected > last)
        return;
    // An end point keeps its x and moves only up and down; an inner one is held spacing away from
    // its neighbours. Between points at 0.2 and 0.6 it stays within 0.22 to 0.58.
    double u = s.point(selected).x;
    if (selected > 0 && selected < last)
        u = std::max(s.point(selected - 1).x + spacing, std::min(unit_x(x), s.point(selected + 1).x - spacing));
    s.set_point(selected, u, std::min(1.0, std::max(0.0, unit_y(y))));
    finish_step();
}

void CSplineCtrl::finish_step()
{
    // The spline is recomputed before curve_changed, so an override reads the finished curve.
    curve->spline->compute();
    update();
    curve_changed();
}

void CSplineCtrl::curve_changed() {}

void CSplineCtrl::on_resize_ex(int w, int h)
{
    inner_width = w - margin_left - margin_right;
    inner_height = h - margin_top - margin_bottom;
}

void CSplineCtrl::fit_inner_size()
{
    // A widget that was never shown hears of its size only when it is; its owner may hand it
    // input before that.
    on_resize_ex(width(), height());
}

void CSplineCtrl::on_left_down(int x, int y)
{
    fit_inner_size();
    // Only marks where the stroke starts; the first drag fills the table from here.
    if (curve->hand_drawn) {
        last_x = x;
        last_y = y;
        return;
    }
    press_point(x, y);
}

void CSplineCtrl::on_left_drag(int x, int y)
{
    fit_inner_size();
    if (curve->hand_drawn)
        draw_table(x, y);
    else
        drag_point(x, y);
}

void CSplineCtrl::draw_table(int x, int y)
{
    const int entries = curve->entry_count;
    const int levels = curve->level_count;
    const auto index_at = [&](int px) { return inner_width > 0 ? (entries - 1) * (px - margin_left) / inner_width : 0; };
    const auto value_at = [&](int py) {
        return inner_height > 0 ? (levels - 1) * (height() - margin_bottom - py) / inner_height : 0;
    };
    const auto store = [&](int index, double value) {
        // Drops indexes outside the table, which a pointer well beyond the left or right edge
        // gives; the value is clamped instead.
        if (index < 0 || index >= entries || index >= static_cast<int>(curve->table.size()))
            return;
        curve->table[static_cast<size_t>(index)] = std::min(levels - 1, std::max(0, static_cast<int>(value)));
    };
    int i0 = index_at(last_x), v0 = value_at(last_y);
    int i1 = index_at(x), v1 = value_at(y);
    if (i0 == i1) {
        store(i1, v1);
    } else {
        if (i0 > i1) {
            std::swap(i0, i1);
            std::swap(v0, v1);
        }
        // Fast moves skip pixels, so the entries between the two places are interpolated: from
        // entry 10 at 0 to entry 14 at 10 the step is 2.5, which stores 0, 2, 5, 7, 10.
        const double step = double(v1 - v0) / (i1 - i0);
        double v = v0;
        for (int i = i0; i <= i1; ++i, v += step)
            store(i, v);
    }
    update();
    curve_changed();
    last_x = x;
    last_y = y;
}

void CSplineCtrl::on_right_down(int, int)
{
    set_curve_text(std::string());
    curve_changed();
}

void CSplineCtrl::on_gui_scale(int percent)
{
    // 150 percent gives 15 points. Until this is first called the size is -1 and paintEvent leaves
    // the font as it is.
    font_point_size = percent * 10 / 100;
    update();
}

void CSplineCtrl::paintEvent(QPaintEvent*)
{
    if (painting)
        return;
    painting = true;
    QPainter painter(this);
    const bool enabled = isEnabled();
    const QColor disabled(150, 150, 150);
    const int w = width(), h = height();
    painter.fillRect(0, 0, w, h, QColor(192, 192, 192));
    painter.setPen(enabled ? QColor(128, 128, 128) : disabled);
    for (int q = 1; q <= 3; ++q) {
        const int gy = margin_top + inner_height * q / 4;
        const int gx = margin_left + inner_width * q / 4;
        painter.drawLine(margin_left, gy, w - margin_right, gy);
        painter.drawLine(gx, margin_top, gx, h - margin_bottom);
    }
    if (curve->hand_drawn) {
        painter.setPen(enabled ? QColor(0, 0, 0) : disabled);
        // At least 2 levels are assumed, as levels - 1 is a divisor below.
        const int entries = curve->entry_count, levels = std::max(2, curve->level_count);
        for (int i = 0; i < inner_width; ++i) {
            const int index = std::min(entries - 1, std::max(0, (entries - 1) * i / inner_width));
            if (index >= static_cast<int>(curve->table.size()))
                continue;
            painter.drawPoint(margin_left + i, h - margin_bottom - inner_height * curve->table[size_t(index)] / (levels - 1));
        }
    } else if (inner_width > 0 && inner_height > 0) {
        const c_spline& s = *curve->spline;
        painter.setPen(enabled ? QColor(50, 50, 50) : disabled);
        QPoint previous(margin_left, screen_y(s.evaluate(0)));
        for (int i = 0; i < inner_width; ++i) {
            const QPoint next(margin_left + i, screen_y(s.evaluate(double(i) / inner_width)));
            painter.drawLine(previous, next);
            previous = next;
        }
        painter.setPen(enabled ? QColor(0, 0, 0) : disabled);
        for (int i = 0; i < s.point_count(); ++i)
            painter.drawRect(point_screen_x(i) - 3, screen_y(s.point(i).y) - 3, 5, 5);  // 6 x 6 pixels
    }
    if (font_point_size > 0) {
        QFont font = painter.font();
        font.setPointSize(font_point_size);
        painter.setFont(font);
    }
    painter.setPen(enabled ? QColor(0, 0, 0) : QColor(90, 90, 90));
    painter.drawText(margin_left + 2, margin_top + painter.fontMetrics().height() + 2, paint::from_program(label));
    painter.setPen(enabled ? QColor(0, 0, 0) : disabled);
    painter.drawRect(margin_left, margin_top, w - margin_right - margin_left - 1, h - margin_bottom - margin_top);
    painting = false;
}
