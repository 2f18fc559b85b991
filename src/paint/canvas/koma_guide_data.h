#pragma once
// The manga-panel ("koma") guides of one canvas view: straight guide lines laid over the view to
// plan a page's panels, and the meeting point of every pair of them, to which the line and shape
// tools snap the points they place. They belong to the view's tool controller, not to the
// picture, and are not undoable. GUI thread only.
#include "paint/base/geometry.h"
#include "paint/base/ptrvector.h"

namespace paint {

class c_ctools;

// A point in picture coordinates.
using Pos2d = ::pos2d;

// One guide: the segment's two end points in picture coordinates.
struct ck_line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class c_koma_guide_data {
public:
    explicit c_koma_guide_data(c_ctools* owner_);
    ~c_koma_guide_data();
    c_koma_guide_data(const c_koma_guide_data&) = delete;
    c_koma_guide_data& operator=(const c_koma_guide_data&) = delete;

    void add_intersection(double x, double y);
    // Appends the line and recomputes the intersections.
    void add_line(double x1, double y1, double x2, double y2);
    // The intersections of every pair of lines (i < j, in that order) through their infinite
    // lines, wherever they lie. Two vertical, two horizontal or two parallel lines meet nowhere.
    void recompute();
    // Deletes every line and intersection.
    void clear();

    c_ctools* owner;
    ptrvector<ck_line> lines;          // owned
    ptrvector<Pos2d> intersections;    // owned
};

}  // namespace paint
