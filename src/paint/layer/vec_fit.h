#pragma once
// Fitting one cubic to a run of points of a vector stroke. A candidate is judged by how many of
// the run's points fall inside the bounding boxes of its pieces after a few halvings, counted in
// 24.8 fixed point, not by a distance: cheap, integer, and blind to where along the curve a point
// lies. The search tries handle lengths along the run's end tangents.
#include <cstdint>
#include <vector>

#include "paint/layer/pen_points.h"

namespace paint {

// A cubic in 24.8 fixed point (picture coordinates x 256, truncated) with a score.
struct bezier_fixed {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    int32_t count = 0;
};

// 24.8 fixed point, truncated toward zero; coordinates far outside any picture (or not numbers)
// are held where the integer halving cannot overflow.
int32_t to_fixed(double v);
// Halves the cubic at t = 1/2 by de Casteljau in integers, every midpoint (u + v) / 2 truncated
// toward zero; the halves' counts are 0.
void bezier_fixed_halve(const bezier_fixed& c, bezier_fixed& left, bezier_fixed& right);

}  // namespace paint

namespace vec {

inline Point point_sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double point_length(Point v);
// The vector scaled to length 1; a zero vector stays zero.
Point point_unit(Point v);

// Halvings of a candidate's score.
constexpr int kScoreDepth = 9;
// The most points one run (and so one score) takes.
constexpr int kScoreCapacity = 2001;

// One point of a stroke being fitted.
struct c_stroke_point {
    int32_t fx = 0, fy = 0;  // x, y in 24.8 fixed point
    double x = 0, y = 0;
    double pressure = 0;
    Point tangent;           // unit vector; 0 until computed
    double straightness = 0; // 0 until computed; nothing reads it
};

// A candidate cubic with the pressures of its run's ends.
class m_bezier {
public:
    m_bezier(Point p0, Point c1, Point c2, Point p3, double pressure0, double pressure3);
    virtual ~m_bezier() = default;

    Point p0, c1, c2, p3;
    double pressure0, pressure3;
    paint::bezier_fixed fixed;
    int32_t score = 0;
    int32_t step1 = 0, step2 = 0;
};

// Which count scores candidates. The pruned count gives up on a half that holds far fewer points
// than expected; to_path switches the process to it for good.
enum class score_mode { plain, pruned };
score_mode current_score_mode();
void set_score_mode(score_mode mode);

// The number of the points (at most kScoreCapacity of them) inside the bounding boxes of the
// curve's pieces at `depth` halvings in integers; a point in several boxes counts several times.
int score_plain(const paint::bezier_fixed& curve, const c_stroke_point* const* points, int count, int depth);
int score_pruned(const paint::bezier_fixed& curve, const c_stroke_point* const* points, int count, int depth);

// The best cubic for the run of m points (highest score, then longer handles; the earlier wins
// exact ties) whose score exceeds m * min_fraction, or null. One or two points give the straight
// cubic. The caller owns the result.
m_bezier* fit_bezier(const c_stroke_point* const* points, int m, double min_fraction);

// The unit tangent and straightness of every point: inner points from their two neighbours, the
// ends along the first and last chord.
void compute_tangents(std::vector<c_stroke_point*>& points);

// (1 - t)^3 p0 + 3 (1 - t)^2 t c1 + 3 (1 - t) t^2 c2 + t^3 p3.
Point cubic_point_at(Point p0, Point c1, Point c2, Point p3, double t);
// The parameter of the nearest of the samples t = 0, 0.001, ... (the first of equals).
double nearest_parameter(Point p0, Point c1, Point c2, Point p3, Point point);

// Where the segment from item a to item b of the moving path comes nearest to a segment of
// another stroke of the list, near the point (within tol); (0, 0) when nothing is found. Strokes
// without a path and the moving path itself are skipped.
Point find_crossing(const Path* moving, const PathItem& a, const PathItem& b,
                    const std::vector<paint::c_pen_points*>& strokes, Point point, double tol);

}  // namespace vec
