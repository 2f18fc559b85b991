#include "paint/blend_kernels.h"

#include "paint/blend_func_data.h"
#include "paint/blend_functions.h"

#include <cstring>

namespace paint {

namespace {

constexpr int tile_pixel_count = 64 * 64;

// B for the three colour channels of one pixel (s the layer pixel, b the backdrop pixel).
template <class F>
struct separable {
    static void pixel(const uint8_t* s, const uint8_t* b, int out[3]) {
        out[0] = F::apply(s[0], b[0]);
        out[1] = F::apply(s[1], b[1]);
        out[2] = F::apply(s[2], b[2]);
    }
};
struct color {
    static void pixel(const uint8_t* s, const uint8_t* b, int out[3]) { blend_color_pixel(s, b, out); }
};

// Row rules: one backdrop pixel blended with weight w. Normal has a shorter form of its own,
// which rounds differently from the general one with B = s.
struct normal_row_rule {
    static void pixel(uint8_t* b, const uint8_t* s, int w) {
        for (int c = 0; c < 3; ++c) b[c] = static_cast<uint8_t>(b[c] + (((s[c] - b[c]) * w * 257 + 256) >> 16));
    }
};
template <class P>
struct mixed_row_rule {
    static void pixel(uint8_t* b, const uint8_t* s, int w) {
        int mixed[3];
        P::pixel(s, b, mixed);
        for (int c = 0; c < 3; ++c) b[c] = static_cast<uint8_t>(div255(b[c] * (255 - w) + w * mixed[c]));
    }
};

// Step is the weight step when known at compile time, 0 for the general strided case.
template <class Rule, int Step>
void row_kernel(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step, int count) {
    const int stride = Step > 0 ? Step : step;
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) Rule::pixel(backdrop + 4 * i, source + 4 * i, weights[i * stride]);
}

// The union-alpha compositing of top over a backdrop that may be transparent. Without tables
// the alphas are used as they are (both tables the identity). A transparent top keeps the
// backdrop colour; the division guard only matters there, where its result is discarded.
template <class P, bool Tables>
void tile_kernel(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                 const uint8_t* backdrop_table, const uint8_t* top_table) {
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        const uint8_t* b = backdrop + 4 * i;
        const uint8_t* t = top + 4 * i;
        uint8_t* o = output + 4 * i;
        const int ba = Tables ? backdrop_table[b[3]] : b[3];
        const int ta = Tables ? top_table[t[3]] : t[3];
        const int u = 255 * (ta + ba) - ta * ba;
        const int k = ba * (255 - ta);
        const int keep = mask_if(ta == 0);
        const int divisor = u + (u == 0);
        int mixed[3];
        P::pixel(t, b, mixed);
        int v[3];
        for (int c = 0; c < 3; ++c) v[c] = div_trunc(ta * (t[c] * (255 - ba) + ba * mixed[c]) + k * b[c], divisor);
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(select_mask(keep, b[c], v[c]));
        o[3] = static_cast<uint8_t>(select_mask(keep, ba, div255(u)));
    }
}

using row_fn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, int);
using tile_fn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, const uint8_t*, const uint8_t*);

// The kernels of one blend key: row kernels for weight step 1, 4 and any; tile kernels with
// identity tables and with lookups.
struct mode_kernels {
    uint32_t key;
    row_fn row[3];
    tile_fn tile[2];
};

template <class Rule>
constexpr void set_rows(mode_kernels& m) {
    m.row[0] = row_kernel<Rule, 1>;
    m.row[1] = row_kernel<Rule, 4>;
    m.row[2] = row_kernel<Rule, 0>;
}

template <class P>
constexpr mode_kernels make_mode(uint32_t key) {
    mode_kernels m{key, {}, {tile_kernel<P, false>, tile_kernel<P, true>}};
    set_rows<mixed_row_rule<P>>(m);
    return m;
}

constexpr mode_kernels make_normal() {
    mode_kernels m = make_mode<separable<blend_fn::normal>>(blend_keys::normal);
    set_rows<normal_row_rule>(m);
    return m;
}

const mode_kernels modes[18] = {
    make_normal(),
    make_mode<separable<blend_fn::multiply>>(blend_keys::multiply),
    make_mode<separable<blend_fn::screen>>(blend_keys::screen),
    make_mode<separable<blend_fn::overlay>>(blend_keys::overlay),
    make_mode<separable<blend_fn::hard_light>>(blend_keys::hard_light),
    make_mode<separable<blend_fn::linear_light>>(blend_keys::linear_light),
    make_mode<separable<blend_fn::vivid_light>>(blend_keys::vivid_light),
    make_mode<separable<blend_fn::pin_light>>(blend_keys::pin_light),
    make_mode<separable<blend_fn::color_dodge>>(blend_keys::color_dodge),
    make_mode<separable<blend_fn::color_burn>>(blend_keys::color_burn),
    make_mode<separable<blend_fn::linear_dodge>>(blend_keys::linear_dodge),
    make_mode<separable<blend_fn::linear_burn>>(blend_keys::linear_burn),
    make_mode<separable<blend_fn::subtract>>(blend_keys::subtract),
    make_mode<separable<blend_fn::darken>>(blend_keys::darken),
    make_mode<separable<blend_fn::lighten>>(blend_keys::lighten),
    make_mode<separable<blend_fn::difference>>(blend_keys::difference),
    make_mode<separable<blend_fn::exclusion>>(blend_keys::exclusion),
    make_mode<color>(blend_keys::color),
};

// The kernels of a key with a blend function, or null. "qass" blends as normal.
const mode_kernels* find_mode(uint32_t key) {
    if (key == blend_keys::plugin) return &modes[0];
    for (const mode_kernels& m : modes)
        if (m.key == key) return &m;
    return nullptr;
}

bool is_identity(const uint8_t* table) {
    return table == identity_alpha_table || std::memcmp(table, identity_alpha_table, 256) == 0;
}

}  // namespace

const uint32_t blend_function_keys[18] = {
    blend_keys::normal,      blend_keys::multiply,    blend_keys::screen,       blend_keys::overlay,
    blend_keys::hard_light,  blend_keys::linear_light, blend_keys::vivid_light, blend_keys::pin_light,
    blend_keys::color_dodge, blend_keys::color_burn,  blend_keys::linear_dodge, blend_keys::linear_burn,
    blend_keys::subtract,    blend_keys::darken,      blend_keys::lighten,      blend_keys::difference,
    blend_keys::exclusion,   blend_keys::color,
};

const uint8_t identity_alpha_table[256] = {
#define KV_ROW16(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12, n + 13, n + 14, n + 15
    KV_ROW16(0),   KV_ROW16(16),  KV_ROW16(32),  KV_ROW16(48),  KV_ROW16(64),  KV_ROW16(80),
    KV_ROW16(96),  KV_ROW16(112), KV_ROW16(128), KV_ROW16(144), KV_ROW16(160), KV_ROW16(176),
    KV_ROW16(192), KV_ROW16(208), KV_ROW16(224), KV_ROW16(240),
#undef KV_ROW16
};

void blend_row_by_key(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                      int count, uint32_t key) {
    const mode_kernels* m = find_mode(key);
    if (!m) return;
    m->row[step == 1 ? 0 : step == 4 ? 1 : 2](backdrop, source, weights, step, count);
}

void blend_tile_by_key(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                       const uint8_t* backdrop_table, const uint8_t* top_table, uint32_t key) {
    const mode_kernels* m = find_mode(key);
    if (!m) m = &modes[0];
    const bool tables = !is_identity(backdrop_table) || !is_identity(top_table);
    m->tile[tables ? 1 : 0](output, backdrop, top, count, backdrop_table, top_table);
}

void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count) {
    modes[0].tile[0](output, backdrop, top, count, identity_alpha_table, identity_alpha_table);
}

void map_alpha_row(const uint8_t* table, uint8_t* output, const uint8_t* input, int step, int count) {
    for (int i = 0; i < count; ++i) output[i] = table[input[i * step]];
}

void blend_layer_row(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step,
                     int count, uint32_t key, const c_blend_func_data* custom) {
    if (custom && custom->row) {
        custom->row(backdrop, source, weights, 4, step, 3, count, custom->user);
        return;
    }
    blend_row_by_key(backdrop, source, weights, step, count, key);
}

void blend_tile(uint8_t* backdrop, const uint8_t* layer_pixels, uint32_t key,
                const uint8_t* opacity_table, const c_blend_func_data* custom) {
    if (custom && custom->tile) {
        uint8_t weights[tile_pixel_count];
        map_alpha_row(opacity_table, weights, layer_pixels + 3, 4, tile_pixel_count);
        // The weights are packed, so their step is 1; the backdrop's alphas lie 4 bytes apart.
        custom->tile(backdrop, layer_pixels, backdrop, weights, backdrop + 3, 4, 1, 4, 3,
                     tile_pixel_count, custom->user);
        return;
    }
    blend_tile_by_key(backdrop, backdrop, layer_pixels, tile_pixel_count, identity_alpha_table,
                      opacity_table, key);
}

}  // namespace paint
