// The loops of the blend kernels. Not a normal header: blend_kernels.cpp and
// blend_kernels_avx2.cpp each include it once, with KV_BLEND_ISA naming the namespace of their
// copy, and compile it for their instruction set. Everything else here has internal linkage.
#include "paint/blend/blend_functions.h"
#include "paint/blend/blend_kernel_table.h"
#include "paint/blend/blend_kernels.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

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

// Pixels per chunk. The kernels choose a path per chunk (nothing to do, a plain copy, or the
// full formula) from the alphas of its pixels, so that the loop inside each chunk stays free of
// per-pixel branches and vectorises.
constexpr int chunk_pixels = 64;

// The alphas of a chunk: whether all are 0 and whether all are 255.
struct chunk_alphas {
    bool none, full;
};
inline chunk_alphas classify(const uint8_t* alpha, int n) {
    uint8_t any = 0, all = 255;  // bytes, so that the loop runs on 32 of them at a time
    for (int i = 0; i < n; ++i) {
        any |= alpha[i];
        all &= alpha[i];
    }
    return {any == 0, all == 255};
}

// The same for the alpha bytes of a run of pixels.
inline chunk_alphas classify_pixel_alphas(const uint8_t* pixels, int n) {
#ifdef __AVX2__
    if (n == chunk_pixels) {
        // A whole chunk in eight registers, its alpha bytes tested at the end.
        const __m256i* p = reinterpret_cast<const __m256i*>(pixels);
        __m256i any = _mm256_loadu_si256(p), all = any;
        for (int k = 1; k < chunk_pixels / 8; ++k) {
            const __m256i v = _mm256_loadu_si256(p + k);
            any = _mm256_or_si256(any, v);
            all = _mm256_and_si256(all, v);
        }
        const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
        return {_mm256_testz_si256(any, alpha) != 0, _mm256_testc_si256(all, alpha) != 0};
    }
#endif
    uint32_t any = 0, all = 0xffffffffu;
    for (int i = 0; i < n; ++i) {
        const uint32_t p = load_pixel(pixels + 4 * i);
        any |= p;
        all &= p;
    }
    return {(any >> 24) == 0, (all >> 24) == 255};
}

// A source alpha weighed by an opacity (0-255): alpha * opacity / 255 truncated, the entry of
// the opacity's table, through (x + 1 + (x >> 8)) >> 8, which is x / 255 truncated for
// x <= 255 * 255.
inline int scale_alpha(int alpha, int opacity) {
    const int x = alpha * opacity;
    return (x + 1 + (x >> 8)) >> 8;
}

// Where the weights of a run come from: a packed array, the source pixels' own alphas, or those
// alphas scaled by an opacity.
enum class weights_from { packed, alpha, scaled_alpha };

// The two ways a weight w mixes a source byte s into a backdrop byte b, both through
// m = b (255 - w) + s w, which is at most 65025 and so fits 16-bit lanes:
// - the normal row rule b + (((s - b) w 257 + 256) >> 16), which equals
//   (257 m + b + 256) >> 16 = (m + 1 + ((m + b) >> 8)) >> 8 (a zero weight keeps b);
// - the tile rule over an opaque backdrop, whose divisor is then the constant 255 * 255:
//   255 m / 65025 = m / 255, truncated, which is (m + 1 + (m >> 8)) >> 8 for m <= 65025.
// (m + 1 + c) >> 8 is also ((m + c + 1) >> 1) >> 7, the rounded average of m and c shifted:
// the vector loops use that form, one instruction shorter.
enum class mix_rule { row, opaque_backdrop };

template <mix_rule Rule>
inline int mix_byte(int s, int b, int w) {
    const int m = static_cast<uint16_t>(static_cast<uint16_t>(b * (255 - w)) + static_cast<uint16_t>(s * w));
    const int carry = Rule == mix_rule::row ? static_cast<uint16_t>(m + b) >> 8 : m >> 8;
    return static_cast<uint16_t>(m + 1 + carry) >> 8;
}

// The weight of pixel i of a run (Weights packed: w[i]; else the source pixel's alpha, scaled
// by the opacity for scaled_alpha).
template <weights_from Weights>
inline int weight_at(const uint8_t* src, const uint8_t* w, int i, int opacity) {
    if (Weights == weights_from::packed) return w[i];
    const int alpha = static_cast<int>(load_pixel(src + 4 * i) >> 24);
    return Weights == weights_from::alpha ? alpha : scale_alpha(alpha, opacity);
}

// The vector loops of mix_pixels below widen each pixel's bytes to 16 bits by masks and shifts
// rather than byte shuffles (which fewer ports run): the low bytes of its two 16-bit halves
// (blue, red) in one register, the high bytes (green, alpha) in another, the weight on both
// halves in the first and on the low half only in the second, so that alpha keeps the
// backdrop's. They mix through m + b = 256 b + (s - b) w and m = that - b, one multiply: the
// product wraps in 16 bits, but m + b is at most 65280, so the wrapped sums are exact.
#ifdef __AVX512BW__
// Sixteen pixels at a time: returns the pixels done. (The zero-masked forms of three intrinsics:
// GCC 12's plain ones warn of an uninitialised register inside its own header.)
template <mix_rule Rule, weights_from Weights>
inline int mix_pixels_16(uint8_t* out, const uint8_t* back, const uint8_t* src, const uint8_t* w, int n, int opacity) {
    const __m512i low_bytes = _mm512_set1_epi16(0x00ff), opacity32 = _mm512_set1_epi32(opacity);
    auto mix16 = [&](__m512i b, __m512i s, __m512i wt) {
        const __m512i with_b = _mm512_add_epi16(_mm512_slli_epi16(b, 8), _mm512_mullo_epi16(_mm512_sub_epi16(s, b), wt));
        const __m512i m = _mm512_sub_epi16(with_b, b);
        const __m512i carry = _mm512_srli_epi16(Rule == mix_rule::row ? with_b : m, 8);
        return _mm512_srli_epi16(_mm512_avg_epu16(m, carry), 7);
    };
    // Each pixel's weight in the low half of its 32 bits, 0 in the high half.
    auto weights = [&](__m512i s, int at) {
        if (Weights == weights_from::packed)
            return _mm512_maskz_cvtepu8_epi32(0xffff, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + at)));
        const __m512i alpha = _mm512_maskz_srli_epi32(0xffff, s, 24);
        if (Weights == weights_from::alpha) return alpha;
        const __m512i x = _mm512_mullo_epi16(alpha, opacity32);
        return _mm512_srli_epi16(_mm512_avg_epu16(x, _mm512_srli_epi16(x, 8)), 7);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i b = _mm512_loadu_si512(back + 4 * i);
        const __m512i s = _mm512_loadu_si512(src + 4 * i);
        const __m512i odd_w = weights(s, i);
        const __m512i even_w = _mm512_or_si512(odd_w, _mm512_maskz_slli_epi32(0xffff, odd_w, 16));
        const __m512i even = mix16(_mm512_and_si512(b, low_bytes), _mm512_and_si512(s, low_bytes), even_w);
        const __m512i odd = mix16(_mm512_srli_epi16(b, 8), _mm512_srli_epi16(s, 8), odd_w);
        _mm512_storeu_si512(out + 4 * i, _mm512_or_si512(even, _mm512_slli_epi16(odd, 8)));
    }
    return i;
}
#endif

// out = the pixels mixed byte by byte, each pixel's weight on its three colour bytes; the alpha
// byte mixes with weight 0 and so keeps the backdrop's. out may be the backdrop. Any length.
template <mix_rule Rule, weights_from Weights>
inline void mix_pixels(uint8_t* out, const uint8_t* back, const uint8_t* src, const uint8_t* w, int n, int opacity) {
    int i = 0;
#ifdef __AVX512BW__
    i = mix_pixels_16<Rule, Weights>(out, back, src, w, n, opacity);
#endif
#ifdef __AVX2__
    // Eight pixels at a time, as mix_pixels_16.
    const __m256i low_bytes = _mm256_set1_epi16(0x00ff), opacity32 = _mm256_set1_epi32(opacity);
    auto mix16 = [&](__m256i b, __m256i s, __m256i wt) {
        const __m256i with_b = _mm256_add_epi16(_mm256_slli_epi16(b, 8), _mm256_mullo_epi16(_mm256_sub_epi16(s, b), wt));
        const __m256i m = _mm256_sub_epi16(with_b, b);
        const __m256i carry = _mm256_srli_epi16(Rule == mix_rule::row ? with_b : m, 8);
        return _mm256_srli_epi16(_mm256_avg_epu16(m, carry), 7);
    };
    auto weights = [&](__m256i s, int at) {
        if (Weights == weights_from::packed)
            return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + at)));
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        if (Weights == weights_from::alpha) return alpha;
        const __m256i x = _mm256_mullo_epi16(alpha, opacity32);
        return _mm256_srli_epi16(_mm256_avg_epu16(x, _mm256_srli_epi16(x, 8)), 7);
    };
    for (; i + 8 <= n; i += 8) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(back + 4 * i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
        const __m256i odd_w = weights(s, i);
        const __m256i even_w = _mm256_or_si256(odd_w, _mm256_slli_epi32(odd_w, 16));
        const __m256i even = mix16(_mm256_and_si256(b, low_bytes), _mm256_and_si256(s, low_bytes), even_w);
        const __m256i odd = mix16(_mm256_srli_epi16(b, 8), _mm256_srli_epi16(s, 8), odd_w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
    }
#endif
    // Byte by byte with the weights of a chunk spread out first: the loop vectorises in 16-bit
    // lanes.
    while (i < n) {
        const int rest = n - i < chunk_pixels ? n - i : chunk_pixels;
        uint8_t wb[4 * chunk_pixels];
        for (int k = 0; k < rest; ++k)
            store_pixel(wb + 4 * k, static_cast<uint32_t>(weight_at<Weights>(src, w, i + k, opacity)) * 0x010101u);
        const uint8_t* b = back + 4 * i;
        const uint8_t* s = src + 4 * i;
        uint8_t* o = out + 4 * i;
#pragma GCC ivdep
        for (int j = 0; j < 4 * rest; ++j) o[j] = static_cast<uint8_t>(mix_byte<Rule>(s[j], b[j], wb[j]));
        i += rest;
    }
}

// The colour bytes of a run of source pixels over the backdrop's alpha: the normal rule at full
// weight.
inline void copy_colours(uint8_t* back, const uint8_t* src, int n) {
#pragma GCC ivdep
    for (int i = 0; i < n; ++i)
        store_pixel(back + 4 * i, (load_pixel(src + 4 * i) & 0x00ffffffu) | (load_pixel(back + 4 * i) & 0xff000000u));
}

// Calls f (start, n) for each chunk of a run of count pixels. Whole chunks go through their
// own call of f (inlined), so that their loops run with the length known at compile time.
template <class F>
inline void for_each_chunk(int count, F f) {
    int start = 0;
    for (; start + chunk_pixels <= count; start += chunk_pixels) f(start, chunk_pixels);
    if (start < count) f(start, count - start);
}

// What the weights of a chunk ask of a row rule: nothing (all 0), the source colours (all 255)
// or the mix.
enum class chunk_path { keep, copy, mix };

template <weights_from Weights>
inline chunk_path path_of(const uint8_t* src, const uint8_t* w, int n, int opacity) {
    const chunk_alphas a = Weights == weights_from::packed ? classify(w, n) : classify_pixel_alphas(src, n);
    // Scaled alphas are all 0 where the alphas are; they reach 255 only at full opacity.
    if (a.none) return chunk_path::keep;
    return a.full && (Weights != weights_from::scaled_alpha || opacity == 255) ? chunk_path::copy : chunk_path::mix;
}

// The packed weights from pixel i on (none when the weights come with the pixels).
inline const uint8_t* packed_from(const uint8_t* w, int i) { return w ? w + i : nullptr; }

// Row rules: a run of backdrop pixels blended with their weights; the backdrop's alpha stays.
// Normal has a shorter form of its own, which rounds differently from the general one with B = s.
// It chooses its path per chunk and runs neighbouring chunks of one path as one run, so that
// its loops see long runs.
struct normal_row_rule {
    template <weights_from Weights>
    static void row(uint8_t* back, const uint8_t* src, const uint8_t* w, int count, int opacity) {
        chunk_path path = chunk_path::keep;
        int from = 0;
        auto finish_run = [&](int end) {
            const int at = 4 * from;
            if (path == chunk_path::copy) copy_colours(back + at, src + at, end - from);
            if (path == chunk_path::mix)
                mix_pixels<mix_rule::row, Weights>(back + at, back + at, src + at, packed_from(w, from), end - from, opacity);
        };
        for_each_chunk(count, [&](int start, int n) {
            const chunk_path p = path_of<Weights>(src + 4 * start, packed_from(w, start), n, opacity);
            if (p == path) return;
            finish_run(start);
            path = p;
            from = start;
        });
        finish_run(count);
    }
};
template <class P>
struct mixed_row_rule {
    template <weights_from Weights>
    static void row(uint8_t* back, const uint8_t* src, const uint8_t* weights, int count, int opacity) {
        for_each_chunk(count, [&](int start, int n) {
            // Weights that come with the pixels have no array (weights is null): they are packed here.
            uint8_t packed[chunk_pixels];
            const uint8_t* w = packed_from(weights, start);
            if (Weights != weights_from::packed) {
                for (int i = 0; i < n; ++i) packed[i] = static_cast<uint8_t>(weight_at<Weights>(src + 4 * start, nullptr, i, opacity));
                w = packed;
            }
            chunk(back + 4 * start, src + 4 * start, w, n);
        });
    }
    static void chunk(uint8_t* back, const uint8_t* src, const uint8_t* w, int n) {
        // R(255 b) = b: a chunk of zero weights keeps its backdrop.
        if (classify(w, n).none) return;
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            uint8_t* b = back + 4 * i;
            store_pixel(b, pixel(load_pixel(b), load_pixel(src + 4 * i), w[i]));
        }
    }
    static uint32_t pixel(uint32_t b, uint32_t s, int w) {
        int mixed[3];
        P::pixel(s, b, mixed);
        uint32_t out = b & 0xff000000u;
        for (int c = 0; c < 3; ++c)
            out |= static_cast<uint32_t>(div255(channel(b, c) * (255 - w) + w * mixed[c])) << (8 * c);
        return out;
    }
};

// Step is the weight step when known at compile time, 0 for the general strided case. Weights
// that are the source pixels' own alphas are read with the pixels.
template <class Rule, int Step>
void row_kernel(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights, int step, int count) {
    if (Step == 4 && weights == source + 3) {
        Rule::template row<weights_from::alpha>(backdrop, source, nullptr, count, 255);
        return;
    }
    if (Step == 1) {
        Rule::template row<weights_from::packed>(backdrop, source, weights, count, 255);
        return;
    }
    const int stride = Step > 0 ? Step : step;
    for_each_chunk(count, [&](int start, int n) {
        uint8_t packed[chunk_pixels];
        const uint8_t* w = weights + static_cast<ptrdiff_t>(start) * stride;
        for (int i = 0; i < n; ++i) packed[i] = w[i * stride];
        Rule::template row<weights_from::packed>(backdrop + 4 * start, source + 4 * start, packed, n, 255);
    });
}

// Weighed by the source pixels' alphas scaled by an opacity. At opacity 0 every weight is 0,
// which keeps the backdrop under every rule.
template <class Rule>
void row_by_alpha_kernel(uint8_t* backdrop, const uint8_t* source, int opacity, int count) {
    if (opacity == 255)
        Rule::template row<weights_from::alpha>(backdrop, source, nullptr, count, 255);
    else if (opacity > 0)
        Rule::template row<weights_from::scaled_alpha>(backdrop, source, nullptr, count, opacity);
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

// A chunk whose top alphas are all 0: the backdrop colour with its weighted alpha.
inline void keep_backdrop(uint8_t* output, const uint8_t* backdrop, const uint8_t* backdrop_alpha, int n) {
#pragma GCC ivdep
    for (int i = 0; i < n; ++i)
        store_pixel(output + 4 * i, (load_pixel(backdrop + 4 * i) & 0x00ffffffu) | static_cast<uint32_t>(backdrop_alpha[i]) << 24);
}

// A chunk whose top alphas are all 255, under normal: u = 255 * 255 and the backdrop's weight 0,
// so the result is the top colour itself, opaque.
inline void opaque_top(uint8_t* output, const uint8_t* top, int n) {
#pragma GCC ivdep
    for (int i = 0; i < n; ++i) store_pixel(output + 4 * i, load_pixel(top + 4 * i) | 0xff000000u);
}

// A chunk whose backdrop alphas are all 255: u = 255 * 255, and each channel is
// (tA B + (255 - tA) b) / 255, truncated; alpha 255.
template <class P>
inline void over_opaque_backdrop(uint8_t* output, const uint8_t* backdrop, const uint8_t* top,
                                 const uint8_t* top_alpha, int n) {
    if (P::source_only) {
        mix_pixels<mix_rule::opaque_backdrop, weights_from::packed>(output, backdrop, top, top_alpha, n, 255);
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) store_pixel(output + 4 * i, load_pixel(output + 4 * i) | 0xff000000u);
        return;
    }
#pragma GCC ivdep
    for (int i = 0; i < n; ++i) {
        const uint32_t bp = load_pixel(backdrop + 4 * i), tp = load_pixel(top + 4 * i);
        const int ta = top_alpha[i];
        int mixed[3];
        P::pixel(tp, bp, mixed);
        uint32_t out = 0xff000000u;
        for (int c = 0; c < 3; ++c) {
            const int m = ta * mixed[c] + (255 - ta) * channel(bp, c);
            out |= static_cast<uint32_t>((m + 1 + (m >> 8)) >> 8) << (8 * c);
        }
        store_pixel(output + 4 * i, out);
    }
}

// One chunk of the tile rule: a transparent top keeps the backdrop, an opaque normal top is
// copied, an opaque backdrop has a constant divisor; anything else takes the full formula.
template <class P, bool Mapped>
inline void tile_chunk(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int n,
                       const uint8_t* backdrop_alpha, const uint8_t* top_alpha) {
    const chunk_alphas t = Mapped ? classify(top_alpha, n) : classify_pixel_alphas(top, n);
    if (t.none) {
        if (Mapped)
            keep_backdrop(output, backdrop, backdrop_alpha, n);
        else if (output != backdrop)
            std::memcpy(output, backdrop, 4 * static_cast<size_t>(n));
        return;
    }
    if (t.full && P::source_only) {
        opaque_top(output, top, n);
        return;
    }
    if ((Mapped ? classify(backdrop_alpha, n) : classify_pixel_alphas(backdrop, n)).full) {
        uint8_t alphas[chunk_pixels];
        if (!Mapped)
            for (int i = 0; i < n; ++i) alphas[i] = static_cast<uint8_t>(load_pixel(top + 4 * i) >> 24);
        over_opaque_backdrop<P>(output, backdrop, top, Mapped ? top_alpha : alphas, n);
        return;
    }
    tile_loop<P, Mapped>(output, backdrop, top, n, backdrop_alpha, top_alpha);
}

template <class P, bool Tables>
void tile_kernel(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count,
                 const uint8_t* backdrop_table, const uint8_t* top_table) {
    for_each_chunk(count, [&](int start, int n) {
        const int at = 4 * start;
        if (!Tables) {
            tile_chunk<P, false>(output + at, backdrop + at, top + at, n, nullptr, nullptr);
            return;
        }
        // Table lookups do not vectorise: map the alphas of the chunk first, then blend it.
        uint8_t backdrop_alpha[chunk_pixels], top_alpha[chunk_pixels];
        for (int i = 0; i < n; ++i) {
            backdrop_alpha[i] = backdrop_table[backdrop[at + 4 * i + 3]];
            top_alpha[i] = top_table[top[at + 4 * i + 3]];
        }
        tile_chunk<P, true>(output + at, backdrop + at, top + at, n, backdrop_alpha, top_alpha);
    });
}

template <class Rule>
constexpr void set_rows(blend_mode_kernels& m) {
    m.row[0] = row_kernel<Rule, 1>;
    m.row[1] = row_kernel<Rule, 4>;
    m.row[2] = row_kernel<Rule, 0>;
    m.row_by_alpha = row_by_alpha_kernel<Rule>;
}

template <class P>
constexpr blend_mode_kernels make_mode(uint32_t key) {
    blend_mode_kernels m{key, {}, nullptr, {tile_kernel<P, false>, tile_kernel<P, true>}};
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

// Through (x + 1 + (x >> 8)) >> 8, which is x / 255 truncated for x <= 255 * 255.
template <int Step>
void scale_alpha_loop(uint8_t* output, const uint8_t* input, int opacity, int count) {
    for (int i = 0; i < count; ++i) {
        const uint16_t x = static_cast<uint16_t>(input[i * Step] * opacity);
        output[i] = static_cast<uint8_t>((x + 1 + (x >> 8)) >> 8);
    }
}

}  // namespace

const blend_mode_kernels* mode_table() { return modes; }

void scale_alphas(uint8_t* output, const uint8_t* input, int step, int opacity, int count) {
    if (step == 4)
        scale_alpha_loop<4>(output, input, opacity, count);
    else
        scale_alpha_loop<1>(output, input, opacity, count);
}

}  // namespace paint::KV_BLEND_ISA
