#pragma once
// The resampling of the free transform: one row of result pixels taken from a bordered BGRA
// source (layer pixel (x, y) at (x + 1, y + 1); the border and everything beyond the picture
// transparent), walking the source in 16.16 fixed point held in 64 bits. `paint::transform_reference`
// holds the plain twins, which give the same bytes.
#include <cstdint>

namespace paint {

// The bordered source: its pixels as BGRA words, the words per row, and the picture's size.
struct transform_source {
    const uint32_t* pixels;
    int64_t stride;
    int64_t width, height;
};

// A walk through the source: the sample position of the row's first pixel and the step per
// pixel, 16.16.
struct transform_walk {
    int64_t u, v, du, dv;
};

// Nearest: the source pixel under the sample position, all four channels; 0 outside the picture.
void transform_row_nearest(uint32_t* out, int count, const transform_source& src, transform_walk walk);
// Bilinear between the source pixel centres (the sample position less half a pixel) with
// weights (256 - f) and f that add up to 65536, so that an unmoved layer comes back exactly;
// 0 where none of the four neighbours lies in the picture.
void transform_row_bilinear(uint32_t* out, int count, const transform_source& src, transform_walk walk);

// A double in 16.16 fixed point, truncated, held within +-2^46 (NaN gives -2^46): positions that
// far lie outside any picture, and 64-bit sums of such steps over a tile cannot overflow.
int64_t transform_fixed(double value);

namespace transform_reference {
void transform_row_nearest(uint32_t* out, int count, const transform_source& src, transform_walk walk);
void transform_row_bilinear(uint32_t* out, int count, const transform_source& src, transform_walk walk);
}  // namespace transform_reference

}  // namespace paint
