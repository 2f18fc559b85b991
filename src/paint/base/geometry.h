#pragma once
// Plane geometry in doubles shared by rulers, guides, tools, views and the brush types: straight
// lines in slope-intercept form with an explicit vertical case, and a few vector operations.
// Angles are radians from +x toward +y (clockwise on screen, where y points down).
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


line2d line2d_from_points(pos2d p1, pos2d p2);
line2d line2d_parallel_through(const line2d& line, pos2d p);
line2d line2d_perpendicular_through(const line2d& line, pos2d p);
pos2d line2d_intersect(const line2d& a, const line2d& b);

pos2d vec_rotate(pos2d v, double angle);
pos2d vec_between(pos2d from, pos2d to);
pos2d pos2d_add(pos2d a, pos2d b);
double vec_length(pos2d v);
pos2d vec_normalize(pos2d v);
double vector_angle(double x, double y);

// The toolkit's integer records.
POINT make_point(int32_t x, int32_t y);
RECT make_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

namespace paint {

// Halvings of a cubic beyond which no picture needs more: flattening and the distance searches
// stop there, whatever the piece's size.
constexpr int kMaxBezierDepth = 24;

// q reflected across the perpendicular bisector of p0-p1. When p0 equals p1 there is no
// bisector and q is returned as it is.
pos2d mirror_point_across_bisector(pos2d p0, pos2d p1, pos2d q);

}  // namespace paint
