// The loops of the dab kernels. Not a normal header: brush_kernels.cpp, brush_kernels_avx2.cpp
// and brush_kernels_avx512.cpp each include it once, with KV_DAB_ISA naming the namespace of their
// copy, and compile it for their instruction set. Everything else here has internal linkage.
//
// The sheet's 12-byte cells do not vectorise in place, so each row is worked in chunks: the
// chunk's cells, coverage and colours are spread into one array per value, the formulas run
// branch-free over the arrays (selects in place of the branches, every lane computed), and the
// results go back into the cells. The formulas are those of the reference twins
// (brush_kernels_reference.cpp), to the bit.
#include <cstdint>
#include <cstring>

#include "paint/brush/brush_span.h"
#include "paint/brush/dab_kernel_table.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace paint::KV_DAB_ISA {
namespace {

constexpr int kChunk = 64;
constexpr uint32_t kFull = 65280;

inline uint32_t umin(uint32_t a, uint32_t b) { return a < b ? a : b; }
inline uint32_t umax(uint32_t a, uint32_t b) { return a > b ? a : b; }
inline uint32_t pick(bool flag, uint32_t a, uint32_t b) { return flag ? a : b; }
// Local helpers, not std::min: every inline function this copy instantiates must stay its own
// (an AVX2 instantiation must never stand in for the baseline one).
inline int imin(int a, int b) { return a < b ? a : b; }
inline int32_t iclamp_full(int32_t v) { return v < 0 ? 0 : (v > 65280 ? 65280 : v); }
// About x / 65280 for a product of two 16-bit values.
inline uint32_t D(uint32_t x) { return ((x >> 8) * 257u + 255u) >> 16; }

// Truncated n / d for 1 <= d < 2^30 whose quotient lies below 2^17, through float arithmetic so
// that the loops vectorise (there is no vector integer division); inverse is 1.0f / d, which a
// pixel's channels share. The float estimate is off by at most one (dropping n's low bit costs
// under 1/d, the three roundings under 2^-7 at these quotients), and the remainder test puts it
// right. Lanes outside that domain are discarded by their callers; the clamp only keeps their
// conversion defined.
inline float inverse_of(uint32_t d) { return 1.0f / static_cast<float>(static_cast<int32_t>(d)); }
inline uint32_t udiv(uint32_t n, uint32_t d, float inverse) {
    const float nf = static_cast<float>(static_cast<int32_t>(n >> 1)) * 2.0f;
    const float quotient = nf * inverse;
    const float qf = quotient < 1073741824.0f ? quotient : 1073741824.0f;
    const uint32_t q = static_cast<uint32_t>(static_cast<int32_t>(qf));
    const uint32_t r = n - q * d;
    return static_cast<int32_t>(r) < 0 ? q - 1 : (r >= d ? q + 1 : q);
}
inline uint32_t nonzero(uint32_t d) { return d == 0 ? 1u : d; }

// One chunk of a row, one array per value.
struct lanes {
    uint32_t cv[kChunk];
    uint32_t a[kChunk];
    uint32_t c[3][kChunk];  // the cells' blue, green, red
    uint32_t s[3][kChunk];  // the source's blue, green, red
    uint32_t x[kChunk];     // the load's fourth value, or the cells' inner byte
    uint32_t y[kChunk];     // the cells' outer byte, or their stamp
};
// A cell is read as three little-endian words (alpha | b << 16, g | r << 16, its four bytes), a
// paint-load pixel as two (b | g << 16, r | x << 16).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cells are read as little-endian words");
static_assert(sizeof(be_cell) == 12, "a cell is three words");

// What a kernel reads and writes beyond coverage, alpha and colour; alpha_only kernels neither
// read the source nor change the cells' colour.
enum : unsigned { extra_none = 0, extra_load = 1, extra_border = 2, extra_stamp = 4, alpha_only = 8 };

// Word i of a run of memory (cells are three words, paint-load pixels two). Reading and writing
// words at a fixed stride is a loop the vectoriser turns into vector moves and shuffles.
inline uint32_t word_at(const void* base, int i) {
    uint32_t w;
    std::memcpy(&w, static_cast<const unsigned char*>(base) + 4 * int64_t{i}, 4);
    return w;
}
inline void set_word(void* base, int i, uint32_t w) {
    std::memcpy(static_cast<unsigned char*>(base) + 4 * int64_t{i}, &w, 4);
}

template <unsigned Extra>
void load_lanes(const brush_span& span, int at, int n, lanes& L) {
    const be_cell* cells = span.cells + at;
    const uint16_t* coverage = span.coverage + at;
    for (int i = 0; i < n; ++i) L.cv[i] = coverage[i];
    for (int i = 0; i < n; ++i) {
        const uint32_t w0 = word_at(cells, 3 * i), w1 = word_at(cells, 3 * i + 1), w2 = word_at(cells, 3 * i + 2);
        L.a[i] = w0 & 0xffff;
        if (!(Extra & alpha_only)) {
            L.c[0][i] = w0 >> 16;
            L.c[1][i] = w1 & 0xffff;
            L.c[2][i] = w1 >> 16;
        }
        if (Extra & extra_border) {
            L.x[i] = w2 & 255;
            L.y[i] = (w2 >> 8) & 255;
        }
        if (Extra & extra_stamp) L.y[i] = (w2 >> 16) & 255;
    }
    if (Extra & alpha_only) return;
    const int stride = span.color_stride;
    const uint16_t* src = span.colors + int64_t{at} * stride;
    if (stride == 0) {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < n; ++i) L.s[ch][i] = src[ch];
        for (int i = 0; i < n; ++i) L.x[i] = (Extra & extra_load) ? src[3] : L.x[i];
    } else if (stride == 4) {
        for (int i = 0; i < n; ++i) {
            const uint32_t w0 = word_at(src, 2 * i), w1 = word_at(src, 2 * i + 1);
            L.s[0][i] = w0 & 0xffff;
            L.s[1][i] = w0 >> 16;
            L.s[2][i] = w1 & 0xffff;
            if (Extra & extra_load) L.x[i] = w1 >> 16;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const uint16_t* p = src + int64_t{i} * stride;
            L.s[0][i] = p[0];
            L.s[1][i] = p[1];
            L.s[2][i] = p[2];
            if (Extra & extra_load) L.x[i] = p[3];
        }
    }
}

template <unsigned Extra>
void store_lanes(brush_span& span, int at, int n, lanes& L) {
    be_cell* cells = span.cells + at;
    for (int i = 0; i < n; ++i) {
        if (Extra & alpha_only) {
            set_word(cells, 3 * i, (word_at(cells, 3 * i) & 0xffff0000u) | L.a[i]);
        } else {
            set_word(cells, 3 * i, L.a[i] | L.c[0][i] << 16);
            set_word(cells, 3 * i + 1, L.c[1][i] | L.c[2][i] << 16);
        }
        if (Extra & extra_border) set_word(cells, 3 * i + 2, (word_at(cells, 3 * i + 2) & 0xffff0000u) | L.x[i] | L.y[i] << 8);
    }
    if (!(Extra & extra_load)) return;
    const int stride = span.color_stride;
    uint16_t* dst = span.colors + int64_t{at} * stride;
    if (stride == 4) {
        for (int i = 0; i < n; ++i) {
            set_word(dst, 2 * i, L.s[0][i] | L.s[1][i] << 16);
            set_word(dst, 2 * i + 1, L.s[2][i] | L.x[i] << 16);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        uint16_t* p = dst + int64_t{i} * stride;
        p[0] = static_cast<uint16_t>(L.s[0][i]);
        p[1] = static_cast<uint16_t>(L.s[1][i]);
        p[2] = static_cast<uint16_t>(L.s[2][i]);
        p[3] = static_cast<uint16_t>(L.x[i]);
    }
}

template <class K>
void run_chunks(brush_span& span, const dab_kernel_params& params) {
    lanes L;
    for (int at = 0; at < span.count; at += kChunk) {
        const int n = imin(kChunk, span.count - at);
        load_lanes<K::extra>(span, at, n, L);
        K::run(L, n, params);
        store_lanes<K::extra>(span, at, n, L);
    }
}

#ifdef __AVX2__
// Sixteen values a compare from each end.
void covered(const uint16_t* coverage, int count, int& first, int& last) {
    int a = 0, b = count;
    const __m256i zero = _mm256_setzero_si256();
    const auto nonzero_bits = [&](int at) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + at));
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(v, zero)));
    };
    for (; b - a >= 16; a += 16)
        if (const uint32_t bits = nonzero_bits(a)) {
            a += __builtin_ctz(bits) / 2;
            break;
        }
    while (a < b && coverage[a] == 0) ++a;
    for (; b - a >= 16; b -= 16)
        if (const uint32_t bits = nonzero_bits(b - 16)) {
            b += (31 - __builtin_clz(bits)) / 2 - 15;
            break;
        }
    while (b > a && coverage[b - 1] == 0) --b;
    first = a;
    last = b;
}
#else
// Four values a compare, as one word, from each end.
void covered(const uint16_t* coverage, int count, int& first, int& last) {
    const auto four_at = [coverage](int at) {
        uint64_t w;
        std::memcpy(&w, coverage + at, sizeof w);
        return w;
    };
    int a = 0, b = count;
    while (b - a >= 4 && four_at(a) == 0) a += 4;
    while (b - a >= 4 && four_at(b - 4) == 0) b -= 4;
    while (a < b && coverage[a] == 0) ++a;
    while (b > a && coverage[b - 1] == 0) --b;
    first = a;
    last = b;
}
#endif

// The normal rule at 8-bit weights: hc and ha are coverage and alpha scaled to 0 .. 256.
struct normal_terms {
    uint32_t hc, ha, alpha, den, wd;
    float inverse;
};
inline normal_terms normal_terms_of(uint32_t cv, uint32_t a) {
    normal_terms t;
    t.hc = (cv * 257 + 127) >> 16;
    t.ha = (a * 257 + 127) >> 16;
    t.alpha = ((65536 - cv) * a + (cv << 16)) >> 16;
    const uint32_t p = (t.ha * t.hc * 257 + 128) >> 8;
    t.den = nonzero((t.ha + t.hc) * 256 - p);
    t.inverse = inverse_of(t.den);
    t.wd = t.ha * 256 - p;
    return t;
}
inline uint32_t normal_channel(const normal_terms& t, uint32_t s, uint32_t c) {
    return umin(65535, udiv(s * t.hc * 256 + c * t.wd + 65534, t.den, t.inverse));
}
// The new channel of a normal blend: the source over an empty cell, the blend otherwise.
inline uint32_t normal_blend(const normal_terms& t, uint32_t s, uint32_t c) {
    return pick(t.ha == 0, s, pick(t.alpha != 0, normal_channel(t, s, c), c));
}

struct normal_kernel {
    static constexpr unsigned extra = extra_none;
    static void run(lanes& L, int n, const dab_kernel_params&) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const normal_terms t = normal_terms_of(umin(L.cv[i], kFull), L.a[i]);
            const bool keep = t.hc == 0;
            for (int ch = 0; ch < 3; ++ch) L.c[ch][i] = pick(keep, L.c[ch][i], normal_blend(t, L.s[ch][i], L.c[ch][i]));
            L.a[i] = pick(keep, L.a[i], t.alpha);
        }
    }
};

// The chunked normal rule over the part of a row between its first and last covered pixel.
void normal_chunks(brush_span& span, const dab_kernel_params& params) {
    int first = 0, last = 0;
    covered(span.coverage, span.count, first, last);
    if (first == last) return;
    brush_span part = span_part(span, first, last);
    run_chunks<normal_kernel>(part, params);
}

#ifdef __AVX2__
// The normal rule on eight cells at a time in registers, for rows of one colour (every stroke's
// dabs). Cell i is dwords 3i (alpha | b << 16), 3i + 1 (g | r << 16) and 3i + 2 of the 96 bytes.
// Blending the three loads puts all the first words in one register, in the cell order
// 0 3 6 1 4 7 2 5, and all the second words in another, in that order turned by one lane; the
// coverage is brought into the same order. The results blend straight back in place.
struct normal8_terms {
    __m256i s[3], s256[3];  // the colour's blue, green, red, and each times 256
    __m256i cover_order, turn, turn_back;
    __m256i c127, c128, c65536, full, low, bias, most, one;
    __m256 two, below_one;
};

inline __m256i times257(__m256i v) { return _mm256_add_epi32(_mm256_slli_epi32(v, 8), v); }

// Truncated n / d on eight lanes for the normal rule, which stays in this domain wherever its
// quotient is used (coverage and alpha weights both at least 1): coverage weighs at most 255, so
// d >= 511 and the quotient Q is at most 65535 + 65534 / d. inverse is 2 / d in float times
// (1 - 2^-20); the estimate float(n >> 1) x inverse then lies below Q (the four roundings and
// the dropped bit of n cost less than the 2^-20 taken off) and above Q - 0.09, so its truncation
// is Q or one less, and the remainder test puts it right.
inline __m256i udiv8(__m256i n, __m256i d, __m256i d_less_one, __m256 inverse) {
    const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(n, 1)), inverse));
    const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, d));
    return _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, d_less_one));
}

// The coverage weights of eight cells, already in lane order: false when no cell has coverage.
inline bool normal8_weights(__m256i cover, const normal8_terms& k, __m256i& cv, __m256i& hc, __m256i& keep) {
    cv = _mm256_min_epu32(_mm256_permutevar8x32_epi32(cover, k.cover_order), k.full);
    hc = _mm256_srli_epi32(_mm256_add_epi32(times257(cv), k.c127), 16);
    keep = _mm256_cmpeq_epi32(hc, _mm256_setzero_si256());
    return _mm256_movemask_epi8(keep) != -1;
}

// The three channels of eight cells whose alpha weights are all at least 1: (s hc 256 + c wd +
// 65534) / den, at most 65535.
inline void normal8_channels(__m256i w0, __m256i w1, __m256i hc, __m256i den, __m256i wd, const normal8_terms& k,
                             __m256i out[3]) {
    const __m256i den_less_one = _mm256_sub_epi32(den, k.one);
    const __m256 inverse = _mm256_mul_ps(_mm256_div_ps(k.two, _mm256_cvtepi32_ps(den)), k.below_one);
    const __m256i c[3] = {_mm256_srli_epi32(w0, 16), _mm256_and_si256(w1, k.low), _mm256_srli_epi32(w1, 16)};
    for (int ch = 0; ch < 3; ++ch) {
        const __m256i n =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(hc, k.s256[ch]), _mm256_mullo_epi32(c[ch], wd)), k.bias);
        out[ch] = _mm256_min_epu32(udiv8(n, den, den_less_one, inverse), k.most);
    }
}

// Eight cells held in x, y, z (their 96 bytes); cells without coverage keep every byte. Groups of
// opaque cells (alpha 65535: weight 256, the new alpha 65535, den 65536 - hc, wd 65536 - 257 hc)
// and of cells of alpha weight 0 (the colour is the source's) take short ways.
inline void normal8(__m256i& x, __m256i& y, __m256i& z, __m256i cv, __m256i hc, __m256i keep,
                    const normal8_terms& k) {
    const __m256i w0 = _mm256_blend_epi32(_mm256_blend_epi32(x, y, 0x92), z, 0x24);
    const __m256i w1 = _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(x, y, 0x24), z, 0x49), k.turn);
    const __m256i a = _mm256_and_si256(w0, k.low);
    const __m256i ha = _mm256_srli_epi32(_mm256_add_epi32(times257(a), k.c127), 16);
    __m256i alpha, colour[3];
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, k.most)) == -1) {
        alpha = k.most;
        normal8_channels(w0, w1, hc, _mm256_sub_epi32(k.c65536, hc), _mm256_sub_epi32(k.c65536, times257(hc)), k, colour);
    } else {
        alpha = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(k.c65536, cv), a), _mm256_slli_epi32(cv, 16)), 16);
        const __m256i empty = _mm256_cmpeq_epi32(ha, _mm256_setzero_si256());
        const int empty_lanes = _mm256_movemask_epi8(empty);
        if (empty_lanes == -1) {
            for (int ch = 0; ch < 3; ++ch) colour[ch] = k.s[ch];
        } else {
            const __m256i p = _mm256_srli_epi32(_mm256_add_epi32(times257(_mm256_mullo_epi32(ha, hc)), k.c128), 8);
            // A lane without coverage and with an empty cell has den 0: its quotient is not used.
            const __m256i den = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_add_epi32(ha, hc), 8), p);
            normal8_channels(w0, w1, hc, den, _mm256_sub_epi32(_mm256_slli_epi32(ha, 8), p), k, colour);
            if (empty_lanes != 0)
                for (int ch = 0; ch < 3; ++ch) colour[ch] = _mm256_blendv_epi8(colour[ch], k.s[ch], empty);
        }
    }
    const __m256i v0 = _mm256_blendv_epi8(_mm256_or_si256(alpha, _mm256_slli_epi32(colour[0], 16)), w0, keep);
    const __m256i v1 = _mm256_permutevar8x32_epi32(
        _mm256_blendv_epi8(_mm256_or_si256(colour[1], _mm256_slli_epi32(colour[2], 16)), w1, keep), k.turn_back);
    x = _mm256_blend_epi32(_mm256_blend_epi32(x, v0, 0x49), v1, 0x92);
    y = _mm256_blend_epi32(_mm256_blend_epi32(y, v0, 0x92), v1, 0x24);
    z = _mm256_blend_epi32(_mm256_blend_epi32(z, v0, 0x24), v1, 0x49);
}

#if defined(__AVX512F__) && defined(__AVX512BW__)
// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge source of their
// unmasked forms, which its uninitialised-value warning reports at every use (a known false
// report, mended in later compilers).
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The normal rule on sixteen cells at a time in three 512-bit registers (192 bytes): the first
// and second dwords of the cells are gathered into two registers in cell order, blended as
// normal8 does, and put back in place, the third dword of each cell untouched.
struct normal16_terms {
    __m512i s[3], s256[3];
    __m512i first_xy, first_z, second_xy, second_z;  // gathering indices
    __m512i back_x, back_y, back_z;                  // putting back: lane of v0 (0-15) or v1 (16-31)
    __m512i c127, c128, c65536, full, low, bias, most, one;
    __m512 two, below_one;
};

inline __m512i times257(__m512i v) { return _mm512_add_epi32(_mm512_slli_epi32(v, 8), v); }

// The masks of the dwords of x, y and z that are a cell's first or second dword.
constexpr __mmask16 kCellWordsX = 0xB6DB;   // dwords j with j % 3 != 2
constexpr __mmask16 kCellWordsY = 0xDB6D;   // dwords 16 + j with (16 + j) % 3 != 2
constexpr __mmask16 kCellWordsZ = 0x6DB6;   // dwords 32 + j with (32 + j) % 3 != 2
constexpr __mmask16 kFromZ = 0xF800;                 // cells 11 to 15 start in z

inline __m512i udiv16(__m512i n, __m512i d, __m512i d_less_one, __m512 inverse, const normal16_terms& k) {
    const __m512i q = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(n, 1)), inverse));
    const __m512i r = _mm512_sub_epi32(n, _mm512_mullo_epi32(q, d));
    return _mm512_mask_add_epi32(q, _mm512_cmpgt_epi32_mask(r, d_less_one), q, k.one);
}

inline void normal16_channels(__m512i w0, __m512i w1, __m512i hc, __m512i den, __m512i wd, const normal16_terms& k,
                              __m512i out[3]) {
    const __m512i den_less_one = _mm512_sub_epi32(den, k.one);
    const __m512 inverse = _mm512_mul_ps(_mm512_div_ps(k.two, _mm512_cvtepi32_ps(den)), k.below_one);
    const __m512i c[3] = {_mm512_srli_epi32(w0, 16), _mm512_and_si512(w1, k.low), _mm512_srli_epi32(w1, 16)};
    for (int ch = 0; ch < 3; ++ch) {
        const __m512i n =
            _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(hc, k.s256[ch]), _mm512_mullo_epi32(c[ch], wd)), k.bias);
        out[ch] = _mm512_min_epu32(udiv16(n, den, den_less_one, inverse, k), k.most);
    }
}

// Sixteen cells held in x, y, z with their coverage cover (16 bits each, widened): false, and
// nothing changed, when no cell is covered.
inline bool normal16(__m512i& x, __m512i& y, __m512i& z, __m512i cover, const normal16_terms& k) {
    const __m512i cv = _mm512_min_epu32(cover, k.full);
    const __m512i hc = _mm512_srli_epi32(_mm512_add_epi32(times257(cv), k.c127), 16);
    const __mmask16 blended = _mm512_test_epi32_mask(hc, hc);
    if (blended == 0) return false;
    const __m512i w0 = _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(x, k.first_xy, y), kFromZ, k.first_z, z);
    const __m512i w1 = _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(x, k.second_xy, y), kFromZ, k.second_z, z);
    const __m512i a = _mm512_and_si512(w0, k.low);
    const __m512i ha = _mm512_srli_epi32(_mm512_add_epi32(times257(a), k.c127), 16);
    __m512i alpha, colour[3];
    if (_mm512_cmpeq_epi32_mask(a, k.most) == 0xFFFF) {
        alpha = k.most;
        normal16_channels(w0, w1, hc, _mm512_sub_epi32(k.c65536, hc), _mm512_sub_epi32(k.c65536, times257(hc)), k, colour);
    } else {
        alpha = _mm512_srli_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(k.c65536, cv), a), _mm512_slli_epi32(cv, 16)), 16);
        const __mmask16 empty = _mm512_cmpeq_epi32_mask(ha, _mm512_setzero_si512());
        if (empty == 0xFFFF) {
            for (int ch = 0; ch < 3; ++ch) colour[ch] = k.s[ch];
        } else {
            const __m512i p = _mm512_srli_epi32(_mm512_add_epi32(times257(_mm512_mullo_epi32(ha, hc)), k.c128), 8);
            // A lane without coverage and with an empty cell has den 0: its quotient is not used.
            const __m512i den = _mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(ha, hc), 8), p);
            normal16_channels(w0, w1, hc, den, _mm512_sub_epi32(_mm512_slli_epi32(ha, 8), p), k, colour);
            for (int ch = 0; ch < 3; ++ch) colour[ch] = _mm512_mask_mov_epi32(colour[ch], empty, k.s[ch]);
        }
    }
    const __m512i v0 = _mm512_mask_mov_epi32(w0, blended, _mm512_or_si512(alpha, _mm512_slli_epi32(colour[0], 16)));
    const __m512i v1 = _mm512_mask_mov_epi32(w1, blended, _mm512_or_si512(colour[1], _mm512_slli_epi32(colour[2], 16)));
    x = _mm512_mask_mov_epi32(x, kCellWordsX, _mm512_permutex2var_epi32(v0, k.back_x, v1));
    y = _mm512_mask_mov_epi32(y, kCellWordsY, _mm512_permutex2var_epi32(v0, k.back_y, v1));
    z = _mm512_mask_mov_epi32(z, kCellWordsZ, _mm512_permutex2var_epi32(v0, k.back_z, v1));
    return true;
}

void normal_row(brush_span& span, const dab_kernel_params& params) {
    if (span.color_stride != 0) return normal_chunks(span, params);
    normal16_terms k;
    for (int ch = 0; ch < 3; ++ch) {
        k.s[ch] = _mm512_set1_epi32(span.colors[ch]);
        k.s256[ch] = _mm512_set1_epi32(span.colors[ch] << 8);
    }
    k.first_xy = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0);
    k.first_z = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 7, 10, 13);
    k.second_xy = _mm512_setr_epi32(1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0);
    k.second_z = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 8, 11, 14);
    // Putting back dwords base .. base + 15: dword 3i from lane i of v0, dword 3i + 1 from lane i
    // of v1 (16 + i); the third dwords (masked off) name any lane.
    k.back_x = _mm512_setr_epi32(0, 16, 0, 1, 17, 1, 2, 18, 2, 3, 19, 3, 4, 20, 4, 5);
    k.back_y = _mm512_setr_epi32(21, 5, 6, 22, 6, 7, 23, 7, 8, 24, 8, 9, 25, 9, 10, 26);
    k.back_z = _mm512_setr_epi32(10, 11, 27, 11, 12, 28, 12, 13, 29, 13, 14, 30, 14, 15, 31, 15);
    k.c127 = _mm512_set1_epi32(127);
    k.c128 = _mm512_set1_epi32(128);
    k.c65536 = _mm512_set1_epi32(65536);
    k.full = _mm512_set1_epi32(kFull);
    k.low = _mm512_set1_epi32(0xffff);
    k.bias = _mm512_set1_epi32(65534);
    k.most = _mm512_set1_epi32(65535);
    k.one = _mm512_set1_epi32(1);
    k.two = _mm512_set1_ps(2.0f);
    k.below_one = _mm512_set1_ps(1.0f - 1.0f / 1048576.0f);
    int i = 0;
    for (; i + 16 <= span.count; i += 16) {
        const __m512i cover = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(span.coverage + i)));
        int* at = reinterpret_cast<int*>(span.cells + i);
        __m512i x = _mm512_loadu_si512(at), y = _mm512_loadu_si512(at + 16), z = _mm512_loadu_si512(at + 32);
        if (!normal16(x, y, z, cover, k)) continue;
        _mm512_storeu_si512(at, x);
        _mm512_storeu_si512(at + 16, y);
        _mm512_storeu_si512(at + 32, z);
    }
    const int rest = span.count - i;
    if (rest == 0) return;
    // The last cells: lanes past them have no coverage, and their dwords are neither read nor
    // written.
    const __m512i cover = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(static_cast<__mmask16>((1u << rest) - 1), span.coverage + i));
    const int words = 3 * rest;
    auto first_words = [](int n) { return static_cast<__mmask16>(n <= 0 ? 0 : n >= 16 ? 0xFFFF : (1u << n) - 1); };
    const __mmask16 m0 = first_words(words), m1 = first_words(words - 16), m2 = first_words(words - 32);
    int* at = reinterpret_cast<int*>(span.cells + i);
    __m512i x = _mm512_maskz_loadu_epi32(m0, at), y = _mm512_maskz_loadu_epi32(m1, at + 16), z = _mm512_maskz_loadu_epi32(m2, at + 32);
    if (!normal16(x, y, z, cover, k)) return;
    _mm512_mask_storeu_epi32(at, m0, x);
    _mm512_mask_storeu_epi32(at + 16, m1, y);
    _mm512_mask_storeu_epi32(at + 32, m2, z);
}
#pragma GCC diagnostic pop
#else
void normal_row(brush_span& span, const dab_kernel_params& params) {
    if (span.color_stride != 0) return normal_chunks(span, params);
    // Eight cells without coverage cost a compare: the row's empty ends are not looked for.
    normal8_terms k;
    for (int ch = 0; ch < 3; ++ch) {
        k.s[ch] = _mm256_set1_epi32(span.colors[ch]);
        k.s256[ch] = _mm256_set1_epi32(span.colors[ch] << 8);
    }
    k.cover_order = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5);
    k.turn = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    k.turn_back = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    k.c127 = _mm256_set1_epi32(127);
    k.c128 = _mm256_set1_epi32(128);
    k.c65536 = _mm256_set1_epi32(65536);
    k.full = _mm256_set1_epi32(kFull);
    k.low = _mm256_set1_epi32(0xffff);
    k.bias = _mm256_set1_epi32(65534);
    k.most = _mm256_set1_epi32(65535);
    k.one = _mm256_set1_epi32(1);
    k.two = _mm256_set1_ps(2.0f);
    k.below_one = _mm256_set1_ps(1.0f - 1.0f / 1048576.0f);
    __m256i cv, hc, keep;
    int i = 0;
    for (; i + 8 <= span.count; i += 8) {
        const __m256i cover = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + i)));
        if (!normal8_weights(cover, k, cv, hc, keep)) continue;
        __m256i* at = reinterpret_cast<__m256i*>(span.cells + i);
        __m256i x = _mm256_loadu_si256(at), y = _mm256_loadu_si256(at + 1), z = _mm256_loadu_si256(at + 2);
        normal8(x, y, z, cv, hc, keep, k);
        _mm256_storeu_si256(at, x);
        _mm256_storeu_si256(at + 1, y);
        _mm256_storeu_si256(at + 2, z);
    }
    const int rest = span.count - i;
    if (rest == 0) return;
    // The last cells: lanes past them have no coverage, and their dwords are neither read nor
    // written.
    uint16_t tail_coverage[8] = {};
    for (int j = 0; j < rest; ++j) tail_coverage[j] = span.coverage[i + j];
    const __m256i cover = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail_coverage)));
    if (!normal8_weights(cover, k, cv, hc, keep)) return;
    const __m256i words = _mm256_set1_epi32(3 * rest);
    const __m256i m0 = _mm256_cmpgt_epi32(words, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i m1 = _mm256_cmpgt_epi32(words, _mm256_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15));
    const __m256i m2 = _mm256_cmpgt_epi32(words, _mm256_setr_epi32(16, 17, 18, 19, 20, 21, 22, 23));
    int* at = reinterpret_cast<int*>(span.cells + i);
    __m256i x = _mm256_maskload_epi32(at, m0), y = _mm256_maskload_epi32(at + 8, m1), z = _mm256_maskload_epi32(at + 16, m2);
    normal8(x, y, z, cv, hc, keep, k);
    _mm256_maskstore_epi32(at, m0, x);
    _mm256_maskstore_epi32(at + 8, m1, y);
    _mm256_maskstore_epi32(at + 16, m2, z);
}
#endif
#else
void normal_row(brush_span& span, const dab_kernel_params& params) { normal_chunks(span, params); }
#endif

// The common formula: alpha A' = D((65280 - cv) a + cv 65280) (a full cell stays as it is),
// each channel (w t + cv m) / (cv + w) with m = D(a f(s, t) + (65280 - a) s + 65280). Values
// above 65280 read as 65280.
struct common_terms {
    uint32_t cv, a, alpha, w, den;
    float inverse;
    bool copy, blend;
};
inline common_terms common_terms_of(uint32_t cv0, uint32_t a0) {
    common_terms t;
    t.cv = umin(cv0, kFull);
    t.a = umin(a0, kFull);
    t.alpha = pick(a0 >= kFull, a0, D((kFull - t.cv) * t.a + t.cv * kFull));
    t.w = t.a - D(t.cv * t.a);
    t.den = nonzero(t.cv + t.w);
    t.inverse = inverse_of(t.den);
    t.copy = a0 == 0;
    t.blend = t.alpha != 0;
    return t;
}
template <class F>
inline uint32_t common_channel(const common_terms& t, uint32_t s0, uint32_t c0) {
    const uint32_t s = umin(s0, kFull), c = umin(c0, kFull);
    const uint32_t m = D(t.a * F::f(s, c) + (kFull - t.a) * s + kFull);
    return pick(t.copy, s0, pick(t.blend, udiv(t.w * c + t.cv * m, t.den, t.inverse), c0));
}

template <class F>
struct common_kernel {
    static constexpr unsigned extra = extra_none;
    static void run(lanes& L, int n, const dab_kernel_params&) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const common_terms t = common_terms_of(L.cv[i], L.a[i]);
            const bool keep = L.cv[i] == 0;
            for (int ch = 0; ch < 3; ++ch)
                L.c[ch][i] = pick(keep, L.c[ch][i], common_channel<F>(t, L.s[ch][i], L.c[ch][i]));
            L.a[i] = pick(keep, L.a[i], t.alpha);
        }
    }
};

inline uint32_t hard_mix(uint32_t p, uint32_t q) {
    return pick(p > 32639, 2 * (32640 - D((kFull - q) * (kFull - p))), 2 * D(p * q));
}

struct f_multiply {
    static uint32_t f(uint32_t s, uint32_t t) { return 256 * ((((t >> 8) * (s >> 8) * 257) + 255) >> 16); }
};
struct f_screen {
    static uint32_t f(uint32_t s, uint32_t t) { return kFull - D((kFull - t) * (kFull - s)); }
};
struct f_add {
    static uint32_t f(uint32_t s, uint32_t t) { return umin(kFull, s + t); }
};
struct f_darken {
    static uint32_t f(uint32_t s, uint32_t t) { return umin(s, t); }
};
struct f_lighten {
    static uint32_t f(uint32_t s, uint32_t t) { return umax(s, t); }
};
struct f_difference {
    static uint32_t f(uint32_t s, uint32_t t) { return pick(t > s, t - s, s - t); }
};
struct f_linear_burn {
    static uint32_t f(uint32_t s, uint32_t t) { return pick(s + t > kFull, s + t - kFull, 0); }
};
struct f_linear_light {
    static uint32_t f(uint32_t s, uint32_t t) {
        return static_cast<uint32_t>(iclamp_full(static_cast<int32_t>(t + 2 * s) - static_cast<int32_t>(kFull)));
    }
};
struct f_hardlight {
    static uint32_t f(uint32_t s, uint32_t t) { return hard_mix(s, t); }
};
struct f_overlay {
    static uint32_t f(uint32_t s, uint32_t t) { return hard_mix(t, s); }
};
struct f_pinlight {
    static uint32_t f(uint32_t s, uint32_t t) {
        return pick(s > 32639, umax(t, 2 * s - kFull), umin(t, 2 * s));
    }
};

// Beta and alpha add: from coverage 255 the cell takes the source colour and a new alpha.
template <class Alpha>
struct copy_kernel {
    static constexpr unsigned extra = extra_none;
    static void run(lanes& L, int n, const dab_kernel_params&) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const uint32_t cv = L.cv[i], a = L.a[i];
            const bool keep = cv <= 254;
            for (int ch = 0; ch < 3; ++ch) L.c[ch][i] = pick(keep, L.c[ch][i], L.s[ch][i]);
            L.a[i] = pick(keep, a, Alpha::f(cv, a));
        }
    }
};
struct beta_alpha {
    static uint32_t f(uint32_t cv, uint32_t a) { return ((cv << 16) + (65536 - cv) * a) >> 16; }
};
struct added_alpha {
    static uint32_t f(uint32_t cv, uint32_t a) { return umin(65535, cv + a); }
};

inline uint32_t erased_alpha(uint32_t e, uint32_t a) {
    const uint32_t v = 65535 - (((65535 - a) * (65536 - e) + (e << 16)) >> 16);
    return pick(v >= 256, v, 0);
}

struct erase_kernel {
    static constexpr unsigned extra = alpha_only;
    static void run(lanes& L, int n, const dab_kernel_params&) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) L.a[i] = pick(L.cv[i] == 0, L.a[i], erased_alpha(L.cv[i], L.a[i]));
    }
};

struct erase_marked_kernel {
    static constexpr unsigned extra = extra_stamp | alpha_only;
    static void run(lanes& L, int n, const dab_kernel_params& params) {
        const int32_t target = params.target_stamp;
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const bool keep = (L.cv[i] == 0) | (L.a[i] == 0) | (static_cast<int32_t>(L.y[i]) != target);
            L.a[i] = pick(keep, L.a[i], erased_alpha(L.cv[i], L.a[i]));
        }
    }
};

struct mask_kernel {
    static constexpr unsigned extra = alpha_only;
    static void run(lanes& L, int n, const dab_kernel_params& params) {
        const uint32_t grey = params.mask_grey * kFull;
        const float inverse = inverse_of(65025);
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const uint32_t h = L.cv[i] >> 8;
            const uint32_t v = udiv((65025 - 255 * h) * L.a[i] + h * grey, 65025, inverse) + 1;
            L.a[i] = pick(h == 0, L.a[i], v);
        }
    }
};

// The border passes accumulate coverage into a cell byte: b' = (b 256 (65536 - cv) + cv 65536) >> 24.
inline uint32_t border_byte(uint32_t b, uint32_t cv) { return (b * 256 * (65536 - cv) + (cv << 16)) >> 24; }

struct border_inner_kernel {
    static constexpr unsigned extra = extra_border | alpha_only;
    static void run(lanes& L, int n, const dab_kernel_params&) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) L.x[i] = pick(L.cv[i] <= 254, L.x[i], border_byte(L.x[i], L.cv[i]));
    }
};

struct border_kernel {
    static constexpr unsigned extra = extra_border;
    static void run(lanes& L, int n, const dab_kernel_params& params) {
        const uint32_t b = params.border, ceiling = (256 - b) * 65535 / 256;
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const uint32_t cv = umin(L.cv[i], kFull);
            const bool keep = cv <= 254;
            const normal_terms t = normal_terms_of(cv, L.a[i]);
            for (int ch = 0; ch < 3; ++ch) L.c[ch][i] = pick(keep, L.c[ch][i], normal_blend(t, L.s[ch][i], L.c[ch][i]));
            const uint32_t outer = border_byte(L.y[i], cv);
            const uint32_t h = pick(outer > L.x[i], outer - L.x[i], 0);
            L.a[i] = pick(keep, L.a[i], umin(ceiling, t.alpha) + b * h);
            L.y[i] = pick(keep, L.y[i], outer);
        }
    }
};

// Mix mode 5: the cell is pulled toward the blended colour by n5, then exchanged with the
// paint load (lanes s and x) by n4 x cv >> 16.
inline void mix_exchange(lanes& L, int i, bool keep, const uint32_t mixed[3], uint32_t alpha,
                         const dab_kernel_params& params) {
    const uint32_t k5 = params.supplement, hc = params.mix * L.cv[i] >> 16;
    const uint32_t a1 = ((256 - k5) * L.a[i] + k5 * alpha) >> 8;
    for (int ch = 0; ch < 3; ++ch) {
        const uint32_t c1 = (k5 * mixed[ch] + (256 - k5) * L.c[ch][i]) >> 8, load = L.s[ch][i];
        L.s[ch][i] = pick(keep, load, (hc * c1 + (256 - hc) * load) >> 8);
        L.c[ch][i] = pick(keep, L.c[ch][i], ((256 - hc) * c1 + hc * load) >> 8);
    }
    const uint32_t load_alpha = L.x[i];
    L.x[i] = pick(keep, load_alpha, (hc * a1 + (256 - hc) * load_alpha) >> 8);
    L.a[i] = pick(keep, L.a[i], ((256 - hc) * a1 + hc * load_alpha) >> 8);
}

struct mix_normal_kernel {
    static constexpr unsigned extra = extra_load;
    static void run(lanes& L, int n, const dab_kernel_params& params) {
        const uint32_t colour[3] = {params.const_b, params.const_g, params.const_r};
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const normal_terms t = normal_terms_of(umin(L.cv[i], kFull), L.a[i]);
            uint32_t mixed[3];
            for (int ch = 0; ch < 3; ++ch) mixed[ch] = normal_blend(t, colour[ch], L.c[ch][i]);
            mix_exchange(L, i, t.hc == 0, mixed, t.alpha, params);
        }
    }
};

template <class F>
struct mix_common_kernel {
    static constexpr unsigned extra = extra_load;
    static void run(lanes& L, int n, const dab_kernel_params& params) {
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const common_terms t = common_terms_of(L.cv[i], L.a[i]);
            uint32_t mixed[3];
            for (int ch = 0; ch < 3; ++ch) mixed[ch] = common_channel<F>(t, L.s[ch][i], L.c[ch][i]);
            mix_exchange(L, i, L.cv[i] == 0, mixed, t.alpha, params);
        }
    }
};

void pressure_erase(brush_span& span, uint32_t strength, uint32_t amount) {
    lanes L;
    for (int at = 0; at < span.count; at += kChunk) {
        const int n = imin(kChunk, span.count - at);
        for (int i = 0; i < n; ++i) {
            L.cv[i] = span.coverage[at + i];
            L.a[i] = span.cells[at + i].alpha;
        }
#pragma GCC ivdep
        for (int i = 0; i < n; ++i) {
            const uint32_t e = umin(65535, strength * L.cv[i] >> 11), a = L.a[i];
            L.a[i] = pick(e == 0, a, (erased_alpha(e, a) * amount + (256 - amount) * a) >> 8);
        }
        for (int i = 0; i < n; ++i) span.cells[at + i].alpha = static_cast<uint16_t>(L.a[i]);
    }
}

// The low 16 bits of tip x opacity are those of the 16-bit product: the loop multiplies in
// 16-bit lanes.
void tip_coverage(const uint16_t* tip, uint16_t* out, int count, uint32_t opacity) {
    const uint16_t k = static_cast<uint16_t>(opacity);
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(tip[i] * k);
}

// The four rows of running sums that tip row r reads (box_spans).
struct box_row_sums {
    const uint32_t *before, *first, *last, *after;
};

// Each tip row from its four rows of running sums by cover (span, sums, out), then the row's
// columns past `columns` cleared.
template <class Cover>
void each_box_row(const tip_rows_job& job, Cover cover) {
    constexpr int kSpans = 64;
    box_span spans[kSpans];
    for (int r = 0; r < job.side; ++r) {
        if (!job.row_spans && r % kSpans == 0) box_spans(job.step, job.phase, job.rows, r, imin(kSpans, job.side - r), spans);
        const box_span& s = job.row_spans ? job.row_spans[r] : spans[r % kSpans];
        const box_row_sums sums = {job.sums + s.before * job.sums_stride, job.sums + s.first * job.sums_stride,
                                   job.sums + s.last * job.sums_stride, job.sums + s.after * job.sums_stride};
        uint16_t* out = job.tip + r * job.tip_stride;
        cover(s, sums, out);
        for (int x = job.columns; x < job.side; ++x) out[x] = 0;
    }
}

#if defined(__AVX512F__)
// Sixteen columns at a time, the last ones under a mask: nothing is read past a row's columns.
void box_rows(const tip_rows_job& job) {
    const __m512i step = _mm512_set1_epi32(job.step);
    each_box_row(job, [&](const box_span& s, const box_row_sums& in, uint16_t* out) {
        const __m512i w_last = _mm512_set1_epi32(static_cast<int>(s.w_last));
        const __m512i w_before = _mm512_set1_epi32(static_cast<int>(s.w_before));
        for (int x = 0; x < job.columns; x += 16) {
            const int n = imin(16, job.columns - x);
            const __mmask16 m = static_cast<__mmask16>(n == 16 ? 0xFFFFu : (1u << n) - 1);
            const __m512i b = _mm512_maskz_loadu_epi32(m, in.before + x), f = _mm512_maskz_loadu_epi32(m, in.first + x);
            const __m512i l = _mm512_maskz_loadu_epi32(m, in.last + x), a = _mm512_maskz_loadu_epi32(m, in.after + x);
            const __m512i v = _mm512_add_epi32(
                _mm512_add_epi32(_mm512_mullo_epi32(step, _mm512_sub_epi32(l, f)), _mm512_mullo_epi32(w_last, _mm512_sub_epi32(a, l))),
                _mm512_mullo_epi32(w_before, _mm512_sub_epi32(f, b)));
            _mm512_mask_cvtepi32_storeu_epi16(out + x, m, _mm512_maskz_srli_epi32(0xFFFF, v, 16));
        }
    });
}
#else
// Eight columns at a time.
void box_rows(const tip_rows_job& job) {
    constexpr int kBlock = 8;
    const uint32_t step = static_cast<uint32_t>(job.step);
    each_box_row(job, [&](const box_span& s, const box_row_sums& in, uint16_t* out) {
        for (int x = 0; x < job.columns; x += kBlock) {
            uint16_t v[kBlock];
#pragma GCC ivdep
            for (int i = 0; i < kBlock; ++i)
                v[i] = static_cast<uint16_t>((step * (in.last[x + i] - in.first[x + i]) + s.w_last * (in.after[x + i] - in.last[x + i]) +
                                              s.w_before * (in.first[x + i] - in.before[x + i])) >> 16);
            std::memcpy(out + x, v, sizeof(uint16_t) * static_cast<size_t>(imin(kBlock, job.columns - x)));
        }
    });
}
#endif

// Column by column from x on, each carrying its after and last to the next.
void pass_columns_from(const uint32_t* areas, const pass_columns& columns, int x, uint32_t first, uint32_t last_before,
                       uint32_t* out) {
    for (; x < columns.count; ++x) {
        const uint32_t last = areas[columns.last[x]], after = areas[columns.after[x]];
        out[x] = columns.step * (last - first) + columns.w_last[x] * (after - last) + columns.w_before[x] * (first - last_before);
        first = after;
        last_before = last;
    }
}

#if defined(__AVX512F__)
// Sixteen columns at a time: their last and after inputs gathered, their first and before inputs
// the previous lanes' after and last, carried across from the block before. A few last columns
// cost less one by one than another gather.
void pass_row(const uint32_t* areas, const pass_columns& columns, uint32_t* out) {
    constexpr int kFewest = 8;
    const __m512i step = _mm512_set1_epi32(static_cast<int>(columns.step));
    __m512i after_before = _mm512_set1_epi32(static_cast<int>(areas[columns.first]));
    __m512i last_before = after_before;
    int x = 0;
    for (; columns.count - x >= kFewest; x += 16) {
        const int n = imin(16, columns.count - x);
        const __mmask16 m = static_cast<__mmask16>(n == 16 ? 0xFFFFu : (1u << n) - 1);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i last = _mm512_mask_i32gather_epi32(zero, m, _mm512_maskz_loadu_epi32(m, columns.last + x), areas, 4);
        const __m512i after = _mm512_mask_i32gather_epi32(zero, m, _mm512_maskz_loadu_epi32(m, columns.after + x), areas, 4);
        const __m512i first = _mm512_maskz_alignr_epi32(0xFFFF, after, after_before, 15);
        const __m512i before = _mm512_maskz_alignr_epi32(0xFFFF, last, last_before, 15);
        const __m512i w_last = _mm512_maskz_loadu_epi32(m, columns.w_last + x);
        const __m512i w_before = _mm512_maskz_loadu_epi32(m, columns.w_before + x);
        const __m512i v = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(step, _mm512_sub_epi32(last, first)),
                             _mm512_mullo_epi32(w_last, _mm512_sub_epi32(after, last))),
            _mm512_mullo_epi32(w_before, _mm512_sub_epi32(first, before)));
        _mm512_mask_storeu_epi32(out + x, m, v);
        after_before = after;
        last_before = last;
    }
    if (x >= columns.count) return;
    // The carried values of column x - 1 (or of column 0's first input).
    const uint32_t first = x == 0 ? areas[columns.first] : areas[columns.after[x - 1]];
    const uint32_t before = x == 0 ? first : areas[columns.last[x - 1]];
    pass_columns_from(areas, columns, x, first, before, out);
}
#else
void pass_row(const uint32_t* areas, const pass_columns& columns, uint32_t* out) {
    const uint32_t first = areas[columns.first];
    pass_columns_from(areas, columns, 0, first, first, out);
}
#endif

void pass_rows(const pass_rows_job& job, const pass_columns& columns) {
    for (int i = 0; i < job.row_count; ++i) {
        const int64_t k = job.rows[i];
        pass_row(job.areas + k * job.areas_stride, columns, job.out + k * job.out_stride);
    }
}

template <class K>
constexpr dab_row_kernel row_kernel() {
    return run_chunks<K>;
}

const dab_kernel_set kernels = {
    normal_row,
    row_kernel<common_kernel<f_multiply>>(),
    row_kernel<common_kernel<f_screen>>(),
    row_kernel<common_kernel<f_add>>(),
    row_kernel<common_kernel<f_darken>>(),
    row_kernel<common_kernel<f_lighten>>(),
    row_kernel<common_kernel<f_difference>>(),
    row_kernel<common_kernel<f_linear_burn>>(),
    row_kernel<common_kernel<f_linear_light>>(),
    row_kernel<common_kernel<f_hardlight>>(),
    row_kernel<common_kernel<f_overlay>>(),
    row_kernel<common_kernel<f_pinlight>>(),
    row_kernel<copy_kernel<beta_alpha>>(),
    row_kernel<copy_kernel<added_alpha>>(),
    row_kernel<mix_normal_kernel>(),
    row_kernel<mix_common_kernel<f_multiply>>(),
    row_kernel<mix_common_kernel<f_screen>>(),
    row_kernel<erase_kernel>(),
    row_kernel<erase_marked_kernel>(),
    row_kernel<mask_kernel>(),
    row_kernel<border_inner_kernel>(),
    row_kernel<border_kernel>(),
    pressure_erase,
    tip_coverage,
    box_rows,
    pass_rows,
    covered,
};

}  // namespace

const dab_kernel_set& kernel_set() { return kernels; }

}  // namespace paint::KV_DAB_ISA
