// Plain versions of the blend kernels: one pixel at a time, branches and integer division,
// straight from the formulas. The optimised kernels must agree with them bit for bit.
#include "paint/blend/blend_kernels.h"

#include "paint/blend/blend_functions.h"

#include <cstdlib>

namespace paint::blend_reference {

namespace {

// Equals x / 255 truncated for x from 0 to 65025: 254 gives 0, 255 gives 1 and 65025 gives 255.
// Callers keep x within that range.
int r255(int x) { return (x * 257 + 255) >> 16; }

// The caller picks the half by whichever input is below 128, which keeps the doubled product
// within r255's range. With s = 200, b = 100 the low half gives 40000 / 255 = 156; with s = 100, b
// = 200 the high half gives 255 - 17050 / 255 = 189.
int overlay_half(int s, int b, bool low) {
    if (low) return (2 * s * b * 257 + 255) >> 16;
    return 255 - ((2 * (255 - b) * (255 - s) * 257 + 255) >> 16);
}

int vivid_light_of(int s, int b) {
    // The comparison caps the result and also guards the division: at s = 255 the divisor is 0,
    // but b < 0 is false and 255 is returned. With s = 192, b = 63 the result is 63 * 255 / 126 =
    // 127.
    if (s >= 128) return b < 510 - 2 * s ? b * 255 / (510 - 2 * s) : 255;
    // Here s = 0 would divide by 0, but b > 255 never holds, so the result is 0.
    return b > 255 - 2 * s ? (b + 2 * s - 255) * 255 / (2 * s) : 0;
}

int color_burn_of(int s, int b) {
    if (s + b <= 254) return 0;
    if (s == 0) return 255;
    // The first test leaves 255 - b <= s, so the quotient is at most 255 and the result cannot go
    // negative. With s = 100, b = 200 it is 255 - 14025 / 100 = 115.
    return 255 - (255 - b) * 255 / s;
}

// B(s, b) of a separable key.
int channel(uint32_t key, int s, int b) {
    using namespace blend_keys;
    if (key == multiply) return r255(s * b);
    if (key == screen) return 255 - r255((255 - s) * (255 - b));
    if (key == overlay) return overlay_half(s, b, b < 128);
    if (key == hard_light) return overlay_half(s, b, s < 128);
    if (key == linear_light) return std::min(255, std::max(0, b + 2 * s - 255));
    if (key == vivid_light) return vivid_light_of(s, b);
    if (key == pin_light) return s >= 128 ? std::max(b, 2 * s - 255) : std::min(b, 2 * s);
    // The divisor is 256 - s, so it is at least 1 even at s = 255. With s = 128, b = 100 the
    // result is 25600 / 128 = 200.
    if (key == color_dodge) return std::min(255, b * 256 / (256 - s));
    if (key == color_burn) return color_burn_of(s, b);
    if (key == linear_dodge) return std::min(s + b, 255);
    if (key == linear_burn) return s + b < 255 ? 0 : s + b - 255;
    if (key == subtract) return std::max(b - s, 0);
    if (key == darken) return std::min(s, b);
    if (key == lighten) return std::max(s, b);
    if (key == difference) return std::abs(b - s);
    if (key == exclusion) return r255((255 - s) * b + (255 - b) * s);
    return s;  // normal
}

// The colour key takes the whole pixel at once, so it cannot go through channel. Results go to a
// separate array, so callers may overwrite b afterwards.
void mix(uint32_t key, const uint8_t* s, const uint8_t* b, int out[3]) {
    if (key == blend_keys::color) {
        blend_color_pixel(s, b, out);
        return;
    }
    for (int c = 0; c < 3; ++c) out[c] = channel(key, s[c], b[c]);
}

bool has_function(uint32_t key) {
    for (uint32_t k : blend_function_keys)
        if (k == key) return true;
    return false;
}

}  // namespace

void blend_row_by_key(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                      int count, uint32_t key) {
    const bool normal = key == blend_keys::normal || key == blend_keys::plugin;
    if (!normal && !has_function(key)) return;
    for (int i = 0; i < count; ++i) {
        uint8_t* b = backdrop + 4 * i;
        const uint8_t* s = source + 4 * i;
        const int w = weights[i * step];
        if (normal) {
            // Weight 0 keeps b and weight 255 gives s exactly. The shift rounds a negative
            // difference downwards: at w = 128, going from 100 to 200 adds 50, while going from
            // 200 to 100 takes off 51.
            for (int c = 0; c < 3; ++c) b[c] = static_cast<uint8_t>(b[c] + (((s[c] - b[c]) * w * 257 + 256) >> 16));
            continue;
        }
        int m[3];
        mix(key, s, b, m);
        for (int c = 0; c < 3; ++c) b[c] = static_cast<uint8_t>(r255(b[c] * (255 - w) + w * m[c]));
    }
}

void blend_row_by_alpha(uint8_t* backdrop, const uint8_t* source, int opacity, int count, uint32_t key) {
    for (int i = 0; i < count; ++i) {
        const uint8_t w = static_cast<uint8_t>(source[4 * i + 3] * opacity / 255);
        blend_row_by_key(backdrop + 4 * i, source + 4 * i, &w, 1, 1, key);
    }
}

void blend_tile_by_key(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                       const uint8_t* backdrop_table, const uint8_t* top_table, uint32_t key) {
    if (!has_function(key)) key = blend_keys::normal;
    for (int i = 0; i < count; ++i) {
        const uint8_t* b = backdrop + 4 * i;
        const uint8_t* t = top + 4 * i;
        uint8_t* o = output + 4 * i;
        const int ba = backdrop_table[b[3]];
        const int ta = top_table[t[3]];
        // Besides keeping the backdrop colour, this exit avoids dividing by 0, as u is 0 when both
        // alphas are 0. The alpha written is the one mapped by the table, not the raw byte.
        if (ta == 0) {
            for (int c = 0; c < 3; ++c) o[c] = b[c];
            o[3] = static_cast<uint8_t>(ba);
            continue;
        }
        // The union alpha times 255. It is also the sum of the three colour weights below, ta *
        // (255 - ba), ta * ba and k, so each v is a weighted mean within 0 to 255. For ta = ba =
        // 128 the weights are 16256, 16384 and 16256, u is 48896 and the alpha written is 191.
        const int u = 255 * (ta + ba) - ta * ba;
        const int k = ba * (255 - ta);
        int m[3];
        mix(key, t, b, m);
        int v[3];
        for (int c = 0; c < 3; ++c) v[c] = (ta * (t[c] * (255 - ba) + ba * m[c]) + k * b[c]) / u;
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(v[c]);
        o[3] = static_cast<uint8_t>(r255(u));
    }
}

void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count) {
    blend_tile_by_key(output, backdrop, top, count, identity_alpha_table, identity_alpha_table,
                      blend_keys::normal);
}

}  // namespace paint::blend_reference
