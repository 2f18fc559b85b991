/*
 * Converts a hue, saturation and value to RGB bytes with integer arithmetic alone, choosing the
 * channel order by the hue's 60-degree sector.
 */
#include "kv_devu_qt/toolkit/lhsv.h"

namespace kvdevu {

LRgb8 hsv_to_rgb_approx(const LHsv& in) {
    const int v = in.v, s = in.s;
    if (s == 0) return {in.v, in.v, in.v};
    // 1092/256 is close to 256/60, so hue 30 gives 128 and hue 60 gives 256, masked to 0. Hue 30
    // at full s and v yields (255, 128, 0).
    const int f = ((in.h * 1092 + 128) / 256) & 255;  // the place inside the hue's sector
    const int p = v * (255 - s) / 256;
    const int q = v * (255 - s * f / 256) / 256;
    const int t = v * (255 - (255 - f) * s / 256) / 256;
    auto rgb = [](int r, int g, int b) { return LRgb8{uint8_t(r), uint8_t(g), uint8_t(b)}; };
    switch (in.h / 60) {
    case 0: return rgb(v, t, p);
    case 1: return rgb(q, v, p);
    case 2: return rgb(p, v, t);
    case 3: return rgb(p, q, v);
    case 4: return rgb(t, p, v);
    default: return rgb(v, p, q);
    }
}

}  // namespace kvdevu
