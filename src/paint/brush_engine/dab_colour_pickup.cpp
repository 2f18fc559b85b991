// The smudge cascade and the colour jitter of the running colour.
#include "paint/brush_engine/dab_colour_pickup.h"

#include <algorithm>
#include <cmath>

#include "paint/seams/color_services.h"

namespace paint {

namespace {

// Weight w of 256 goes to a and the rest to b: w = 64, a = 65280, b = 0 gives 16320. The 64-bit
// products cannot overflow for 16-bit colours.
uint16_t blend(int64_t w, int64_t a, int64_t b) {
    return static_cast<uint16_t>(std::min<int64_t>(65535, std::max<int64_t>(0, (w * a + (256 - w) * b) / 256)));
}

// Random 0 gives v - amount / 2 and 32767 gives v + amount / 2, so v = 100 with amount 40 spans 80
// to 120.
int jittered(int v, int32_t amount, int random) {
    return static_cast<int>(std::trunc(v + random / 32767.0 * amount - amount / 2.0));
}

}  // namespace

void smudge_pick_up(smudge_stages& smudge, const uint16_t pen[3], const be_cell& cell, int64_t m, int64_t t,
                    uint16_t running[3]) {
    t = std::min<int64_t>(std::max<int64_t>(t, 0), 256);
    m = std::min<int64_t>(std::max<int64_t>(m, 0), 256);
    const uint16_t canvas[3] = {cell.b, cell.g, cell.r};
    auto& s = smudge.stage;
    for (int c = 0; c < 3; ++c) {
        // Each stage reads the one above after its update, so t = 256 carries the pen colour to
        // stage 0 in one call. The running colour is taken before the canvas seeps in, which
        // therefore shows only from the next pick-up on.
        s[7][c] = blend(t, pen[c], s[7][c]);
        for (int k = 6; k >= 0; --k) s[k][c] = blend(t, s[k + 1][c], s[k][c]);
        running[c] = s[0][c];
    }
    // Full mix on opaque paint gives 256 * 65535 >> 16 = 255, so a trace of the old stage remains.
    const int64_t w = m * cell.alpha >> 16;
    for (int c = 0; c < 3; ++c) {
        s[0][c] = blend(w, canvas[c], s[0][c]);
        for (int k = 1; k < 8; ++k) s[k][c] = blend(w, s[k - 1][c], s[k][c]);
    }
}

void jitter_colour(uint16_t running[3], int32_t n53, int32_t n54, int32_t n55, int (*next_random)()) {
    if (n53 < 1 && n54 < 1 && n55 < 1) return;
    Hsv hsv = rgb_to_hsv(Rgb{static_cast<uint8_t>(running[2] >> 8), static_cast<uint8_t>(running[1] >> 8),
                             static_cast<uint8_t>(running[0] >> 8)});
    // All three values are drawn even if one amount is set, keeping the random sequence in step.
    const int rh = next_random(), rs = next_random(), rv = next_random();
    int hue = jittered(hsv.hue, n53, rh);
    if (hue < 0) hue += 360;
    if (hue > 359) hue -= 360;
    hsv.hue = ((hue % 360) + 360) % 360;  // amounts beyond a full turn wrap too
    hsv.saturation = static_cast<uint8_t>(std::min(255, std::max(0, jittered(hsv.saturation, n54, rs))));
    hsv.value = static_cast<uint8_t>(std::min(255, std::max(0, jittered(hsv.value, n55, rv))));
    const Rgb rgb = hsv_to_rgb(hsv);
    running[0] = static_cast<uint16_t>(rgb.b * 256);
    running[1] = static_cast<uint16_t>(rgb.g * 256);
    running[2] = static_cast<uint16_t>(rgb.r * 256);
}

}  // namespace paint
