#pragma once
// Stroke opacity: a stroke painted at full strength into an empty tile is laid over the tile's
// content from before the stroke with the brush's stroke opacity.
#include <cstdint>

namespace paint {

// How the brush's dab kernel mixes colour: plain, multiply or screen.
enum class StrokeMix { normal, multiply, screen };

// screen(a, b) on 8-bit values.
inline int32_t screen_8(int32_t a, int32_t b)
{
    return 255 - (((65535 - a * 257) * (255 - b) + 255) >> 16);
}

// Mixes `count` BGRA pixels of the stroke (`stroke`, rewritten in place) with the content
// before the stroke (`before`, null when that tile had no pixels) at opacity `v` (0-256, 256
// full). With `protect_alpha` every alpha ends as the content's before the stroke (0 without
// content).
void apply_stroke_opacity(uint8_t* stroke, const uint8_t* before, int64_t count, int32_t v,
                          StrokeMix mix, bool protect_alpha);

}  // namespace paint
