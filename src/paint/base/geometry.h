#pragma once
// Plane geometry in doubles shared by rulers, guides, tools, views and the brush types: straight
// lines in slope-intercept form with an explicit vertical case, and a few vector operations.
// Angles are radians from +x toward +y (clockwise on screen, where y points down).
#include <cmath>
#include <cstdint>

#include "platform/win32_gdi.h"

constexpr double kPi = 3.14159265358979323846;

struct pos2d {
    double x;
    double y;
};

struct line2d {
    double slope;      // m of y = m x + b; 0 for a vertical line
    double intercept;  // b; 0 for a vertical line
    bool vertical;     // a line x = constant
    double x;          // the constant of a vertical line; 0 otherwise
};

// The line x = constant, and the line of the slope through p.
inline line2d vertical_at(double x) { return line2d{0.0, 0.0, true, x}; }
inline line2d through_with_slope(double slope, pos2d p) { return line2d{slope, p.y - slope * p.x, false, 0.0}; }

// The few line functions below are inline: the stroke correction calls them for every pending
// packet many times per packet it hands out.
inline line2d line2d_from_points(pos2d p1, pos2d p2) {
    if (p1.x == p2.x) return vertical_at(p1.x);
    return through_with_slope((p2.y - p1.y) / (p2.x - p1.x), p1);
}
line2d line2d_parallel_through(const line2d& line, pos2d p);
inline line2d line2d_perpendicular_through(const line2d& line, pos2d p) {
    if (line.vertical) return through_with_slope(0.0, p);
    if (line.slope == 0.0) return vertical_at(p.x);
    return through_with_slope(-1.0 / line.slope, p);
}
inline pos2d line2d_intersect(const line2d& a, const line2d& b) {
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

pos2d vec_rotate(pos2d v, double angle);
pos2d vec_between(pos2d from, pos2d to);
pos2d pos2d_add(pos2d a, pos2d b);
double vec_length(pos2d v);
pos2d vec_normalize(pos2d v);
double vector_angle(double x, double y);

// The toolkit's integer records.
POINT make_point(int32_t x, int32_t y);
RECT make_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The Euclidean distance of two points.
inline double pos2d_distance(pos2d p, pos2d q) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}
// The angle of p2 minus the angle of p1 as seen from the centre, each in 0 .. 2 pi (the arc
// cosine of the x part, mirrored when the y part is negative); 0 when either point is the centre.
double angle_difference_about(pos2d p1, pos2d p2, pos2d centre);

namespace paint {

// Halvings of a cubic beyond which no picture needs more: flattening and the distance searches
// stop there, whatever the piece's size.
constexpr int kMaxBezierDepth = 24;

// q reflected across the perpendicular bisector of p0-p1. When p0 equals p1 there is no
// bisector and q is returned as it is.
pos2d mirror_point_across_bisector(pos2d p0, pos2d p1, pos2d q);

}  // namespace paint
