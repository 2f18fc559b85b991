#pragma once
// Turning a recorded stroke into a compact bezier path. The input points are first made into a
// dense, smooth list (eight points per input segment, cut from a cubic through the segment with
// handles along the corner bisectors), smoothed further, trimmed of the points with almost no
// pressure at the ends, cut into runs that each one cubic covers, and built into a path whose
// pressures come from the nearest stroke points.
#include <vector>

#include "paint/base/ptrvector.h"
#include "paint/layer/vec_fit.h"

namespace vec {

class c_stroke {
public:
    c_stroke() = default;
    virtual ~c_stroke();
    c_stroke(const c_stroke&) = delete;
    c_stroke& operator=(const c_stroke&) = delete;

    // Feeds one input point; from the third on, each emits the eight points of the segment before.
    void add_point(double x, double y, double pressure);
    void append_point(double x, double y, double pressure);
    // Emits the last segment toward a point mirrored from the one before; nothing before three
    // points were added.
    void finish();
    // The fitted path (the caller owns it), or null when no segment results.
    Path* to_path();

    ptrvector<c_stroke_point> points;  // owned
    ptrvector<m_bezier> beziers;       // owned
    int32_t state = 0;
    Point p0, p1, p2;
    double pressure = 0;
    double smooth_xy = 0.0001;
    double smooth_pressure = 0.00001;

    // The steps of to_path. The smoothing of the stroke points in place; the working points
    // (from the first whose pressure exceeds the trim pressure to before the last such point,
    // their tangents computed; empty when fewer than three); their runs, each fitted into one of
    // `beziers`; the path of the beziers.
    void smooth_points();
    std::vector<c_stroke_point*> working_points();
    void cut_into_runs(const std::vector<c_stroke_point*>& work);
    Path* build_path() const;

private:
    void emit_segment(Point x, double pr);
    void split_emit(Point a, Point b, Point c, Point d, double pa, double pb, int levels);
};

}  // namespace vec
