#pragma once
// Geometry of bezier paths for the tools that edit, hit and flatten them: the flatness test of a
// cubic piece, halving, the nearest segment and anchor of a sub-path, and the segment hook the
// tools call around an edit.
#include <cstdint>

#include "paint/base/geometry.h"

namespace paint {

class Pic;
class SubPath;

struct bezier_cubic {
    pos2d p0, c1, c2, p3;
};

// A piece is flat when every control point lies within the tolerance of its start, in x and in y
// (strictly). A loop that comes back to its start with far handles is not flat.
bool bezier_piece_is_flat(const bezier_cubic& c, double tolerance);
// True when all eight coordinates are finite.
bool bezier_is_finite(const bezier_cubic& c);
// Splits at t = 1/2 by de Casteljau.
void bezier_halve(const bezier_cubic& c, bezier_cubic& left, bezier_cubic& right);

// Distance from the point to the cubic, measured at the ends of its pieces 2 pixels wide and
// tall; infinity for a cubic with a coordinate that is not finite.
double bezier_distance(const bezier_cubic& c, pos2d point);

// The segment (items i and i + 1) nearest to the point, ties to the lower index; -1 for a null
// sub-path or one of fewer than two items.
int nearest_segment(const SubPath* sub_path, pos2d point);
// The item whose anchor is nearest, ties to the lower index; -1 for a null or empty sub-path.
int nearest_anchor(const SubPath* sub_path, pos2d point);

// Passes items i and i + 1 with the code and flag to the picture's listeners; nothing unless
// both items exist.
void notify_segment(Pic* pic, SubPath* sub_path, int i, int code, bool flag);

}  // namespace paint
