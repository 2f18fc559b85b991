/*
 * Turns bezier paths into pen samples and answers distance and bounds questions about strokes.
 * add_point puts each sample in two lists: nearest_point, update_bounds and the integer bounds
 * read the working one, while distance_to and stroke_distance read the recorded one.
 * rebuild_from_path empties both and refills them segment by segment through
 * subdivide_stroke_cubic, so a pointer taken from either list earlier is dead afterwards.
 */
#include "paint/layer/pen_points.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "paint/brush/brush.h"
#include "paint/layer/layer.h"

namespace paint {

namespace {

// Halvings of one segment beyond which no picture needs more: a million pieces of 3 pixels.
constexpr int kMaxHalvings = 20;

double distance(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

bool all_finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The left half goes to the recursive call and the right half stays in the loop, so points come
// out in stroke order. A straight cubic from x = 0 to 10 with evenly spaced handles is halved at
// 5, then at 2.5 and 7.5, and yields points at 0, 2.5, 5 and 7.5; the end at 10 is left to the
// caller.
void subdivide(c_pen_points& stroke, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
               double y3, double p0, double p3, int depth)
{
    while (!(std::fabs(x3 - x0) < 3 && std::fabs(y3 - y0) < 3) && depth < kMaxHalvings) {
        // de Casteljau at t = 1/2.
        const double x01 = (x0 + x1) / 2, y01 = (y0 + y1) / 2;
        const double x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
        const double x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
        const double x012 = (x01 + x12) / 2, y012 = (y01 + y12) / 2;
        const double x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
        const double xm = (x012 + x123) / 2, ym = (y012 + y123) / 2;
        const double pm = (p0 + p3) / 2;
        ++depth;
        subdivide(stroke, x0, y0, x01, y01, x012, y012, xm, ym, p0, pm, depth);
        x0 = xm, y0 = ym, x1 = x123, y1 = y123, x2 = x23, y2 = y23, p0 = pm;
    }
    stroke.add_point(x0, y0, p0, 0);
}

}  // namespace

c_pen_points::~c_pen_points()
{
    // rendered is not owned and start frees itself, so neither is deleted here.
    clear_points();
    delete brush;
    delete path;
}

void c_pen_points::clear_points()
{
    for (ptrvector<c_pen_point>* list : {&points, &recorded}) {
        for (int i = 0; i < list->size(); ++i)
            delete (*list)[i];
        list->resize(0);
    }
}

void c_pen_points::add_point(double x, double y, double pressure, double fourth)
{
    // Two objects rather than a shared one: clear_points deletes through each list and would
    // otherwise free the point twice.
    points.push_back(new c_pen_point{x, y, pressure, fourth, 0});
    recorded.push_back(new c_pen_point{x, y, pressure, fourth, 0});
}

double c_pen_points::distance_to(const vec::Point& point) const
{
    double best = kNoPointDistance;
    for (int i = 0; i < recorded.size(); ++i) {
        const double d = distance(point.x, point.y, recorded[i]->x, recorded[i]->y);
        // The first point counts whatever its distance, so a stroke farther off than
        // kNoPointDistance still reports its real distance.
        if (i == 0 || d < best)
            best = d;
    }
    return best;
}

void c_pen_points::update_bounds()
{
    for (int i = 0; i < points.size(); ++i) {
        const c_pen_point& p = *points[i];
        bounds[0] = std::min(bounds[0], p.x);
        bounds[1] = std::min(bounds[1], p.y);
        bounds[2] = std::max(bounds[2], p.x);
        bounds[3] = std::max(bounds[3], p.y);
    }
}

c_pen_point* c_pen_points::nearest_point(const vec::Point& point) const
{
    c_pen_point* best = nullptr;
    double best_distance = 0;
    for (int i = 0; i < points.size(); ++i) {
        const double d = distance(point.x, point.y, points[i]->x, points[i]->y);
        if (!best || d < best_distance) {
            best = points[i];
            best_distance = d;
        }
    }
    return best;
}

void c_pen_points::swap(c_pen_points& other)
{
    // Ownership moves with the pointers, nothing is copied or deleted; a pointer to either stroke
    // stays valid but now leads to the other's content.
    points.swap(other.points);
    recorded.swap(other.recorded);
    std::swap(path, other.path);
    std::swap(brush, other.brush);
    std::swap(rendered, other.rendered);
    std::swap_ranges(bounds, bounds + 4, other.bounds);
    std::swap_ranges(color, color + 3, other.color);
    start.swap(other.start);
    std::swap(rerender, other.rerender);
}

void c_pen_points::rebuild_from_path()
{
    // Without a path the points cannot be made again, so this returns before they are cleared.
    if (!path)
        return;
    clear_points();
    const std::vector<vec::PathItem>& items = path->items;
    for (size_t i = 1; i < items.size(); ++i) {
        const vec::PathItem& p = items[i - 1];
        const vec::PathItem& q = items[i];
        // Only the pressure at each node is used; along the segment it runs linearly in the curve
        // parameter, and the other three samples are not read.
        subdivide_stroke_cubic(*this, p.anchor.x, p.anchor.y, p.out.x, p.out.y, q.in.x, q.in.y, q.anchor.x,
                               q.anchor.y, p.pressure[0], q.pressure[0]);
    }
    // Each segment leaves out its end because the next one starts there, so only the final anchor
    // still lacks a point.
    if (items.size() > 1)
        add_point(items.back().anchor.x, items.back().anchor.y, items.back().pressure[0], 0);
}

void subdivide_stroke_cubic(c_pen_points& stroke, double x0, double y0, double x1, double y1, double x2, double y2,
                            double x3, double y3, double pressure0, double pressure3)
{
    // Halving can never bring a coordinate that is not finite within 3 of another, so such a
    // segment starts at the depth limit and leaves just its start point instead of about a million
    // pieces.
    const bool finite = all_finite({x0, y0, x1, y1, x2, y2, x3, y3});
    subdivide(stroke, x0, y0, x1, y1, x2, y2, x3, y3, pressure0, pressure3, finite ? 0 : kMaxHalvings);
}

double stroke_distance(const c_pen_points* stroke, const ptrvector<c_pen_point>* points)
{
    if (!stroke || !points)
        return -1;
    double best = 1e11;
    for (int i = 0; i < points->size(); ++i) {
        const vec::Point at{(*points)[i]->x, (*points)[i]->y};
        for (int k = 0; k < stroke->recorded.size(); ++k) {
            const c_pen_point* r = stroke->recorded[k];
            best = std::min(best, distance(at.x, at.y, r->x, r->y));
        }
    }
    return best;
}

bool layer_owns_stroke(const Layer* layer, const c_pen_points* stroke)
{
    return layer && layer->strokes.index_of(stroke) >= 0;
}

c_pen_points* Layer::nearest_stroke(const vec::Point& point) const
{
    c_pen_points* nearest = nullptr;
    double best = 0;
    for (int i = 0; i < strokes.size(); ++i) {
        c_pen_points* stroke = strokes[i];
        if (!stroke)
            continue;
        // A stroke without recorded points counts as kNoPointDistance away, so it can still be the
        // answer when nothing nearer exists. Equal distances keep the earlier stroke.
        const double d = stroke->distance_to(point);
        if (!nearest || d < best) {
            nearest = stroke;
            best = d;
        }
    }
    return nearest;
}

}  // namespace paint

namespace paint {

namespace {

// The running extreme of one coordinate of the working points, kept as an int: each point is
// compared in double against the int kept so far, so the result is the truncated extreme.
template <typename Coordinate, typename Better>
int stroke_bound(const c_pen_points* stroke, Coordinate coordinate, Better better)
{
    if (!stroke || stroke->points.empty())
        return 0;
    int bound = static_cast<int>(coordinate(*stroke->points[0]));
    for (int i = 1; i < stroke->points.size(); ++i) {
        // For the smallest of 5.9, 5.2 and -0.4 the bound starts at 5, stays there because 5.2 is
        // not below 5, and ends at 0, which is -0.4 truncated.
        const double v = coordinate(*stroke->points[i]);
        if (better(v, static_cast<double>(bound)))
            bound = static_cast<int>(v);
    }
    return bound;
}

double point_x(const c_pen_point& p) { return p.x; }
double point_y(const c_pen_point& p) { return p.y; }
bool below(double v, double b) { return v < b; }
bool above(double v, double b) { return v > b; }

}  // namespace

int c_pen_points::min_x(const c_pen_points* stroke) { return stroke_bound(stroke, point_x, below); }
int c_pen_points::max_x(const c_pen_points* stroke) { return stroke_bound(stroke, point_x, above); }
int c_pen_points::min_y(const c_pen_points* stroke) { return stroke_bound(stroke, point_y, below); }
int c_pen_points::max_y(const c_pen_points* stroke) { return stroke_bound(stroke, point_y, above); }

}  // namespace paint
