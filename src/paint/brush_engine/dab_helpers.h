#pragma once
// Small helpers of the dab pipeline: pressure bounds, pressure-scaled sizes, the texture's colour
// ramp entry (the mirror of a point for symmetric handles is the plane geometry's).
#include <cstdint>

#include "paint/base/geometry.h"

namespace paint {

// A pressure as an index of the 4097-entry pressure tables: 0 to 4096 (NaN reads as 0).
int pressure_index(double pressure);

// The size for a pressure-table value v (0 to 4096, clamped): between min_percent of size and
// size; below half a pixel it is 0.5 unless allow_tiny is set.
double brush_size_for_pressure(double size, double v, double min_percent, bool allow_tiny);

// The colour-ramp entry that texture byte t selects at texture strength n6 (0 to 256, clamped):
// 255 - ((255 - t) n6 >> 8), always within the 256 filled entries.
int texture_ramp_entry(int t, int n6);

// The program's random values, 0 .. 32767, from the platform's generator (whose state a replayed
// stroke restarts): the particles, the line types and the colour jitter scale them by 32767.
int c_rand();

}  // namespace paint
