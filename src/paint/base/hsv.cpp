/*
 * Converts between bytes and HSV in integers. Both ways back to RGB compute the lowest channel p,
 * the falling q and the rising t, then let pick_sector arrange them by hue / 60.
 */
#include "paint/base/hsv.h"

#include <algorithm>

namespace paint {

namespace {

Rgb pick_sector(int sector, int v, int p, int q, int t) {
    const int table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const int* c = table[std::min(std::max(sector, 0), 5)];
    return Rgb{static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])};
}

}  // namespace

Hsv rgb_to_hsv(Rgb rgb) {
    const int r = rgb.r, g = rgb.g, b = rgb.b;
    const int max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    Hsv hsv;
    hsv.value = static_cast<uint8_t>(max);
    // Greys leave here with hue and saturation 0; past this point neither d nor max can be 0.
    if (d == 0) return hsv;
    hsv.saturation = static_cast<uint8_t>(d * 255 / max);
    int hue;
    if (g == max) hue = (b - r) * 60 / d + 120;
    else if (b == max) hue = (r - g) * 60 / d + 240;
    else hue = (g - b) * 60 / d + (g < b ? 360 : 0);
    // (255, 0, 1) reaches 360: -60 / 255 truncates to 0 before 360 is added.
    hsv.hue = hue == 360 ? 0 : hue;
    return hsv;
}

Rgb hsv_to_rgb(Hsv hsv) {
    const int v = hsv.value, s = hsv.saturation;
    if (s == 0) return Rgb{hsv.value, hsv.value, hsv.value};
    const int f = 6 * hsv.hue % 360;
    const int p = (255 - s) * v / 255;
    // 65280 is 255 x 256. Hue 30 with s and v 255 has f 180, so q and t are 32640 x 255 / 65280 =
    // 127, giving (255, 127, 0).
    const int q = (65280 - s * f * 256 / 360) * v / 65280;
    const int t = (65280 - (360 - f) * s * 256 / 360) * v / 65280;
    return pick_sector(hsv.hue / 60, v, p, q, t);
}

Rgb hsv_to_rgb_approx(Hsv hsv) {
    const int v = hsv.value, s = hsv.saturation;
    if (s == 0) return Rgb{hsv.value, hsv.value, hsv.value};
    // The 128 makes hue 60 reach 65648 / 256 = 256, which wraps to 0 as the next sector starts;
    // without it the result would be 255.
    const int f = ((hsv.hue * 1092 + 128) / 256) % 256;  // 256 steps per 60 degrees
    const int p = (255 - s) * v / 256;
    const int q = (255 - ((s * f) >> 8)) * v / 256;
    const int t = (255 - (255 - f) * s / 256) * v / 256;
    return pick_sector(hsv.hue / 60, v, p, q, t);
}

}  // namespace paint
