/*
 * Turns pen points into a bezier path. add_point keeps a sliding window of three points and writes
 * short steps into points; finish emits the last segment, and to_path then smooths that list, fits
 * cubics over runs of it into beziers and joins them as path nodes. The calls must come in that
 * order, with to_path once per stroke: a second one would smooth again and append to the old
 * beziers. The returned path is separate from both lists and outlives the stroke object.
 */
#include "paint/layer/vec_stroke.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/base/geometry.h"
#include "platform/win32_trace.h"

namespace vec {

namespace {

constexpr int kSmoothingPasses = 100;
constexpr double kTrimPressure = 100;
constexpr double kHandleRatio = 0.3889;
constexpr double kHalfPi = kPi / 2;
constexpr double kLeastPressure = 0.02;

Point vec_midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The angle at a node between the directions toward its two neighbours, folded into 0 .. pi.
double vec_corner_angle(Point node, Point a, Point b)
{
    double angle = std::fabs(std::atan2(a.y - node.y, a.x - node.x) - std::atan2(b.y - node.y, b.x - node.x));
    // Directions of 170 and -170 degrees differ by 340, which folds to 20.
    if (angle > kPi)
        angle = 2 * kPi - angle;
    return angle;
}

Point vec_mirror(Point p0, Point p1, Point q)
{
    const pos2d r = paint::mirror_point_across_bisector({p0.x, p0.y}, {p1.x, p1.y}, {q.x, q.y});
    return {r.x, r.y};
}

}  // namespace

c_stroke::~c_stroke()
{
    for (int i = 0; i < points.size(); ++i)
        delete points[i];
    points.resize(0);
    for (int i = 0; i < beziers.size(); ++i)
        delete beziers[i];
    beziers.resize(0);
}

void c_stroke::append_point(double x, double y, double pr)
{
    auto* p = new c_stroke_point;
    p->x = x, p->y = y, p->pressure = pr;
    p->fx = paint::to_fixed(x), p->fy = paint::to_fixed(y);
    points.push_back(p);
}

// p1 and p2 bound the segment emitted next, p0 lies before it and the new point after it. The
// first call only parks a placeholder in p0; the third point, mirrored, replaces it as the
// neighbour the first segment lacks.
void c_stroke::add_point(double x, double y, double pr)
{
    const Point point{x, y};
    switch (state) {
    case 0:
        p1 = point;
        pressure = pr;
        p0 = {x - 1, y - 1};
        state = 1;
        return;
    case 1:
        p2 = point;
        state = 2;
        return;
    case 2:
        p0 = vec_mirror(p1, p2, point);
        state = 3;
        break;
    default:
        break;
    }
    emit_segment(point, pr);
}

void c_stroke::emit_segment(Point x, double pr)
{
    const Point d0 = point_unit(point_sub(p1, p0)), d1 = point_unit(point_sub(p2, p1)), d2 = point_unit(point_sub(x, p2));
    const Point t1 = point_unit({d0.x + d1.x, d0.y + d1.y}), t2 = point_unit({d1.x + d2.x, d1.y + d2.y});
    const double alpha = vec_corner_angle(p1, p0, p2), beta = vec_corner_angle(p2, p1, x);
    double f = kHandleRatio * std::min(point_length(point_sub(p1, p0)), point_length(point_sub(p2, p1)));
    double g = kHandleRatio * std::min(point_length(point_sub(x, p2)), point_length(point_sub(p2, p1)));
    if (alpha > 0 && alpha < kHalfPi)
        f = f * alpha / kHalfPi;
    if (beta > 0 && beta < kHalfPi)
        g = g * beta / kHalfPi;
    split_emit(p1, {p1.x + f * t1.x, p1.y + f * t1.y}, {p2.x - g * t2.x, p2.y - g * t2.y}, p2, pressure, pr, 3);
    p0 = p1, p1 = p2, p2 = x;
    pressure = pr;
}

// Emits the starts of 2^levels pieces in curve order, recursing into each left half and going on
// with the right. Three levels give 4 + 2 + 1 points from the recursion and one from the final
// append. The end d is left out, because a following segment starts with it.
void c_stroke::split_emit(Point a, Point b, Point c, Point d, double pa, double pb, int levels)
{
    for (int r = 0; r < levels; ++r) {
        const Point ab = vec_midpoint(a, b), bc = vec_midpoint(b, c), cd = vec_midpoint(c, d);
        const Point abc = vec_midpoint(ab, bc), bcd = vec_midpoint(bc, cd), m = vec_midpoint(abc, bcd);
        const double pm = (pa + pb) / 2;
        split_emit(a, ab, abc, m, pa, pm, levels - r - 1);
        a = m, b = bcd, c = cd;
        pa = pm;
    }
    append_point(a.x, a.y, pa);
}

void c_stroke::finish()
{
    if (state != 3)
        return;
    const Point end = vec_mirror(p2, p1, p0);
    // The mirrored point serves as the neighbour beyond p2, without which the last segment could
    // not be emitted.
    add_point(end.x, end.y, 1.0);
    append_point(end.x, end.y, 1.0);
    state = 0;
}

// Blends in place, so each point sees a neighbour already changed in the same sweep; the backward
// sweep balances the pull of the forward one. The end points never move. The weights sum to 1:
// with smooth_xy at 0.0001, an x of 10 between two zeros becomes 9.998.
void c_stroke::smooth_points()
{
    const int n = points.size();
    auto blend = [this](int i) {
        c_stroke_point& p = *points[i];
        const c_stroke_point& a = *points[i - 1];
        const c_stroke_point& b = *points[i + 1];
        p.x = smooth_xy * a.x + (1 - 2 * smooth_xy) * p.x + smooth_xy * b.x;
        p.y = smooth_xy * a.y + (1 - 2 * smooth_xy) * p.y + smooth_xy * b.y;
        p.pressure = smooth_pressure * a.pressure + (1 - 2 * smooth_pressure) * p.pressure + smooth_pressure * b.pressure;
    };
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        for (int i = 1; i < n - 1; ++i)
            blend(i);
        for (int i = n - 2; i >= 1; --i)
            blend(i);
    }
    // Scoring reads the fixed-point copies, which the blending has not touched.
    for (int i = 1; i < n - 1; ++i) {
        points[i]->fx = paint::to_fixed(points[i]->x);
        points[i]->fy = paint::to_fixed(points[i]->y);
    }
}

std::vector<c_stroke_point*> c_stroke::working_points()
{
    std::vector<c_stroke_point*> all;
    for (int i = 0; i < points.size(); ++i)
        all.push_back(points[i]);
    // Done before trimming, so that the points at the cut get tangents from their real neighbours.
    compute_tangents(all);
    const int n = static_cast<int>(all.size());
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        if (all[i]->pressure > kTrimPressure) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        first = 0, last = n - 1;
    if (last - first < 3)
        return {};
    return std::vector<c_stroke_point*>(all.begin() + first, all.begin() + last);
}

// The run being tried covers work[end] to work[off - 1], and the next starts at work[off]. It
// grows five points at a time until its score per point drops below bar; the fit that stops the
// growth is kept. A null fit does not stop it.
void c_stroke::cut_into_runs(const std::vector<c_stroke_point*>& work)
{
    const int n = static_cast<int>(work.size());
    const int last = n - 1;
    int end = 0;
    int off = std::min(n / 10, 100);
    while (end < last) {
        // With n below 10, off starts equal to end; that round only sets off.
        if (off != end && off < n) {
            double bar = 0.01;
            m_bezier* fitted = nullptr;
            while (off < n) {
                delete fitted;
                // A run ends at the score's capacity; the next one starts there.
                const bool full = off - end >= kScoreCapacity;
                if (full)
                    off = end + kScoreCapacity;
                fitted = fit_bezier(work.data() + end, off - end, 0);
                if (full || (fitted && static_cast<double>(fitted->score) / (off - end) < bar))
                    break;
                off += 5;
                // Longer runs must score better: with n = 200 and at least 40 points left, growing
                // by 50 points raises the bar from 0.01 to 0.11.
                bar += (n - end < 40 ? 4.0 : 2.0) / n;
            }
            if (fitted)
                beziers.push_back(fitted);
            end = off;
        }
        off = std::min(end + 10, last);
    }
}

// Needs at least one bezier. The nodes are the first cubic's p0 and then each cubic's p3, which
// joins neighbours although their runs share no point.
Path* c_stroke::build_path() const
{
    const m_bezier& head = *beziers[0];
    auto* path = new Path;
    PathItem first = make_path_item(head.p0);
    first.pressure[0] = head.pressure0;
    path->items.push_back(first);
    auto nearest_pressure = [this](Point at) {
        double best = 0, pr = 0;
        for (int i = 0; i < points.size(); ++i) {
            const double dx = points[i]->x - at.x, dy = points[i]->y - at.y, d = dx * dx + dy * dy;
            if (i == 0 || d < best)
                best = d, pr = points[i]->pressure;
        }
        return pr > kLeastPressure ? pr : kLeastPressure;
    };
    for (int k = 0; k < beziers.size(); ++k) {
        const m_bezier& b = *beziers[k];
        // This reference must not be used after the push_back below, which can move the items.
        PathItem& tail = path->items.back();
        tail.out = b.c1;
        // The quarter points come from halving the cubic once (1/2) and twice (1/4, 3/4).
        const Point p0 = b.p0;
        const Point ab = vec_midpoint(p0, b.c1), bc = vec_midpoint(b.c1, b.c2), cd = vec_midpoint(b.c2, b.p3);
        const Point abc = vec_midpoint(ab, bc), bcd = vec_midpoint(bc, cd), half = vec_midpoint(abc, bcd);
        const Point q1 = vec_midpoint(vec_midpoint(vec_midpoint(p0, ab), vec_midpoint(ab, abc)), vec_midpoint(vec_midpoint(ab, abc), vec_midpoint(abc, half)));
        const Point q3 = vec_midpoint(vec_midpoint(vec_midpoint(half, bcd), vec_midpoint(bcd, cd)), vec_midpoint(vec_midpoint(bcd, cd), vec_midpoint(cd, b.p3)));
        tail.pressure[1] = nearest_pressure(q1);
        tail.pressure[2] = nearest_pressure(half);
        tail.pressure[3] = nearest_pressure(q3);
        PathItem next = make_path_item(b.p3);
        next.in = b.c2;
        next.pressure[0] = b.pressure3;
        path->items.push_back(next);
    }
    return path;
}

Path* c_stroke::to_path()
{
    smooth_points();
    const std::vector<c_stroke_point*> work = working_points();
    set_score_mode(score_mode::pruned);
    cut_into_runs(work);
    if (beziers.empty()) {
        OutputDebugStringA("vector stroke: no bezier fits the stroke\n");
        return nullptr;
    }
    return build_path();
}

}  // namespace vec

namespace paint {

vec::Path* c_pen_points::pen_points_to_path(double zoom) const
{
    vec::c_stroke stroke;
    for (int i = 0; i + 1 < recorded.size(); ++i)
        stroke.add_point(recorded[i]->x, recorded[i]->y, recorded[i]->pressure);
    stroke.finish();
    vec::Path* path = stroke.to_path();
    vec::trim_path_ends(path, zoom);
    return path;
}

}  // namespace paint
