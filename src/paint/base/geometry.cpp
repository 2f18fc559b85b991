#include "paint/base/geometry.h"

#include <algorithm>
#include <cmath>

namespace {
line2d vertical_at(double x) { return line2d{0.0, 0.0, true, x}; }
line2d through_with_slope(double slope, pos2d p) { return line2d{slope, p.y - slope * p.x, false, 0.0}; }
}  // namespace

line2d line2d_from_points(pos2d p1, pos2d p2) {
    if (p1.x == p2.x) return vertical_at(p1.x);
    return through_with_slope((p2.y - p1.y) / (p2.x - p1.x), p1);
}

line2d line2d_parallel_through(const line2d& line, pos2d p) {
    if (line.vertical) return vertical_at(p.x);
    return through_with_slope(line.slope, p);
}

line2d line2d_perpendicular_through(const line2d& line, pos2d p) {
    if (line.vertical) return through_with_slope(0.0, p);
    if (line.slope == 0.0) return vertical_at(p.x);
    return through_with_slope(-1.0 / line.slope, p);
}

pos2d line2d_intersect(const line2d& a, const line2d& b) {
    if (a.vertical && b.vertical) return pos2d{0.0, 0.0};
    if (a.vertical) return pos2d{a.x, b.slope * a.x + b.intercept};
    if (b.vertical) return pos2d{b.x, b.x * a.slope + a.intercept};
    if (a.slope != b.slope) {
        const double x = -(a.intercept - b.intercept) / (a.slope - b.slope);
        return pos2d{x, a.slope * x + a.intercept};
    }
    // Parallel or identical lines have no single meeting point.
    return pos2d{0.0, a.intercept};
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

namespace paint {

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
