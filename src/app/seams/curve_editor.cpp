/*
 * Edits response curves with the mouse and paints the current one. A curve is drawn from its
 * spline or, once hand_drawn is set, from its table. A left press picks or inserts a control
 * point, a drag moves that point or writes table entries, and a right press puts the spline back
 * to its two corner points. Spline edits copy the points out, change the copy and build a new
 * spline from it; each change then repaints and calls curve_changed.
 */
#include "app/seams/curve_editor.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kvseam {

namespace {

// Smallest x distance between neighbouring control points, so that dragging one cannot change
// their order.
constexpr double kSpacing = 0.02;

std::unique_ptr<c_spline> spline_through(const std::vector<c_spline_point>& points)
{
    auto spline = std::make_unique<c_spline>();
    for (const c_spline_point& p : points)
        spline->add_point(p.x, p.y);
    spline->compute();
    return spline;
}

std::vector<c_spline_point> points_of(const c_spline& spline)
{
    std::vector<c_spline_point> points;
    for (int i = 0; i < spline.point_count(); ++i)
        points.push_back(spline.point(i));
    return points;
}

}  // namespace

c_tone_curve::c_tone_curve() : spline(spline_through({{0, 0}, {1, 1}}))
{
    table.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        table[static_cast<size_t>(i)] = i;
}

void c_tone_curve::make_identity_table(int n)
{
    count = levels = n;
    table.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        table[static_cast<size_t>(i)] = i;
    // From here on a left drag writes the table; the spline stays allocated but is no longer
    // drawn.
    hand_drawn = 1;
}

CSplineCtrl::CSplineCtrl()
{
    curves.push_back(new c_tone_curve);
    current = curves[0];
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
    current = curves[index];
    // The index counted points of the curve shown before and may not exist in this one.
    selected = -1;
    update();
}

double CSplineCtrl::unit_x(int x) const
{
    const int w = width() - margin_left - margin_right;
    return w > 0 ? static_cast<double>(x - margin_left) / w : 0.0;
}

double CSplineCtrl::unit_y(int y) const
{
    const int h = height() - margin_top - margin_bottom;
    return h > 0 ? static_cast<double>(h - (y - margin_top)) / h : 0.0;
}

QPoint CSplineCtrl::screen_of(double u, double v) const
{
    const int w = width() - margin_left - margin_right;
    const int h = height() - margin_top - margin_bottom;
    // At the initial 200 x 100 size with margins of 10, (0.5, 0.5) lands on pixel (100, 50). The
    // clamp keeps a spline that leaves the unit range inside the frame, and max(h, 0) keeps the
    // clamp's bounds in order when the widget is lower than its margins.
    return QPoint(static_cast<int>(w * u + margin_left), margin_top + std::clamp(static_cast<int>(h - h * v), 0, std::max(h, 0)));
}

void CSplineCtrl::on_left_down(int x, int y)
{
    // Stored before the return for hand-drawn curves, because draw_table starts its first segment
    // here.
    last_x = x;
    last_y = y;
    if (!current || current->hand_drawn)
        return;
    selected = -1;
    const c_spline& spline = *current->spline;
    for (int i = 0; i < spline.point_count(); ++i) {
        const QPoint p = screen_of(spline.point(i).x, spline.point(i).y);
        if (std::abs(p.x() - x) <= 5 && std::abs(p.y() - y) <= 5) {
            selected = i;
            return;
        }
    }
    const double u = unit_x(x);
    for (int k = 0; k + 1 < spline.point_count(); ++k) {
        const double u0 = spline.point(k).x;
        const double u1 = spline.point(k + 1).x;
        // A gap of 0.04 or less has no place 0.02 away from both neighbours, so it takes no new
        // point.
        if (u > u0 && u < u1 && u1 - u0 > 2 * kSpacing) {
            std::vector<c_spline_point> points = points_of(spline);
            points.insert(points.begin() + k + 1, c_spline_point{u, unit_y(y)});
            current->spline = spline_through(points);
            selected = k + 1;
            // Brings the raw position just inserted into its limits, then repaints and reports the
            // change.
            move_selected(u, unit_y(y));
            return;
        }
    }
}

void CSplineCtrl::on_left_drag(int x, int y)
{
    if (!current)
        return;
    if (current->hand_drawn)
        draw_table(x, y);
    else if (selected >= 0)
        move_selected(unit_x(x), unit_y(y));
}

void CSplineCtrl::on_right_down(int, int)
{
    if (!current)
        return;
    current->spline = spline_through({{0, 0}, {1, 1}});
    selected = -1;
    update();
    curve_changed();
}

void CSplineCtrl::move_selected(double u, double v)
{
    std::vector<c_spline_point> points = points_of(*current->spline);
    const int last = static_cast<int>(points.size()) - 1;
    c_spline_point& p = points[static_cast<size_t>(selected)];
    // The first and last points move only vertically, so the curve keeps its x range. An inner
    // point stops 0.02 short of its neighbours: between points at 0 and 1, u = 0.995 becomes 0.98.
    if (selected > 0 && selected < last)
        p.x = std::max(points[static_cast<size_t>(selected - 1)].x + kSpacing,
                       std::min(u, points[static_cast<size_t>(selected + 1)].x - kSpacing));
    p.y = std::clamp(v, 0.0, 1.0);
    current->spline = spline_through(points);
    update();
    curve_changed();
}

void CSplineCtrl::draw_table(int x, int y)
{
    const int w = width() - margin_left - margin_right;
    const int h = height() - margin_top - margin_bottom;
    const int e = current->count;
    const int l = current->levels;
    // With 256 entries and w = 180, pixel 10 gives entry 0 and pixel 190 gives entry 255; a drag
    // beyond the frame gives indexes outside the table, which the loop skips.
    const auto index = [&](int px) { return w > 0 ? (e - 1) * (px - margin_left) / w : 0; };
    const auto level = [&](int py) { return h > 0 ? (l - 1) * (height() - margin_bottom - py) / h : 0; };
    int i0 = index(last_x), i1 = index(x);
    int v0 = level(last_y), v1 = level(y);
    if (i0 > i1) {
        std::swap(i0, i1);
        std::swap(v0, v1);
    }
    for (int i = i0; i <= i1; ++i) {
        if (i < 0 || i >= e)
            continue;
        // Fills the entries a fast drag jumped over: from level 0 at entry 0 to level 100 at entry
        // 4, entry 1 gets 25. Within a single entry t is 1, which takes the newest level.
        const double t = i1 == i0 ? 1.0 : static_cast<double>(i - i0) / (i1 - i0);
        current->table[static_cast<size_t>(i)] = std::clamp(static_cast<int>(v0 + (v1 - v0) * t), 0, l - 1);
    }
    last_x = x;
    last_y = y;
    update();
    curve_changed();
}

void CSplineCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    const int w = width() - margin_left - margin_right;
    const int h = height() - margin_top - margin_bottom;
    painter.setPen(QColor(50, 50, 50));
    if (current && w > 0 && h > 0) {
        QPainterPath path;
        for (int i = 0; i < w; ++i) {
            const double u = static_cast<double>(i) / w;
            double v;
            if (current->hand_drawn) {
                const int index = std::clamp((current->count - 1) * i / w, 0, current->count - 1);
                v = static_cast<double>(current->table[static_cast<size_t>(index)]) / std::max(current->levels - 1, 1);
            } else {
                v = current->spline->evaluate(u);
            }
            const QPoint p = screen_of(u, v);
            i == 0 ? path.moveTo(p) : path.lineTo(p);
        }
        painter.drawPath(path);
        if (!current->hand_drawn)
            for (int i = 0; i < current->spline->point_count(); ++i) {
                const QPoint p = screen_of(current->spline->point(i).x, current->spline->point(i).y);
                painter.drawRect(p.x() - 3, p.y() - 3, 6, 6);
            }
    }
    painter.setPen(Qt::black);
    painter.drawRect(margin_left, margin_top, w, h);
}

}  // namespace kvseam
