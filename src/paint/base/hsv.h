#pragma once
// Colours as bytes and the integer HSV conversions that the colour manager, the brush engine and
// the toolkit's pickers share. All divisions truncate.
#include <cstdint>

namespace paint {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
struct Hsv {
    int hue = 0;          // 0 to 359
    uint8_t saturation = 0;
    uint8_t value = 0;
};

Hsv rgb_to_hsv(Rgb rgb);
// Divides by 255; takes a hue below 360.
Rgb hsv_to_rgb(Hsv hsv);
// The faster form: 60-degree sectors (hue / 60) with the fraction ((hue x 1092 + 128) / 256) mod
// 256, products divided by 256; saturation 0 gives grey of the value.
Rgb hsv_to_rgb_approx(Hsv hsv);

}  // namespace paint
