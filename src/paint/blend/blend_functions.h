#pragma once
// The per-channel blend functions B(s, b) of the layer blend modes, s the layer value and b the
// backdrop value (0-255), written without branches so that the kernels around them vectorise:
// every alternative is computed and the result picked by a comparison (a mask where a division
// is involved, so that no branch is left around it). Divisions go through a float (div_trunc)
// with their divisors kept non-zero on the side that is not taken.
// Each mode is a struct with a static apply(); colour, which needs all three channels at once,
// has its own pixel function in blend_color.h.
#include "paint/blend/blend_arith.h"

namespace paint::blend_fn {
namespace {  // internal linkage, as in blend_arith.h

struct normal {
    static int apply(int s, int) { return s; }
};
struct multiply {
    static int apply(int s, int b) { return div255(s * b); }
};
struct screen {
    static int apply(int s, int b) { return 255 - div255((255 - s) * (255 - b)); }
};

// Overlay and hard light share their two halves and differ in which value picks the half.
inline int overlay_low(int s, int b) { return (2 * s * b * 257 + 255) >> 16; }
inline int overlay_high(int s, int b) { return 255 - ((2 * (255 - b) * (255 - s) * 257 + 255) >> 16); }

struct overlay {
    static int apply(int s, int b) { return b < 128 ? overlay_low(s, b) : overlay_high(s, b); }
};
struct hard_light {
    static int apply(int s, int b) { return s < 128 ? overlay_low(s, b) : overlay_high(s, b); }
};
struct linear_light {
    static int apply(int s, int b) { return imin(imax(b + 2 * s - 255, 0), 255); }
};
struct vivid_light {
    static int apply(int s, int b) {
        const int dodge = div_trunc(b * 255, imax(510 - 2 * s, 1));
        const int burn = div_trunc((b + 2 * s - 255) * 255, imax(2 * s, 1));
        const int high = select_mask(mask_if(b < 510 - 2 * s), dodge, 255);
        const int low = select_mask(mask_if(b > 255 - 2 * s), burn, 0);
        return select_mask(mask_if(s >= 128), high, low);
    }
};
struct pin_light {
    static int apply(int s, int b) { return s >= 128 ? imax(b, 2 * s - 255) : imin(b, 2 * s); }
};
struct color_dodge {
    static int apply(int s, int b) { return imin(255, div_trunc(b * 256, 256 - s)); }
};
struct color_burn {
    static int apply(int s, int b) {
        const int burn = 255 - div_trunc((255 - b) * 255, imax(s, 1));
        return select_mask(mask_if(s + b <= 254), 0, select_mask(mask_if(s == 0), 255, burn));
    }
};
struct linear_dodge {
    static int apply(int s, int b) { return imin(s + b, 255); }
};
struct linear_burn {
    static int apply(int s, int b) { return s + b < 255 ? 0 : s + b - 255; }
};
struct subtract {
    static int apply(int s, int b) { return imax(b - s, 0); }
};
struct darken {
    static int apply(int s, int b) { return imin(s, b); }
};
struct lighten {
    static int apply(int s, int b) { return imax(s, b); }
};
struct difference {
    static int apply(int s, int b) { return b > s ? b - s : s - b; }
};
struct exclusion {
    static int apply(int s, int b) { return div255((255 - s) * b + (255 - b) * s); }
};

}  // namespace
}  // namespace paint::blend_fn

namespace paint {

// Colour mode: the layer's hue and saturation with the backdrop's luminosity, in double precision
// on the scale 0-1. s and b are BGRA pixels; out receives blue, green, red bytes. Scalar: the
// clipping steps divide by values that are zero on the side not taken.
void blend_color_pixel(const uint8_t* s, const uint8_t* b, int out[3]);

}  // namespace paint
