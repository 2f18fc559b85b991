#pragma once
// What the painting engine reads and sets of the two painting colours: the 257-entry ramp from
// the back to the select colour, the grey used when painting layer masks, and the integer HSV
// conversions (the select and back colours are in stroke_options.h, the transparent mode in
// paint_modes.h). The colour manager (paint/color) installs itself as their source while it
// exists; without one (the engine alone, as its tests run it) they are plain values.
#include <cstdint>

#include "paint/base/hsv.h"

namespace paint {

constexpr int kColorRampSize = 257;
// Entry i holds R, G, B (each a byte x 256) of ((256 - i) back + i select) / 256; the last
// entry stays zero.
using color_ramp_entry = uint16_t[3];

// The colour manager's answers and stores.
struct color_source {
    Rgb (*select_rgb)();
    Rgb (*back_rgb)();
    const color_ramp_entry* (*ramp)();
    uint8_t (*mask_grey)();
    bool (*transparent)();
    void (*set_select_rgb)(Rgb rgb);
    void (*set_back_rgb)(Rgb rgb);
    void (*set_transparent)(bool on);
    void (*set_mask_grey)(uint8_t grey);
};
// Null goes back to the plain values.
void install_color_source(const color_source* source);
const color_source* installed_color_source();

const color_ramp_entry* color_ramp();
// Rebuilds the plain ramp from the two colours (no effect on an installed source's ramp).
void set_color_ramp(Rgb back, Rgb select);

// The grey 0 to 255 with which layer masks are painted (255 without a colour manager).
uint8_t get_layer_mask_color();
// Through the colour manager: the grey is stored and the transparent mode ends.
void set_layer_mask_color(uint8_t grey);

}  // namespace paint
