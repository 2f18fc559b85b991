#pragma once
// The vector freehand tool's curve fitter. It works in 24.8 fixed point and judges a candidate
// cubic by how many of the recorded points fall inside the bounding boxes of its pieces after a
// few halvings; a span that fits badly is halved rather than searched further.
//
// A vector freehand drag. With the vector-shape tool in its freehand mode the press opens a tablet
// stroke and the view's stroke_open; each drag adds the pointer (pressure 4096) or, with the pen in
// range, the queued packets to the controller's c_conv_vec in 24.8 fixed point. The release adds
// its point, fits the points into cubics (each span searched over handle lengths along its end
// tangents, judged by the points inside the boxes of its halvings; a span that covers too little is
// halved) and draws every cubic through draw_bezier_segment at pressure 512 as one brush stroke
// under command 36001.
#include <cstdint>

#include "paint/base/ptrvector.h"

namespace paint {

// A recorded point: position in 24.8 fixed point, the unit tangent the fit computes, and the pen
// pressure (kept, not used).
struct c_cv_point {
    int32_t x = 0, y = 0;
    double tx = 0, ty = 0;
    double pressure = 0;
};

// One fitted piece in 24.8 fixed point with the recorded points it answers for (not owned) and,
// after a split, its two halves (owned).
class c_cv_bezier {
public:
    c_cv_bezier(const int32_t control[8], int32_t a, int32_t b);
    ~c_cv_bezier();
    c_cv_bezier(const c_cv_bezier&) = delete;
    c_cv_bezier& operator=(const c_cv_bezier&) = delete;

    // Splits down to `levels` while at least half the points stay covered.
    void refine(int levels);
    // Halves the piece (once) and refines both halves with one level less; nothing at level 0 or
    // when the ends lie within 2/256 pixel.
    void split(int levels);
    // Takes every point of the list inside the control box, in list order.
    void gather_points(const ptrvector<c_cv_point>& list);
    // The points of an unsplit piece, or the sum over its halves; cached in `covered`.
    int covered_count();

    int32_t p0[2], c1[2], c2[2], p3[2];
    ptrvector<c_cv_point> points;  // not owned
    c_cv_bezier* left = nullptr;   // owned
    c_cv_bezier* right = nullptr;  // owned
    int32_t covered = 0;
    int32_t a, b;
};

class c_conv_vec {
public:
    c_conv_vec() = default;
    ~c_conv_vec();
    c_conv_vec(const c_conv_vec&) = delete;
    c_conv_vec& operator=(const c_conv_vec&) = delete;

    // Stores the point in 24.8 fixed point; one equal to the last stored is dropped.
    void add_point(double x, double y, double pressure);
    // Fills `beziers` from the points; nothing with fewer than 2 points.
    void fit();
    void clear();

    // The best piece over the current range (handle percentages from k = start down by 5), or
    // null when the range holds fewer than 3 points. The caller owns it.
    c_cv_bezier* fit_span(int start);
    // Builds the candidate (a, b), refines it and keeps it in `best` when it covers strictly more.
    void try_candidate(const c_cv_point& first, const c_cv_point& last, double chord, int a, int b, int levels,
                       c_cv_bezier*& best);
    // The points of [first_index, end_index) inside the control box of the candidate (a, b).
    int count_in_box(int first_index, int end_index, const c_cv_point& first, const c_cv_point& last, double chord,
                     int a, int b) const;

    ptrvector<c_cv_point> points;     // owned
    ptrvector<c_cv_bezier> beziers;   // owned
    int32_t range_start = 0;
    int32_t range_end = 0;
};

}  // namespace paint
