/*
 * Answers from the installed source when there is one and from file-level values otherwise. The
 * two stores are not synchronised: a grey set through a source leaves the plain grey as it was.
 */
#include "paint/seams/color_services.h"

namespace paint {

namespace {

const color_source* g_source = nullptr;
uint16_t g_ramp[kColorRampSize][3] = {};
uint8_t g_layer_mask_grey = 255;

}  // namespace

void install_color_source(const color_source* source) { g_source = source; }
const color_source* installed_color_source() { return g_source; }

const color_ramp_entry* color_ramp() { return g_source ? g_source->ramp() : g_ramp; }

// With back 0 and select 255 in a channel, entry 0 is 0, entry 128 is 128 * 65280 / 256 = 32640
// and entry 255 is 65025, just short of the full 65280.
void set_color_ramp(Rgb back, Rgb select) {
    const int a[3] = {select.r << 8, select.g << 8, select.b << 8};
    const int b[3] = {back.r << 8, back.g << 8, back.b << 8};
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) g_ramp[i][c] = static_cast<uint16_t>(((256 - i) * b[c] + i * a[c]) / 256);
}

uint8_t get_layer_mask_color() { return g_source ? g_source->mask_grey() : g_layer_mask_grey; }

void set_layer_mask_color(uint8_t grey) {
    if (g_source) g_source->set_mask_grey(grey);
    else g_layer_mask_grey = grey;
}

}  // namespace paint
