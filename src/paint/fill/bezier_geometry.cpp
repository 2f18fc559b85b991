/*
 * Finds the segment or anchor of a sub-path nearest to a point, halving cubics until the pieces
 * are small enough to measure at their ends. nearest_segment builds one cubic from each pair of
 * adjacent items and passes it to bezier_distance, which keeps out coordinates that are not finite
 * and then lets the recursive search lower one shared best value. Nothing is kept between calls.
 */
#include "paint/fill/bezier_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "paint/layer/path.h"
#include "paint/picture/pic.h"

namespace paint {

namespace {

pos2d mid(pos2d a, pos2d b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

bool near(pos2d a, pos2d b, double tolerance)
{
    return std::fabs(b.x - a.x) < tolerance && std::fabs(b.y - a.y) < tolerance;
}

double distance(pos2d a, pos2d b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Distance from the point to the box of the control points; the curve lies inside it.
double box_distance(const bezier_cubic& c, pos2d p)
{
    const double x0 = std::min({c.p0.x, c.c1.x, c.c2.x, c.p3.x}), x1 = std::max({c.p0.x, c.c1.x, c.c2.x, c.p3.x});
    const double y0 = std::min({c.p0.y, c.c1.y, c.c2.y, c.p3.y}), y1 = std::max({c.p0.y, c.c1.y, c.c2.y, c.p3.y});
    // An axis adds 0 while the point is within the box's span: for a span of 2 to 5, x = 9 gives
    // max(-7, 0, 4) = 4 and x = 3 gives 0.
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
    return std::hypot(dx, dy);
}

// The smallest end distance of the pieces, below `best`; halves that cannot hold a nearer piece
// end are skipped, which leaves the minimum as it is.
void search(const bezier_cubic& c, pos2d p, int depth, double& best)
{
    // The depth cap ends the recursion for a curve that does not get flat; its last pieces are
    // still measured at their ends.
    if (depth >= kMaxBezierDepth || bezier_piece_is_flat(c, 2.0)) {
        best = std::min({best, distance(p, c.p0), distance(p, c.p3)});
        return;
    }
    bezier_cubic left, right;
    bezier_halve(c, left, right);
    if (box_distance(left, p) < best)
        search(left, p, depth + 1, best);
    // The left half may have lowered best, so the right half is tested against the new value.
    if (box_distance(right, p) < best)
        search(right, p, depth + 1, best);
}

}  // namespace

bool bezier_piece_is_flat(const bezier_cubic& c, double tolerance)
{
    return near(c.p0, c.c1, tolerance) && near(c.p0, c.c2, tolerance) && near(c.p0, c.p3, tolerance);
}

bool bezier_is_finite(const bezier_cubic& c)
{
    for (double v : {c.p0.x, c.p0.y, c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.p3.x, c.p3.y})
        if (!std::isfinite(v))
            return false;
    return true;
}

void bezier_halve(const bezier_cubic& c, bezier_cubic& left, bezier_cubic& right)
{
    // For (0,0), (0,8), (8,8), (8,0) the curve's midpoint m is (4,6) and left becomes (0,0),
    // (0,4), (2,6), (4,6). left must not be the same object as c, because c.p3 is read after left
    // is written.
    const pos2d a = mid(c.p0, c.c1), b = mid(c.c1, c.c2), d = mid(c.c2, c.p3);
    const pos2d e = mid(a, b), f = mid(b, d), m = mid(e, f);
    left = {c.p0, a, e, m};
    right = {m, f, d, c.p3};
}

double bezier_distance(const bezier_cubic& c, pos2d point)
{
    double best = std::numeric_limits<double>::infinity();
    // A NaN fails the comparisons of the flatness test, so it is kept out of the recursion and
    // best stays infinite.
    if (bezier_is_finite(c) && std::isfinite(point.x) && std::isfinite(point.y))
        search(c, point, 0, best);
    return best;
}

int nearest_segment(const SubPath* sub_path, pos2d point)
{
    if (!sub_path || sub_path->size() < 2)
        return -1;
    int best_index = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < sub_path->size(); ++i) {
        const c_path_item& a = *sub_path->item(i);
        const c_path_item& b = *sub_path->item(i + 1);
        const double d = bezier_distance({a.anchor, a.out, b.in, b.anchor}, point);
        // The first segment is taken whatever its distance, so a path with only infinite distances
        // yields 0, not -1.
        if (best_index < 0 || d < best) {
            best = d;
            best_index = i;
        }
    }
    return best_index;
}

int nearest_anchor(const SubPath* sub_path, pos2d point)
{
    if (!sub_path || sub_path->size() == 0)
        return -1;
    int best_index = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < sub_path->size(); ++i) {
        const pos2d a = sub_path->item(i)->anchor;
        // Squared distances give the same order as true ones, so no root is needed.
        const double d = (a.x - point.x) * (a.x - point.x) + (a.y - point.y) * (a.y - point.y);
        if (d < best) {
            best = d;
            best_index = i;
        }
    }
    return best_index;
}

void notify_segment(Pic* pic, SubPath* sub_path, int i, int code, bool flag)
{
    if (!pic || !sub_path || i < 0 || i + 1 >= sub_path->size())
        return;
    pic->relay_to_listeners_6(reinterpret_cast<intptr_t>(sub_path->item(i)),
                              reinterpret_cast<intptr_t>(sub_path->item(i + 1)), code, flag ? 1 : 0);
}

}  // namespace paint
