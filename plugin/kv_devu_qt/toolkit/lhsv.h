#pragma once
// The colour the HSV control edits and the integer conversion it computes every pixel with (the
// program's own routine, compiled into the library, which links no program code).
#include <cstdint>

namespace kvdevu {

struct LHsv {
    int h = 0;  // 0 to 359
    uint8_t s = 0;
    uint8_t v = 0;
};

struct LRgb8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// 60-degree sectors of 256 steps, every "/ 256" truncating; saturation 0 gives grey of the
// value. Takes hues from 0 to 359.
LRgb8 hsv_to_rgb_approx(const LHsv& in);

}  // namespace kvdevu
