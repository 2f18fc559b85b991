#pragma once
// The running colour's changes before a dab that do not need the engine: the eight-stage smudge
// of mix modes 3 and 4, and the colour jitter. Colours are B, G, R, each a byte x 256.
#include <cstdint>

#include "paint/bitmap/be_bitmap.h"

namespace paint {

// The smudge cascade: stage 7 takes the pen colour, stage 0 the canvas colour. All stages start
// at 0 and are kept from stroke to stroke.
struct smudge_stages {
    uint16_t stage[8][3] = {};
};

// One pick-up of mix modes 3 and 4: the pen colour seeps down the cascade by t (the supplement,
// 0 to 256), the running colour becomes stage 0, then the canvas cell seeps up by
// m x cell alpha >> 16 (m the brush's mix amount, 0 to 256).
void smudge_pick_up(smudge_stages& smudge, const uint16_t pen[3], const be_cell& cell, int64_t m, int64_t t,
                    uint16_t running[3]);

// The colour jitter: hue (n53), saturation (n54) and value (n55) each moved at random by up to
// half its amount either way, drawing the random values (0 to 32767) in that order from
// next_random; nothing changes and nothing is drawn unless one amount is at least 1.
void jitter_colour(uint16_t running[3], int32_t n53, int32_t n54, int32_t n55, int (*next_random)());

}  // namespace paint
