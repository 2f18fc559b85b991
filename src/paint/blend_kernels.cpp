#include "paint/blend_kernels.h"

#include "paint/blend_arith.h"

namespace paint {

// One pixel of the normal rule. A transparent top keeps the backdrop pixel, alpha included;
// the division guard only matters for that case, whose result is then discarded.
static inline void normal_pixel(uint8_t* o, const uint8_t* b, const uint8_t* t) {
    const int s = t[3];
    const int d = b[3];
    const int u = 255 * (s + d) - s * d;
    const int f = d * (255 - s);
    const int uu = u + (s == 0);
    const int keep = mask_if(s == 0);
    const int c0 = div_trunc_small(b[0] * f + s * t[0] * 255, uu);
    const int c1 = div_trunc_small(b[1] * f + s * t[1] * 255, uu);
    const int c2 = div_trunc_small(b[2] * f + s * t[2] * 255, uu);
    o[0] = static_cast<uint8_t>(select_mask(keep, b[0], c0));
    o[1] = static_cast<uint8_t>(select_mask(keep, b[1], c1));
    o[2] = static_cast<uint8_t>(select_mask(keep, b[2], c2));
    o[3] = static_cast<uint8_t>(select_mask(keep, d, div255(u)));
}

void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count) {
    // Each pixel is read whole before it is written, so output == backdrop is safe.
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) normal_pixel(output + 4 * i, backdrop + 4 * i, top + 4 * i);
}

namespace blend_reference {

void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count) {
    for (int i = 0; i < count; ++i, output += 4, backdrop += 4, top += 4) {
        const int s = top[3];
        const int d = backdrop[3];
        if (s == 0) {
            for (int c = 0; c < 4; ++c) output[c] = backdrop[c];
            continue;
        }
        const int u = 255 * (s + d) - s * d;
        const int f = d * (255 - s);
        for (int c = 0; c < 3; ++c)
            output[c] = static_cast<uint8_t>((backdrop[c] * f + s * top[c] * 255) / u);
        output[3] = static_cast<uint8_t>((u * 257 + 255) >> 16);
    }
}

}  // namespace blend_reference
}  // namespace paint
