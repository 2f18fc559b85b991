// The editing operations of a stroke's bezier path: copying, the nearest point, splitting a
// segment, removing a node with a refit of its neighbours, the bounds and the trim of short ends.
#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/base/geometry.h"
#include "paint/layer/pen_points.h"
#include "paint/layer/vec_fit.h"

namespace vec {

namespace {

struct vec_cubic {
    Point p0, c1, c2, p3;
};

Point vec_lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// De Casteljau at t = 1/2: the halves share m, so no gap opens between them.
void vec_halve(const vec_cubic& c, vec_cubic& left, vec_cubic& right)
{
    const Point a = vec_lerp(c.p0, c.c1, 0.5), b = vec_lerp(c.c1, c.c2, 0.5), d = vec_lerp(c.c2, c.p3, 0.5);
    const Point ab = vec_lerp(a, b, 0.5), bd = vec_lerp(b, d, 0.5), m = vec_lerp(ab, bd, 0.5);
    left = {c.p0, a, ab, m};
    right = {m, bd, d, c.p3};
}

bool vec_ends_within_pixel(const vec_cubic& c)
{
    return std::fabs(c.p3.x - c.p0.x) <= 1 && std::fabs(c.p3.y - c.p0.y) <= 1;
}

bool vec_cubic_is_finite(const vec_cubic& c)
{
    for (double v : {c.p0.x, c.p0.y, c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.p3.x, c.p3.y})
        if (!std::isfinite(v))
            return false;
    return true;
}

double vec_distance(Point a, Point b) { return point_length(point_sub(a, b)); }

// The strict comparison keeps the earlier of equally near candidates, and a NaN distance never
// wins.
void offer_nearest(Point candidate, Point target, double& best, Point& best_point)
{
    const double d = vec_distance(candidate, target);
    if (d < best) {
        best = d;
        best_point = candidate;
    }
}

// A piece whose ends lie within a pixel (or that has been halved as often as any picture needs)
// offers its start; others are halved.
void search_nearest_piece(const vec_cubic& c, Point target, int depth, double& best, Point& best_point)
{
    if (vec_ends_within_pixel(c) || depth >= paint::kMaxBezierDepth) {
        offer_nearest(c.p0, target, best, best_point);
        return;
    }
    vec_cubic left, right;
    vec_halve(c, left, right);
    search_nearest_piece(left, target, depth + 1, best, best_point);
    search_nearest_piece(right, target, depth + 1, best, best_point);
}

// Eleven samples of the segment at b = 0, 0.1, ... (by repeated addition) as fit points.
void sample_refit_segment(const PathItem& a, const PathItem& b, std::vector<std::unique_ptr<c_stroke_point>>& out)
{
    // Ten additions of 0.1 stop just short of 1 in binary, so an eleventh round runs and samples
    // the segment's end almost exactly.
    for (double t = 0; t < 1; t += 0.1) {
        const Point p = cubic_point_at(a.anchor, a.out, b.in, b.anchor, t);
        auto point = std::make_unique<c_stroke_point>();
        point->x = p.x, point->y = p.y, point->pressure = 1;
        point->fx = paint::to_fixed(p.x), point->fy = paint::to_fixed(p.y);
        out.push_back(std::move(point));
    }
}


// The bound of the segments' control points, not of the curve itself. A cubic stays inside the
// hull of its control points, so for finite coordinates the bound may be too wide but not too
// narrow. No items give 0.
template <typename Pick>
double vec_path_bound(const std::vector<PathItem>& items, Pick better)
{
    if (items.empty())
        return 0;
    double bound = 0;
    bool first = true;
    auto take = [&](double v) {
        // The first value is taken unconditionally; otherwise the initial 0 would win, as for a
        // maximum over -5 and -3.
        if (first || better(v, bound))
            bound = v;
        first = false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        take(better.coordinate(items[i].anchor));
        // The first item's in and the last item's out shape no segment, so they must not widen the
        // bound.
        if (i > 0)
            take(better.coordinate(items[i].in));
        if (i + 1 < items.size())
            take(better.coordinate(items[i].out));
    }
    return bound;
}

struct pick_min_x {
    bool operator()(double v, double b) const { return v < b; }
    double coordinate(Point p) const { return p.x; }
};
struct pick_max_x {
    bool operator()(double v, double b) const { return v > b; }
    double coordinate(Point p) const { return p.x; }
};
struct pick_min_y {
    bool operator()(double v, double b) const { return v < b; }
    double coordinate(Point p) const { return p.y; }
};
struct pick_max_y {
    bool operator()(double v, double b) const { return v > b; }
    double coordinate(Point p) const { return p.y; }
};

}  // namespace

PathItem make_path_item(Point anchor)
{
    PathItem item;
    item.anchor = anchor;
    item.pressure[0] = 0;
    item.pressure[1] = item.pressure[2] = item.pressure[3] = 1.0;
    item.draw = 1;
    return item;
}

// Splits the segment from this item to next at t without changing its shape; added becomes the
// node between them, and putting it into the list is left to the caller. The new points are all
// computed before out and next.in are overwritten, since they derive from the old handles.
void PathItem::split_segment(PathItem& added, PathItem& next, double t)
{
    const Point p01 = vec_lerp(anchor, out, t), p12 = vec_lerp(out, next.in, t), p23 = vec_lerp(next.in, next.anchor, t);
    const Point p012 = vec_lerp(p01, p12, t), p123 = vec_lerp(p12, p23, t), p0123 = vec_lerp(p012, p123, t);
    out = p01;
    added.in = p012;
    added.anchor = p0123;
    added.out = p123;
    next.in = p23;
    // t plays no part in the pressures: 0.2, 0.4, 0.6, 0.8 become 0.2, 0.3, 0.4, 0.5 here and 0.5,
    // 0.6, 0.7, 0.8 in added.
    const double s0 = pressure[0], s1 = pressure[1], s2 = pressure[2], s3 = pressure[3];
    pressure[1] = (s0 + s1) / 2;
    pressure[2] = s1;
    pressure[3] = (s1 + s2) / 2;
    added.pressure[0] = (s1 + s2) / 2;
    added.pressure[1] = s2;
    added.pressure[2] = (s2 + s3) / 2;
    added.pressure[3] = s3;
}

Path* Path::clone() const
{
    auto* copy = new Path;
    copy->items = items;
    return copy;
}

// The item returned is the node that starts the nearest segment; it points into items and is good
// only until that list changes. The point is the start of a small piece, hence accurate to about a
// pixel. With fewer than two items the result stays as constructed.
Path::nearest Path::nearest_point(double x, double y)
{
    nearest result;
    double best = 1e12;
    const Point target{x, y};
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        const vec_cubic c{items[i].anchor, items[i].out, items[i + 1].in, items[i + 1].anchor};
        // A NaN would make the size test fail on piece after piece, down to the depth limit.
        if (!vec_cubic_is_finite(c))
            continue;
        const double before = best;
        if (vec_ends_within_pixel(c)) {
            offer_nearest(c.p0, target, best, result.point);
        } else {
            vec_cubic left, right;
            vec_halve(c, left, right);
            search_nearest_piece(left, target, 1, best, result.point);
            search_nearest_piece(right, target, 1, best, result.point);
        }
        if (best != before)
            result.item = &items[i];
    }
    return result;
}

// For an inner node, both its segments are sampled and one cubic is fitted over them, whose
// handles go to the neighbours; their anchors stay put, and without a fit so do their handles. An
// end node is just erased.
void Path::remove_item_refit(size_t index)
{
    if (index >= items.size())
        return;
    if (index > 0 && index + 1 < items.size()) {
        PathItem& q = items[index - 1];
        const PathItem& r = items[index];
        PathItem& s = items[index + 1];
        std::vector<std::unique_ptr<c_stroke_point>> samples;
        sample_refit_segment(q, r, samples);
        sample_refit_segment(r, s, samples);
        std::vector<c_stroke_point*> points;
        for (auto& p : samples)
            points.push_back(p.get());
        // Must precede the next two lines: it sets the end tangents along chords, and these are
        // then replaced by the old handle directions, which the fit follows at q and s.
        compute_tangents(points);
        points.front()->tangent = point_unit(point_sub(q.out, q.anchor));
        points.back()->tangent = point_unit(point_sub(s.anchor, s.in));
        std::unique_ptr<m_bezier> fit(fit_bezier(points.data(), static_cast<int>(points.size()), 0));
        if (fit) {
            q.out = fit->c1;
            s.in = fit->c2;
        }
    }
    // Comes last, because erasing shifts the items that r and s refer to.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

double Path::min_x() const { return vec_path_bound(items, pick_min_x{}); }
double Path::max_x() const { return vec_path_bound(items, pick_max_x{}); }
double Path::min_y() const { return vec_path_bound(items, pick_min_y{}); }
double Path::max_y() const { return vec_path_bound(items, pick_max_y{}); }

// Drops end nodes closer than 5 / scale to their neighbour, 2.5 at scale 2, measuring again after
// each removal. Trimming stops at three nodes. Null is accepted because to_path can return it.
void trim_path_ends(Path* path, double scale)
{
    if (!path)
        return;
    std::vector<PathItem>& items = path->items;
    while (items.size() > 3 && vec_distance(items[0].anchor, items[1].anchor) * scale < 5)
        items.erase(items.begin());
    while (items.size() > 3 && vec_distance(items[items.size() - 1].anchor, items[items.size() - 2].anchor) < 5 / scale)
        items.pop_back();
}

}  // namespace vec
