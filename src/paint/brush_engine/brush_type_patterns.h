#pragma once
// The patterns into which the brush type families turn one dab of the walk: lines and rings of
// dabs, the parallel copies of a recorded stroke, the least painted point under a dab, the
// fixed rays of the chain type. Pure functions (the sheet reads bring blocks into the working
// sheet, changing no pixels); the types keep the state between dabs.
#include <cstdint>
#include <vector>

#include "paint/base/geometry.h"
#include "paint/brush_engine/sheet_cells.h"

namespace paint {

// A dab of a pattern: its centre, radius and opacity.
struct pattern_dab {
    double x = 0, y = 0, radius = 0, opacity = 0;
};

// The line type: 13 dabs across the direction of motion from last to (x, y), 0.4 radius apart,
// then the same 13 back (each position twice). None when the pen has not moved.
std::vector<pos2d> cross_line_positions(pos2d last, pos2d p, double radius);

// The ring type: 13 dabs at 30 degree steps on the circle of radius size around p, starting in
// the direction of last (the first and the last on the same point).
std::vector<pos2d> ring_positions(pos2d last, pos2d p, double size);

// The copies type: at a stroke's end, the whole recorded stroke again at 0.7, 1.4 and 2.1 times
// size on both sides of its chord, side by side from -3 to 3. None when the stroke ends on its
// first dab.
std::vector<pattern_dab> parallel_copies(const std::vector<pattern_dab>& recorded, double size);

// The least painted searched point within radius of (x, y) (alpha plus squared distance, on a
// grid of radius / 10 but at least 1), among cells inside the sheet; (x, y) itself when none.
pos2d least_painted_point(const sheet_cells& sheet, double x, double y, double radius);

// The chain type's 55 nodes laid out from (x, y): chain i (0 to 4), node k (0 to 10) at
// (x + 10 i k, y + 10 k), chain by chain.
std::vector<pos2d> chain_layout(double x, double y);

}  // namespace paint
