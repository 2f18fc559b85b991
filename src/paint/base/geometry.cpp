/*
 * Stateless vector, line and angle helpers in doubles. Zero-length input would divide by zero, so
 * the public functions that divide by a length test for it first and return a fixed answer: the
 * input itself, or an angle of 0. Only full_angle leaves that test to its caller.
 */
#include "paint/base/geometry.h"

#include <algorithm>
#include <cmath>

line2d line2d_parallel_through(const line2d& line, pos2d p) {
    if (line.vertical) return vertical_at(p.x);
    return through_with_slope(line.slope, p);
}

pos2d vec_rotate(pos2d v, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return pos2d{v.x * c - v.y * s, v.y * c + v.x * s};
}

pos2d vec_between(pos2d from, pos2d to) { return pos2d{to.x - from.x, to.y - from.y}; }

pos2d pos2d_add(pos2d a, pos2d b) { return pos2d{a.x + b.x, a.y + b.y}; }

double vec_length(pos2d v) { return std::sqrt(v.x * v.x + v.y * v.y); }

pos2d vec_normalize(pos2d v) {
    if (v.x == 0.0 && v.y == 0.0) return v;
    const double len = vec_length(v);
    return pos2d{v.x / len, v.y / len};
}

// The result lies in -pi .. pi, so (0, -1) gives -pi/2 where full_angle gives 3 pi/2.
double vector_angle(double x, double y) {
    const double len = vec_length(pos2d{x, y});
    if (len == 0.0) return 0.0;
    const double c = x / len;
    // The negated test also refuses NaN.
    if (!(c >= -1.0 && c <= 1.0)) return 0.0;
    const double a = std::acos(c);
    return y < 0.0 ? -a : a;
}

POINT make_point(int32_t x, int32_t y) { return POINT{x, y}; }

RECT make_rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return RECT{left, top, right, bottom};
}

namespace {
// The direction of v in 0 .. 2 pi; v must not be zero.
double full_angle(double x, double y) {
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const double c = std::fmin(1.0, std::fmax(-1.0, x / std::sqrt(x * x + y * y)));
    const double a = std::acos(c);
    return y < 0 ? 2 * kPi - a : a;
}
}  // namespace

// The difference is not wrapped: from 7 pi/4 to pi/4 it is -3 pi/2, not pi/2.
double angle_difference_about(pos2d p1, pos2d p2, pos2d centre) {
    const double x1 = p1.x - centre.x, y1 = p1.y - centre.y;
    const double x2 = p2.x - centre.x, y2 = p2.y - centre.y;
    if ((x1 == 0 && y1 == 0) || (x2 == 0 && y2 == 0)) return 0;
    return full_angle(x2, y2) - full_angle(x1, y1);
}

namespace paint {

// Works in a frame centred on the midpoint with p0-p1 along the first axis, where the reflection
// is a change of sign of u, then turns back. With p0 (0, 0), p1 (4, 0) and q (1, 3), the midpoint
// is (2, 0), u is 1 and v is 3, giving (3, 3).
pos2d mirror_point_across_bisector(pos2d p0, pos2d p1, pos2d q) {
    const pos2d m{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
    const double dx = p1.x - m.x, dy = p1.y - m.y, length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length)) return q;
    double theta = std::acos(std::min(1.0, std::max(-1.0, dx / length)));
    if (dy < 0.0) theta = -theta;
    const double c = std::cos(theta), s = std::sin(theta);
    const double qx = q.x - m.x, qy = q.y - m.y;
    const double u = -(qx * c + qy * s), v = -qx * s + qy * c;
    return pos2d{u * c - v * s + m.x, u * s + v * c + m.y};
}

}  // namespace paint
