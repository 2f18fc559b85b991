#pragma once
// What the brush engine needs of the colour manager: the grey used when painting layer masks,
// the 257-entry colour ramp from the back to the select colour, and the integer HSV
// conversions. Plain forms for now: the colour manager takes them over when it exists.
#include <cstdint>

#include "paint/base/hsv.h"

namespace paint {

constexpr int kColorRampSize = 257;
// Entry i holds R, G, B (each a byte x 256) of ((256 - i) back + i select) / 256; the last
// entry stays zero.
using color_ramp_entry = uint16_t[3];
const color_ramp_entry* color_ramp();
// Rebuilds the ramp from the two colours (the colour manager's step after a colour change).
void set_color_ramp(Rgb back, Rgb select);

// The grey 0 to 255 with which layer masks are painted (255 until the colour manager sets it).
uint8_t get_layer_mask_color();
void set_layer_mask_color(uint8_t grey);

}  // namespace paint
