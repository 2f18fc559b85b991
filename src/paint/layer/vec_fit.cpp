/*
 * Fits a cubic bezier to a run of stroke points, and finds where a path segment comes closest to
 * other strokes. compute_tangents has to run before fit_bezier, which lays the handles along the
 * end tangents, tries a grid of handle lengths and keeps the best-scoring curve. A score counts
 * the points inside the control boxes left after repeated halving, in fixed point with 256 units
 * to the pixel, so the points' fx and fy must be on the scale of to_fixed. find_crossing uses none
 * of this and samples both curves in double.
 */
#include "paint/layer/vec_fit.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace paint {

int32_t to_fixed(double v)
{
    // 4.0e6 * 256 is 1,024,000,000, so both one value and the sum of two, as fixed_mid_of forms
    // it, fit in int32_t. Raising the limit much would overflow that sum. NaN becomes 0, and 1.5
    // becomes 384.
    constexpr double kLimit = 4.0e6;
    if (!(v > -kLimit))
        v = std::isnan(v) ? 0 : -kLimit;
    if (v > kLimit)
        v = kLimit;
    return static_cast<int32_t>(v * 256);
}

namespace {
int32_t fixed_mid_of(int32_t u, int32_t v) { return (u + v) / 2; }
}  // namespace

void bezier_fixed_halve(const bezier_fixed& c, bezier_fixed& left, bezier_fixed& right)
{
    const int32_t abx = fixed_mid_of(c.x0, c.x1), aby = fixed_mid_of(c.y0, c.y1);
    const int32_t bcx = fixed_mid_of(c.x1, c.x2), bcy = fixed_mid_of(c.y1, c.y2);
    const int32_t cdx = fixed_mid_of(c.x2, c.x3), cdy = fixed_mid_of(c.y2, c.y3);
    const int32_t abcx = fixed_mid_of(abx, bcx), abcy = fixed_mid_of(aby, bcy);
    const int32_t bcdx = fixed_mid_of(bcx, cdx), bcdy = fixed_mid_of(bcy, cdy);
    const int32_t mx = fixed_mid_of(abcx, bcdx), my = fixed_mid_of(abcy, bcdy);
    // Both halves share the midpoint, so no gap opens between them. left must not be the same
    // object as c, whose end point is still read below.
    left = {c.x0, c.y0, abx, aby, abcx, abcy, mx, my, 0};
    right = {mx, my, bcdx, bcdy, cdx, cdy, c.x3, c.y3, 0};
}

}  // namespace paint

namespace vec {

namespace {

score_mode g_score_mode = score_mode::plain;

// A run's fixed-point coordinates, x then y, and room for the selection of every level.
struct score_buffer {
    // The first slice holds the points themselves, followed by one slice for each level from 0 to
    // depth. With 100 points and depth 2 that is 800 values, level 0 starting at 200 and level 2
    // at 600.
    score_buffer(const c_stroke_point* const* points, int count, int depth)
        : count(count), xy(static_cast<size_t>(count) * 2 * (depth + 2))
    {
        for (int i = 0; i < count; ++i) {
            xy[2 * i] = points[i]->fx;
            xy[2 * i + 1] = points[i]->fy;
        }
    }
    int32_t* level(int k) { return xy.data() + static_cast<size_t>(count) * 2 * (k + 1); }

    int count;
    std::vector<int32_t> xy;
};

// Copies the points inside the curve's control box (bounds inclusive) to `out`; their number.
int select_fixed_in_box(const paint::bezier_fixed& c, const int32_t* in, int count, int32_t* out)
{
    const int32_t x0 = std::min({c.x0, c.x1, c.x2, c.x3}), x1 = std::max({c.x0, c.x1, c.x2, c.x3});
    const int32_t y0 = std::min({c.y0, c.y1, c.y2, c.y3}), y1 = std::max({c.y0, c.y1, c.y2, c.y3});
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t x = in[2 * i], y = in[2 * i + 1];
        // Each point is written and the index moves on only if it lies inside, which avoids a
        // branch. The output therefore needs room for all `count` points, however few are kept.
        out[2 * n] = x;
        out[2 * n + 1] = y;
        n += (x >= x0) & (x <= x1) & (y >= y0) & (y <= y1);
    }
    return n;
}

// Level k selects from the points `in` into the buffer's slice of level k.
int count_plain(const paint::bezier_fixed& c, const int32_t* in, int count, int levels, score_buffer& buffer, int k)
{
    int32_t* selected = buffer.level(k);
    const int n = select_fixed_in_box(c, in, count, selected);
    if (levels <= 0 || n == 0)
        return n;
    paint::bezier_fixed left, right;
    paint::bezier_fixed_halve(c, left, right);
    // The halves' boxes lie inside this one, so searching only the selected points misses none.
    // Both calls use the slice of level k + 1 in turn, while `selected` on level k stays intact. A
    // point inside both boxes counts twice, so a score can exceed the number of points.
    return count_plain(left, selected, n, levels - 1, buffer, k + 1) +
           count_plain(right, selected, n, levels - 1, buffer, k + 1);
}

int count_pruned(const paint::bezier_fixed& c, const int32_t* in, int count, int levels, double expected,
                 score_buffer& buffer, int k)
{
    int32_t* selected = buffer.level(k);
    const int n = select_fixed_in_box(c, in, count, selected);
    if (levels <= 0 || n == 0)
        return n;
    paint::bezier_fixed left, right;
    paint::bezier_fixed_halve(c, left, right);
    const double half = expected / 2;
    const int left_count = count_pruned(left, selected, n, levels - 1, half, buffer, k + 1);
    // Gives up on a curve whose first half already misses its points: with 100 expected, a left
    // count of 15 is under 20 and the right half is not looked at. `expected` halves with each
    // level, and at 20 or below nothing is pruned.
    if (expected > 20 && 0.2 * expected > left_count)
        return left_count;
    return left_count + count_pruned(right, selected, n, levels - 1, half, buffer, k + 1);
}

int score_with(score_mode mode, const paint::bezier_fixed& curve, score_buffer& buffer, int depth)
{
    if (mode == score_mode::pruned)
        return count_pruned(curve, buffer.xy.data(), buffer.count, depth, buffer.count, buffer, 0);
    return count_plain(curve, buffer.xy.data(), buffer.count, depth, buffer, 0);
}

}  // namespace

double point_length(Point v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Point point_unit(Point v)
{
    const double length = point_length(v);
    // A zero vector comes back as it is, since it has no direction to divide out.
    return length == 0 ? v : Point{v.x / length, v.y / length};
}

m_bezier::m_bezier(Point p0_, Point c1_, Point c2_, Point p3_, double pressure0_, double pressure3_)
    : p0(p0_), c1(c1_), c2(c2_), p3(p3_), pressure0(pressure0_), pressure3(pressure3_)
{
    using paint::to_fixed;
    // Converted once here, because scoring reads only the fixed copy; a control point moved later
    // would need a new conversion.
    fixed = {to_fixed(p0.x), to_fixed(p0.y), to_fixed(c1.x), to_fixed(c1.y),
             to_fixed(c2.x), to_fixed(c2.y), to_fixed(p3.x), to_fixed(p3.y), 0};
}

score_mode current_score_mode() { return g_score_mode; }
void set_score_mode(score_mode mode) { g_score_mode = mode; }

int score_plain(const paint::bezier_fixed& curve, const c_stroke_point* const* points, int count, int depth)
{
    // Points past kScoreCapacity are left out of the score.
    score_buffer buffer(points, std::min(count, kScoreCapacity), depth);
    return score_with(score_mode::plain, curve, buffer, depth);
}

int score_pruned(const paint::bezier_fixed& curve, const c_stroke_point* const* points, int count, int depth)
{
    score_buffer buffer(points, std::min(count, kScoreCapacity), depth);
    return score_with(score_mode::pruned, curve, buffer, depth);
}

m_bezier* fit_bezier(const c_stroke_point* const* points, int m, double min_fraction)
{
    if (m <= 0)
        return nullptr;
    const c_stroke_point& first = *points[0];
    const c_stroke_point& last = *points[m - 1];
    const Point p0{first.x, first.y}, p3{last.x, last.y};
    // One or two points give a straight piece with its handles on its ends; no scoring is needed.
    // The caller owns the returned curve, here and below.
    if (m <= 2)
        return new m_bezier(p0, p0, p3, p3, first.pressure, last.pressure);

    score_buffer buffer(points, std::min(m, kScoreCapacity), kScoreDepth);
    const score_mode mode = g_score_mode;
    const double h = point_length(point_sub(p3, p0));
    // One step is 1/480 of the chord, so steps 20 to 220 give handles from about 4% to 46% of it;
    // for a chord of 480 pixels a step is one pixel. Tangents are expected at unit length, and a
    // zero one leaves the handle on its end point.
    const Point u0{h / 240 * 0.5 * first.tangent.x, h / 240 * 0.5 * first.tangent.y};
    // Negative because the last tangent points onward along the stroke while this handle lies
    // behind the end point.
    const Point u3{-(h / 240) * 0.5 * last.tangent.x, -(h / 240) * 0.5 * last.tangent.y};

    std::unique_ptr<m_bezier> best;
    double best_reach = 0;
    auto consider = [&](int i, int j) {
        auto candidate = std::make_unique<m_bezier>(p0, Point{p0.x + i * u0.x, p0.y + i * u0.y},
                                                    Point{p3.x + j * u3.x, p3.y + j * u3.y}, p3, first.pressure,
                                                    last.pressure);
        candidate->step1 = i, candidate->step2 = j;
        candidate->score = score_with(mode, candidate->fixed, buffer, kScoreDepth);
        // The score must be strictly above the share asked for: with 50 points and a fraction of
        // 0.8, 40 is refused and 41 passes. If no candidate passes, the result is null.
        if (!(candidate->score > m * min_fraction))
            return;
        const double reach = point_length(point_sub(candidate->c1, candidate->p0)) + point_length(point_sub(candidate->p3, candidate->c2));
        // Equal scores go to the longer handles, and a full tie keeps the earlier candidate.
        if (!best || candidate->score > best->score || (candidate->score == best->score && reach > best_reach)) {
            best = std::move(candidate);
            best_reach = reach;
        }
    };
    for (int i = 20; i <= 220; i += 20)
        for (int j = 20; j <= 220; j += 20)
            consider(i, j);
    if (best) {
        // Copied first because consider may replace best during the loops, which would shift the
        // range being searched. The second grid tries 5, 10 and 15 steps beyond the winner,
        // filling the gap before the next coarse step.
        const int bi = best->step1, bj = best->step2;
        for (int i = bi + 5; i <= bi + 15; i += 5)
            for (int j = bj + 5; j <= bj + 15; j += 5)
                consider(i, j);
    }
    return best.release();
}

void compute_tangents(std::vector<c_stroke_point*>& points)
{
    const size_t n = points.size();
    if (n < 2)
        return;
    for (size_t i = 1; i + 1 < n; ++i) {
        c_stroke_point& p = *points[i];
        const Point a = point_unit({p.x - points[i - 1]->x, p.y - points[i - 1]->y});
        const Point b = point_unit({points[i + 1]->x - p.x, points[i + 1]->y - p.y});
        const Point sum{a.x + b.x, a.y + b.y};
        p.tangent = point_unit(sum);
        const bool opposite = (a.x < 0 && b.x > 0) || (a.x > 0 && b.x < 0) || (a.y < 0 && b.y > 0) ||
                              (a.y > 0 && b.y < 0);
        // Straight on gives 2, a right-angle turn along the axes gives about 1.41. A reversal in x
        // or y gives 0 however slight it is, so a shallow wiggle across the horizontal counts as a
        // turning point.
        p.straightness = opposite ? 0 : point_length(sum);
    }
    c_stroke_point& first = *points[0];
    c_stroke_point& last = *points[n - 1];
    first.tangent = point_unit({points[1]->x - first.x, points[1]->y - first.y});
    last.tangent = point_unit({last.x - points[n - 2]->x, last.y - points[n - 2]->y});
    // The ends have a neighbour on one side only, so no bend can be measured there.
    first.straightness = last.straightness = 0;
}

Point cubic_point_at(Point p0, Point c1, Point c2, Point p3, double t)
{
    const double s = 1 - t;
    // Bernstein weights, which add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

double nearest_parameter(Point p0, Point c1, Point c2, Point p3, Point point)
{
    // A plain scan in steps of a thousandth, so the answer is no finer than that. The earliest of
    // equal samples wins, and 0 is returned when none lies within 1e12.
    double best = 1e12, best_t = 0;
    for (double t = 0; t <= 1; t += 0.001) {
        const Point q = cubic_point_at(p0, c1, c2, p3, t);
        const double d = point_length(point_sub(q, point));
        if (d < best) {
            best = d;
            best_t = t;
        }
    }
    return best_t;
}

namespace {

struct bounds_int {
    int x0, y0, x1, y1;
};

int truncate_to_int(double v)
{
    // Converting a double outside the int range is undefined, so such values are held at two
    // thousand million.
    if (!(v > -2e9) || !(v < 2e9))
        return std::isnan(v) ? 0 : v < 0 ? -2000000000 : 2000000000;
    return static_cast<int>(v);
}

bounds_int segment_polygon_bounds(const PathItem& a, const PathItem& b)
{
    const double xs[4] = {a.anchor.x, a.out.x, b.in.x, b.anchor.x};
    const double ys[4] = {a.anchor.y, a.out.y, b.in.y, b.anchor.y};
    // The curve lies inside the box of its control points. Truncation keeps the order of values,
    // so boxes that overlap still overlap as integers; it can only let through a near miss, such
    // as 10.2 against 10.9.
    return {truncate_to_int(*std::min_element(xs, xs + 4)), truncate_to_int(*std::min_element(ys, ys + 4)),
            truncate_to_int(*std::max_element(xs, xs + 4)), truncate_to_int(*std::max_element(ys, ys + 4))};
}

bool segment_is_finite(const PathItem& a, const PathItem& b)
{
    for (double v : {a.anchor.x, a.anchor.y, a.out.x, a.out.y, b.in.x, b.in.y, b.anchor.x, b.anchor.y})
        if (!std::isfinite(v))
            return false;
    return true;
}

constexpr double kLeastStep = 1.0 / 1048576;

int crossing_step_factor(double dx, double dy)
{
    const double m = std::max(std::fabs(dx), std::fabs(dy));
    // The farther apart the curves, the longer the stride: a gap of 12 gives 5 steps of about half
    // a pixel, well short of the gap.
    return m > 20 ? 10 : m > 10 ? 5 : m > 5 ? 2 : 1;
}

}  // namespace

// Looks for the closest approach, not an exact intersection, among places on the other strokes
// within tol of `point`. The result lies on the segment from a to b; (0, 0) means that nothing was
// found.
Point find_crossing(const Path* moving, const PathItem& a, const PathItem& b,
                    const std::vector<paint::c_pen_points*>& strokes, Point point, double tol)
{
    Point answer{0, 0};
    if (!segment_is_finite(a, b) || !(tol > 0))
        return answer;
    double best = 1e13;
    const bounds_int ba = segment_polygon_bounds(a, b);
    const double la = point_length(point_sub(b.anchor, a.anchor));
    for (const paint::c_pen_points* stroke : strokes) {
        // The path being moved would otherwise be found closest to itself.
        if (!stroke || !stroke->path || stroke->path == moving)
            continue;
        const std::vector<PathItem>& items = stroke->path->items;
        for (size_t k = 0; k + 1 < items.size(); ++k) {
            const PathItem& c = items[k];
            const PathItem& d = items[k + 1];
            if (&c == &a || !segment_is_finite(c, d))
                continue;
            const bounds_int bb = segment_polygon_bounds(c, d);
            if (ba.x1 < bb.x0 || bb.x1 < ba.x0 || ba.y1 < bb.y0 || bb.y1 < ba.y0)
                continue;
            const double lb = point_length(point_sub(d.anchor, c.anchor));
            // Coinciding ends give no chord length to derive a step from.
            if (la == 0 || lb == 0)
                continue;
            // About half a pixel along each; chords longer than any picture's are walked in at
            // most a million steps.
            const double sa = std::max(0.5 / la, kLeastStep), sb = std::max(0.5 / lb, kLeastStep);
            double outer_step = sb;
            for (double tb = 0; tb <= 1; tb += outer_step) {
                const Point q = cubic_point_at(c.anchor, c.out, d.in, d.anchor, tb);
                if (!(std::fabs(q.x - point.x) < tol && std::fabs(q.y - point.y) < tol &&
                      point_length(point_sub(q, point)) < tol))
                    continue;
                for (double ta = 0; ta <= 1;) {
                    const Point r = cubic_point_at(a.anchor, a.out, b.in, b.anchor, ta);
                    const double dx = r.x - q.x, dy = r.y - q.y;
                    const int factor = crossing_step_factor(dx, dy);
                    // The smallest squared distance is kept across all strokes and segments, so a
                    // later stroke replaces the answer only when it comes closer.
                    if (dx * dx + dy * dy < best) {
                        best = dx * dx + dy * dy;
                        answer = r;
                    }
                    ta += factor * sa;
                    outer_step = factor * sb;
                }
            }
        }
    }
    return answer;
}

}  // namespace vec
