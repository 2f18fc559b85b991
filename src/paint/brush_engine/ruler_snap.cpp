#include "paint/brush_engine/ruler_snap.h"

#include <cmath>

#include "paint/layer/path.h"

namespace paint {

namespace {

// Squared distances throughout: the search compares, it never measures.
double dist2(pos2d a, pos2d b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// The squared distance the search starts from: points more than 1e5 pixels away never snap.
constexpr double kFarthestSnap = 1e10;

void search(const bezier_cubic& c, pos2d target, int depth, double& best, pos2d& result) {
    const bool short_piece = std::fabs(c.p3.x - c.p0.x) < 0.05 && std::fabs(c.p3.y - c.p0.y) < 0.05;
    if (short_piece || depth >= kMaxBezierDepth) {
        const double d = dist2(c.p0, target);
        if (d < best) {
            best = d;
            result = c.p0;
        }
        return;
    }
    bezier_cubic first, second;
    bezier_halve(c, first, second);
    const double d0 = dist2(c.p0, target), d3 = dist2(c.p3, target), dm = dist2(first.p3, target);
    // The first half is passed over only when the split point is the target itself and the half's
    // other points are no nearer than the best; the second half only when none of its points is
    // nearer. Both ask after the other half has had its turn.
    const auto first_wanted = [&] {
        return dm != 0 || d0 < best || dist2(first.c1, target) < best || dist2(first.c2, target) < best;
    };
    const auto second_wanted = [&] {
        return dm < best || dist2(second.c1, target) < best || dist2(second.c2, target) < best || d3 < best;
    };
    // The nearer end's half first; the ends compare in whole squared pixels.
    if (std::trunc(d0) < std::trunc(d3)) {
        if (first_wanted()) search(first, target, depth + 1, best, result);
        if (second_wanted()) search(second, target, depth + 1, best, result);
        return;
    }
    if (second_wanted()) search(second, target, depth + 1, best, result);
    if (first_wanted()) search(first, target, depth + 1, best, result);
}

}  // namespace

void nearest_point_on_bezier(const bezier_cubic& c, pos2d target, double& best, pos2d& result) {
    search(c, target, 0, best, result);
}

bool snap_to_straight_ruler(pos2d p0, pos2d p1, double& x, double& y) {
    double sx = x, sy = y;
    if (p0.x == p1.x) {
        sx = p0.x;
    } else if (p0.y == p1.y) {
        sy = p0.y;
    } else {
        const double m = (p1.y - p0.y) / (p1.x - p0.x), k = p0.y - p0.x * m;
        sx = ((y + x / m) - k) / (m + 1 / m);
        sy = k + m * sx;
    }
    if (!finite(sx, sy)) return false;
    x = sx, y = sy;
    return true;
}

bool snap_to_curve_ruler(const SubPath* ruler, double& x, double& y) {
    if (!ruler || !finite(x, y)) return false;
    const pos2d target{x, y};
    double best = kFarthestSnap;
    pos2d nearest = target;
    for (int i = 0; i + 1 < ruler->size(); ++i) {
        const c_path_item& a = *ruler->item(i);
        const c_path_item& b = *ruler->item(i + 1);
        const bezier_cubic c{a.anchor, a.out, b.in, b.anchor};
        if (bezier_is_finite(c)) nearest_point_on_bezier(c, target, best, nearest);
    }
    if (best >= kFarthestSnap) return false;
    x = nearest.x, y = nearest.y;
    return true;
}

}  // namespace paint
