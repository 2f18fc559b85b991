#pragma once
// Anti-aliasing of a hard fill (255 inside, 0 outside): the result grows by the ring of the
// fill's 4-neighbours, and each ring pixel takes a partial coverage from linear ramps along the
// ring, so that each stair step fades from the fill to the outside.
#include "paint/bitmap/bitmap.h"

namespace paint {

// Over the rectangle x0, y0 (inclusive) to x1, y1 (exclusive), clipped to the bitmaps: R is 255
// where F or one of its 4-neighbours inside the rectangle is set, else 0.
void dilate_cross(c_bitmap<unsigned char>& r, const c_bitmap<unsigned char>& f, int x0, int y0, int x1, int y1);
// dilate_cross, then the ramps over every ring pixel. Only pixels of R inside the rectangle are
// read or written; F and R count as 0 outside it, so whatever the bitmaps hold there never
// matters. "error" for bitmaps of different sizes.
void antialias_edges(c_bitmap<unsigned char>& r, const c_bitmap<unsigned char>& f, int x0, int y0, int x1, int y1);
// The ramp over the n pixels at first, first + step, ...: a tent when both end values are 0 or
// both 255, else linear from a to b; it only lowers pixels.
void antialias_ramp(unsigned char* first, int n, int a, int b, int64_t step);

}  // namespace paint
