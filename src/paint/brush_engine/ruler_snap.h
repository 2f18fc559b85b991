#pragma once
// Snapping pen samples to the picture's ruler: the foot of the perpendicular on a straight ruler
// line, and the nearest point of a curve ruler's bezier segments.
#include "paint/base/geometry.h"
#include "paint/fill/bezier_geometry.h"

namespace paint {

class SubPath;

// Moves the point to the foot of its perpendicular on the line through p0 and p1 (a vertical or
// horizontal line only sets x or y). False, and the point untouched, when the result is not
// finite (a ruler of damaged or coinciding points).
bool snap_to_straight_ruler(pos2d p0, pos2d p1, double& x, double& y);

// Moves the point to the nearest point found on the sub-path's segments (anchor, out-handle, next
// in-handle, next anchor). False, and the point untouched, without a segment, for a target that
// is not finite, or when no point lies within 1e5 pixels. Segments with a coordinate that is not
// finite are skipped.
bool snap_to_curve_ruler(const SubPath* ruler, double& x, double& y);

// Searches the cubic for a point nearer to the target than `best` (a squared distance), halving
// it until a piece's ends lie within 0.05 pixels of each other in x and y; a piece's start is its
// candidate. Halves that hold no point nearer than `best` are passed over. The halving stops at
// kMaxBezierDepth whatever the piece's size, so damaged or huge coordinates end quickly.
void nearest_point_on_bezier(const bezier_cubic& c, pos2d target, double& best, pos2d& result);

}  // namespace paint
