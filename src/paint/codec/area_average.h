#pragma once
// Shrinking a 24-bit DIB (blue, green, red; rows padded to their stride) by area averaging, both
// sides strictly smaller. Source pixel x covers [x, x + 1) and output pixel u covers
// [u · w / nw, (u + 1) · w / nw); a source pixel split by an output boundary gives the far side
// floor(1000 · its share) thousandths and the near side the rest, and so for rows; a pixel's
// weight is the product of its two shares. Each output channel is the weighted sum divided by
// the sum of the weights, truncated, so a uniform area gives its colour exactly. The walk steps
// in exact integer arithmetic and sums in 64 bits: sides up to 30000 and any scale are safe.
#include <cstdint>

namespace paint {

void area_average_24(const uint8_t* src, int32_t width, int32_t height, uint32_t src_stride, uint8_t* dst,
                     int32_t new_width, int32_t new_height, uint32_t dst_stride);

// The same result computed plainly, one output pixel at a time from its own source rectangle.
void area_average_24_reference(const uint8_t* src, int32_t width, int32_t height, uint32_t src_stride, uint8_t* dst,
                               int32_t new_width, int32_t new_height, uint32_t dst_stride);

}  // namespace paint
