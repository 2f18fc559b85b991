/*
 * Computes the handles of one bezier segment from four anchors: its two ends and the node on
 * either side. recompute_segment_handles_to checks that the segment takes automatic handles, finds
 * or makes up the outer anchors and passes all four to calc_smooth_handles, which writes the start
 * node's out-handle and the end node's in-handle. Only anchors are read, so segments can be
 * recomputed in any order.
 */
#include "paint/canvas/smooth_handles.h"

#include <algorithm>
#include <cmath>

#include "paint/brush_engine/dab_helpers.h"
#include "paint/layer/path.h"

namespace paint {

namespace {

// The vector scaled to length 1; a zero vector stays zero.
pos2d smooth_unit(double x, double y)
{
    const double d = std::hypot(x, y);
    return d > 0 ? pos2d{x / d, y / d} : pos2d{0, 0};
}

// The angle between the directions from the centre to a and to b, in [0, pi].
double smooth_corner_angle(pos2d a, pos2d b, pos2d centre)
{
    // atan2 gives an angle within -pi to pi; moving the negatives up by a full turn lets the fold
    // below handle the wrap. Directions of 10 and 350 degrees differ by 340, which folds to 20.
    const auto direction = [&](pos2d p) {
        const double t = std::atan2(p.y - centre.y, p.x - centre.x);
        return t < 0 ? t + 2 * M_PI : t;
    };
    const double angle = std::fabs(direction(a) - direction(b));
    return angle > M_PI ? 2 * M_PI - angle : angle;
}

// 0.3889 x the shorter edge, shortened in proportion to the corner below a right angle.
double smooth_handle_length(double edge_a, double edge_b, double corner)
{
    const double l = kSmoothHandleFactor * std::min(edge_a, edge_b);
    // Edges of 100 and 200 with a 45-degree corner give 38.89 x 0.5 = 19.445. A corner of 0 fails
    // the first test and is not shortened.
    return corner > 0 && corner < M_PI / 2 ? l * corner / (M_PI / 2) : l;
}

}  // namespace

void calc_smooth_handles(pos2d prev, pos2d p0, pos2d p1, pos2d next, pos2d& out0, pos2d& in1)
{
    const double before = std::hypot(p0.x - prev.x, p0.y - prev.y);
    const double edge = std::hypot(p1.x - p0.x, p1.y - p0.y);
    const double after = std::hypot(next.x - p1.x, next.y - p1.y);
    const pos2d u1 = smooth_unit(p0.x - prev.x, p0.y - prev.y);
    const pos2d u2 = smooth_unit(p1.x - p0.x, p1.y - p0.y);
    const pos2d u3 = smooth_unit(next.x - p1.x, next.y - p1.y);
    // The sum of two unit vectors points along their bisector; exactly opposite edges cancel to
    // zero and leave the handle on its node.
    const pos2d d0 = smooth_unit(u1.x + u2.x, u1.y + u2.y);
    const pos2d d1 = smooth_unit(u2.x + u3.x, u2.y + u3.y);
    const double l0 = smooth_handle_length(edge, before, smooth_corner_angle(prev, p1, p0));
    const double l1 = smooth_handle_length(after, edge, smooth_corner_angle(next, p0, p1));
    out0 = {p0.x + d0.x * l0, p0.y + d0.y * l0};
    in1 = {p1.x - d1.x * l1, p1.y - d1.y * l1};
}

bool segment_takes_smooth_handles(const SubPath* sub_path, int i)
{
    return sub_path && i >= 0 && i + 1 < sub_path->size() && sub_path->item(i + 1)->smooth;
}

void recompute_segment_handles_to(SubPath* sub_path, int i, pos2d next)
{
    if (!segment_takes_smooth_handles(sub_path, i))
        return;
    c_path_item& a = *sub_path->item(i);
    c_path_item& b = *sub_path->item(i + 1);
    // A real following node takes precedence over the point the caller passed.
    if (i + 2 < sub_path->size())
        next = sub_path->item(i + 2)->anchor;
    const pos2d prev = i > 0 ? sub_path->item(i - 1)->anchor : mirror_point_across_bisector(a.anchor, b.anchor, next);
    calc_smooth_handles(prev, a.anchor, b.anchor, next, a.out, b.in);
}

}  // namespace paint
