#include "paint/blend/blend_functions.h"

namespace paint {

// (int)(v * 255) reduced to its low 8 bits. The clipping above keeps v near 0-1; should a
// degenerate clip ever give a value outside the int range (NaN), the byte is 0, not undefined.
static int channel_byte(double v) {
    const double t = v * 255;
    if (!(t > -2147483648.0 && t < 2147483648.0)) return 0;
    return static_cast<int>(t) & 0xff;
}

static double luminosity(const double c[3]) { return 0.299 * c[2] + 0.587 * c[1] + 0.114 * c[0]; }

void blend_color_pixel(const uint8_t* s, const uint8_t* b, int out[3]) {
    double src[3], back[3], c[3];
    for (int i = 0; i < 3; ++i) {
        src[i] = s[i] / 255.0;
        back[i] = b[i] / 255.0;
    }
    const double d = luminosity(back) - luminosity(src);
    for (int i = 0; i < 3; ++i) c[i] = src[i] + d;
    // Clip into 0-1 keeping the luminosity; l, n and x are all taken before either step.
    const double l = luminosity(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    if (n < 0)
        for (double& v : c) v = l + (v - l) * l / (l - n);
    if (x > 1 && x - l > 2.220446049250313e-16)
        for (double& v : c) v = l + (v - l) * (1 - l) / (x - l);
    for (int i = 0; i < 3; ++i) out[i] = channel_byte(c[i]);
}

}  // namespace paint
