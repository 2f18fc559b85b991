#pragma once
// Automatic bezier handles: a node with the smooth flag takes the handles of the segment that
// ends at it from its neighbours, so that the curve passes smoothly through every node. The
// curve tools, the curve ruler and the node insertion of vector objects use them.
#include "paint/base/geometry.h"

namespace paint {

class SubPath;

// The handle length as a fraction of the shorter neighbouring edge.
constexpr double kSmoothHandleFactor = 0.3889;

// Handles of the segment p0-p1 from its neighbours prev (before p0) and next (after p1): each
// lies along the bisecting direction of the edges at its node, 0.3889 x the shorter of those
// edges long, shortened in proportion below a right-angle corner (a reversal keeps the full
// length). Writes p0's out-handle and p1's in-handle; coinciding points give zero directions.
void calc_smooth_handles(pos2d prev, pos2d p0, pos2d p1, pos2d next, pos2d& out0, pos2d& in1);

// Whether segment i (nodes i and i + 1) takes automatic handles: both nodes exist and node
// i + 1 is smooth.
bool segment_takes_smooth_handles(const SubPath* sub_path, int i);

// The automatic handles of segment i, with `next` standing for the node after i + 1 when there
// is none; before the first segment the mirror of the next point across the segment's bisector
// stands for the node before. Nothing unless the segment takes automatic handles.
void recompute_segment_handles_to(SubPath* sub_path, int i, pos2d next);

}  // namespace paint
