// The loops of the blend kernels. Not a normal header: blend_kernels.cpp and
// blend_kernels_avx2.cpp each include it once, with KV_BLEND_ISA naming the namespace of their
// copy, and compile it for their instruction set. Everything else here has internal linkage.
#include "paint/blend/blend_functions.h"
#include "paint/blend/blend_kernel_table.h"
#include "paint/blend/blend_kernels.h"

namespace paint::KV_BLEND_ISA {
namespace {

// B for the three colour channels of one pixel (s the layer pixel, b the backdrop pixel).
template <class F>
struct separable {
    static constexpr bool source_only = false;
    static void pixel(uint32_t s, uint32_t b, int out[3]) {
        for (int c = 0; c < 3; ++c) out[c] = F::apply(channel(s, c), channel(b, c));
    }
};
struct color {
    static constexpr bool source_only = false;
    static void pixel(uint32_t s, uint32_t b, int out[3]) {
        uint8_t sp[4], bp[4];
        store_pixel(sp, s);
        store_pixel(bp, b);
        blend_color_pixel(sp, bp, out);
    }
};

// Normal: B(s, b) = s.
struct source {
    static constexpr bool source_only = true;
    static void pixel(uint32_t s, uint32_t, int out[3]) {
        for (int c = 0; c < 3; ++c) out[c] = channel(s, c);
    }
};

// Row rules: one backdrop pixel blended with weight w; the backdrop's alpha stays. Normal has
// a shorter form of its own, which rounds differently from the general one with B = s.
struct normal_row_rule {
    static uint32_t pixel(uint32_t b, uint32_t s, int w) {
        uint32_t out = b & 0xff000000u;
        for (int c = 0; c < 3; ++c) {
            const int bc = channel(b, c);
            out |= static_cast<uint32_t>(bc + (((channel(s, c) - bc) * w * 257 + 256) >> 16)) << (8 * c);
        }
        return out;
    }
};
template <class P>
struct mixed_row_rule {
    static uint32_t pixel(uint32_t b, uint32_t s, int w) {
        int mixed[3];
        P::pixel(s, b, mixed);
        uint32_t out = b & 0xff000000u;
        for (int c = 0; c < 3; ++c)
            out |= static_cast<uint32_t>(div255(channel(b, c) * (255 - w) + w * mixed[c])) << (8 * c);
        return out;
    }
};

// Step is the weight step when known at compile time, 0 for the general strided case.
template <class Rule, int Step>
void row_kernel(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step, int count) {
    const int stride = Step > 0 ? Step : step;
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        uint8_t* b = backdrop + 4 * i;
        store_pixel(b, Rule::pixel(load_pixel(b), load_pixel(source + 4 * i), weights[i * stride]));
    }
}

// The union-alpha compositing of top over a backdrop that may be transparent. The weighted
// alphas come from the pixels themselves (Mapped false: both tables the identity) or from two
// packed arrays that the caller mapped through the tables. The arithmetic runs in float on whole
// numbers below 2^24, which a float holds exactly: every product and partial sum is at most
// 255 u <= 255 * 65025, so the result is the integer formula's to the bit, and the one division
// truncates exactly (see div_trunc). A transparent top keeps the backdrop colour.
template <class P, bool Mapped>
void tile_loop(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
               const uint8_t* backdrop_alpha, const uint8_t* top_alpha) {
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        const uint32_t bp = load_pixel(backdrop + 4 * i);
        const uint32_t tp = load_pixel(top + 4 * i);
        const int bai = Mapped ? backdrop_alpha[i] : static_cast<int>(bp >> 24);
        const int tai = Mapped ? top_alpha[i] : static_cast<int>(tp >> 24);
        int mixed[3];
        P::pixel(tp, bp, mixed);
        const float ba = static_cast<float>(bai), ta = static_cast<float>(tai);
        const float u = 255.f * (ta + ba) - ta * ba;
        const float top_weight = ta * (255.f - ba), mixed_weight = ta * ba, back_weight = ba * (255.f - ta);
        const float divisor = u == 0.f ? 1.f : u;
        uint32_t out = static_cast<uint32_t>(static_cast<int>((u * 257.f + 255.f) * (1.f / 65536.f))) << 24;
        for (int c = 0; c < 3; ++c) {
            // Normal mixes to the top colour itself: its two top terms fold into one.
            const float n = P::source_only
                                ? 255.f * ta * static_cast<float>(channel(tp, c)) +
                                      back_weight * static_cast<float>(channel(bp, c))
                                : top_weight * static_cast<float>(channel(tp, c)) +
                                      mixed_weight * static_cast<float>(mixed[c]) +
                                      back_weight * static_cast<float>(channel(bp, c));
            out |= static_cast<uint32_t>(static_cast<int>(n / divisor)) << (8 * c);
        }
        const uint32_t keep = 0u - static_cast<uint32_t>(tai == 0);
        const uint32_t kept = (bp & 0x00ffffffu) | static_cast<uint32_t>(bai) << 24;
        store_pixel(output + 4 * i, (kept & keep) | (out & ~keep));
    }
}

template <class P, bool Tables>
void tile_kernel(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                 const uint8_t* backdrop_table, const uint8_t* top_table) {
    if (!Tables) {
        tile_loop<P, false>(output, backdrop, top, count, nullptr, nullptr);
        return;
    }
    // Table lookups do not vectorise: map the alphas of a chunk first, then blend it.
    constexpr int chunk = 256;
    uint8_t backdrop_alpha[chunk], top_alpha[chunk];
    for (int start = 0; start < count; start += chunk) {
        const int n = imin(chunk, count - start);
        const int at = 4 * start;
        for (int i = 0; i < n; ++i) {
            backdrop_alpha[i] = backdrop_table[backdrop[at + 4 * i + 3]];
            top_alpha[i] = top_table[top[at + 4 * i + 3]];
        }
        tile_loop<P, true>(output + at, backdrop + at, top + at, n, backdrop_alpha, top_alpha);
    }
}

template <class Rule>
constexpr void set_rows(blend_mode_kernels& m) {
    m.row[0] = row_kernel<Rule, 1>;
    m.row[1] = row_kernel<Rule, 4>;
    m.row[2] = row_kernel<Rule, 0>;
}

template <class P>
constexpr blend_mode_kernels make_mode(uint32_t key) {
    blend_mode_kernels m{key, {}, {tile_kernel<P, false>, tile_kernel<P, true>}};
    set_rows<mixed_row_rule<P>>(m);
    return m;
}

constexpr blend_mode_kernels make_normal() {
    blend_mode_kernels m = make_mode<source>(blend_keys::normal);
    set_rows<normal_row_rule>(m);
    return m;
}

const blend_mode_kernels modes[blend_mode_count] = {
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

}  // namespace

const blend_mode_kernels* mode_table() { return modes; }

}  // namespace paint::KV_BLEND_ISA
