#include "paint/seams/color_services.h"

#include <algorithm>

namespace paint {

namespace {

uint16_t g_ramp[kColorRampSize][3] = {};
uint8_t g_layer_mask_grey = 255;

}  // namespace

Hsv rgb_to_hsv(Rgb rgb) {
    const int r = rgb.r, g = rgb.g, b = rgb.b;
    const int max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    Hsv hsv;
    hsv.value = static_cast<uint8_t>(max);
    if (d == 0) return hsv;
    hsv.saturation = static_cast<uint8_t>(d * 255 / max);
    int hue;
    if (g == max) hue = (b - r) * 60 / d + 120;
    else if (b == max) hue = (r - g) * 60 / d + 240;
    else hue = (g - b) * 60 / d + (g < b ? 360 : 0);
    hsv.hue = hue == 360 ? 0 : hue;
    return hsv;
}

Rgb hsv_to_rgb(Hsv hsv) {
    const int v = hsv.value, s = hsv.saturation;
    if (s == 0) return Rgb{hsv.value, hsv.value, hsv.value};
    const int f = 6 * hsv.hue % 360, sector = hsv.hue / 60;
    const int p = (255 - s) * v / 255;
    const int q = (65280 - s * f * 256 / 360) * v / 65280;
    const int t = (65280 - (360 - f) * s * 256 / 360) * v / 65280;
    const int table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const int* c = table[std::min(std::max(sector, 0), 5)];
    return Rgb{static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])};
}

const color_ramp_entry* color_ramp() { return g_ramp; }

void set_color_ramp(Rgb back, Rgb select) {
    const int a[3] = {select.r << 8, select.g << 8, select.b << 8};
    const int b[3] = {back.r << 8, back.g << 8, back.b << 8};
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) g_ramp[i][c] = static_cast<uint16_t>(((256 - i) * b[c] + i * a[c]) / 256);
}

uint8_t get_layer_mask_color() { return g_layer_mask_grey; }
void set_layer_mask_color(uint8_t grey) { g_layer_mask_grey = grey; }

}  // namespace paint
