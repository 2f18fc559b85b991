#pragma once
// The working polyline of a join of two vector strokes: the points of both strokes are merged
// into it (a point near an existing segment is blended into it rather than added), the inner
// ends lose their pressure tapers, and a smoothing pass blends the seam.
#include "paint/base/ptrvector.h"

namespace paint {

class c_pen_points;
struct c_pen_point;

class c_points {
public:
    struct c_point {
        double x = 0, y = 0;
        double pressure = 0;
        double fourth = 0;                     // copied from the source point (its time)
        const c_pen_points* source = nullptr;  // the stroke it came from; not owned
    };

    c_points() = default;
    ~c_points();
    c_points(const c_points&) = delete;
    c_points& operator=(const c_points&) = delete;

    // Merges the stroke's working points in; unless kept, the rising pressure at its head and the
    // falling pressure at its tail are flattened to the pressure where they end.
    void add_stroke(const c_pen_points* stroke, bool keep_head, bool keep_tail, double zoom);
    // Blends the point into the first point of the nearest segment it lies along, or appends it
    // (the second point of the list only from 2 screen pixels on). The list takes the point.
    void merge_point(c_point* point, double max_pressure, double zoom);
    // 30 passes forward and back, hardest where a run of three points mixes two strokes.
    void smooth();

    ptrvector<c_point> points;  // owned
};

}  // namespace paint
