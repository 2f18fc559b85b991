// The AVX2 copy of the HSV filter's rows (this file is built with -mavx2); used when the
// processor has it. Eight pixels at a time in 32-bit lanes: the two divisions of the conversion
// to HSV are taken in single precision and corrected by one either way to the truncated integer
// quotient, the curves are gathered from the widened tables, and the sector's choice of v, p, q
// and t is made with masks.
#include "paint/filter/filter_rows.h"

#include <immintrin.h>

namespace paint::filter_avx2 {

namespace {

// n / d truncated for 0 <= n < 2^24 and 0 < d < 2^16: the single-precision quotient lies within
// one of it.
__m256i divide(__m256i n, __m256i d)
{
    __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
    const __m256i product = _mm256_mullo_epi32(q, d);
    // q x d > n: one less; (q + 1) x d <= n: one more.
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(product, n));
    const __m256i next = _mm256_add_epi32(_mm256_mullo_epi32(q, d), d);
    return _mm256_sub_epi32(q, _mm256_cmpgt_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(1)), next));
}

inline __m256i select(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }
inline __m256i equal(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }

// Red, green, blue of the filtered pixels as three registers of lanes.
void filter_pixels(__m256i px, const filter_hsv_tables& t, __m256i out[3])
{
    const __m256i byte = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    const __m256i b = _mm256_and_si256(px, byte), g = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte),
                  r = _mm256_and_si256(_mm256_srli_epi32(px, 16), byte);
    const __m256i max = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
    const __m256i d = _mm256_sub_epi32(max, _mm256_min_epi32(r, _mm256_min_epi32(g, b)));
    const __m256i grey_in = equal(d, zero);
    const __m256i one = _mm256_set1_epi32(1);
    // Divisors of grey lanes become 1; their results are replaced below.
    const __m256i safe_max = select(grey_in, one, max), safe_d = select(grey_in, one, d);
    const __m256i sat = _mm256_andnot_si256(grey_in, divide(_mm256_mullo_epi32(d, byte), safe_max));
    const __m256i green_max = equal(g, max);
    const __m256i blue_max = _mm256_andnot_si256(green_max, equal(b, max));
    const __m256i num = select(green_max, _mm256_sub_epi32(b, r), select(blue_max, _mm256_sub_epi32(r, g), _mm256_sub_epi32(g, b)));
    const __m256i base = select(green_max, _mm256_set1_epi32(120),
                                select(blue_max, _mm256_set1_epi32(240),
                                       _mm256_and_si256(_mm256_cmpgt_epi32(b, g), _mm256_set1_epi32(360))));
    const __m256i magnitude = divide(_mm256_mullo_epi32(_mm256_abs_epi32(num), _mm256_set1_epi32(60)), safe_d);
    const __m256i sign = _mm256_srai_epi32(num, 31);
    __m256i hue = _mm256_add_epi32(base, _mm256_sub_epi32(_mm256_xor_si256(magnitude, sign), sign));
    hue = _mm256_andnot_si256(_mm256_or_si256(grey_in, equal(hue, _mm256_set1_epi32(360))), hue);

    const __m256i h = _mm256_i32gather_epi32(t.hue, hue, 4);
    const __m256i s = _mm256_i32gather_epi32(t.saturation, sat, 4);
    const __m256i v = _mm256_i32gather_epi32(t.value, max, 4);
    const __m256i f = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(h, _mm256_set1_epi32(1092)), _mm256_set1_epi32(128)), 8),
        byte);
    const __m256i p = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(byte, s), v), 8);
    const __m256i q = _mm256_srli_epi32(
        _mm256_mullo_epi32(_mm256_sub_epi32(byte, _mm256_srli_epi32(_mm256_mullo_epi32(s, f), 8)), v), 8);
    const __m256i u = _mm256_srli_epi32(
        _mm256_mullo_epi32(
            _mm256_sub_epi32(byte, _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(byte, f), s), 8)), v),
        8);
    // h / 60 for h below 360.
    const __m256i sector = _mm256_srli_epi32(_mm256_mullo_epi32(h, _mm256_set1_epi32(2185)), 17);
    const __m256i s0 = equal(sector, zero), s1 = equal(sector, one), s2 = equal(sector, _mm256_set1_epi32(2)),
                  s3 = equal(sector, _mm256_set1_epi32(3)), s4 = equal(sector, _mm256_set1_epi32(4));
    // By sector: 0 (v, t, p), 1 (q, v, p), 2 (p, v, t), 3 (p, q, v), 4 (t, p, v), 5 (v, p, q).
    __m256i red = select(s1, q, select(_mm256_or_si256(s2, s3), p, select(s4, u, v)));
    __m256i green = select(s0, u, select(_mm256_or_si256(s1, s2), v, select(s3, q, p)));
    __m256i blue = select(_mm256_or_si256(s0, s1), p, select(s2, u, select(_mm256_or_si256(s3, s4), v, q)));
    const __m256i grey_out = equal(s, zero);
    out[0] = select(grey_out, v, red);
    out[1] = select(grey_out, v, green);
    out[2] = select(grey_out, v, blue);
}

// F + (((O - F) x (65535 - 257 m) + 256) >> 16), lane by lane.
inline __m256i blend(__m256i filtered, __m256i original, __m256i h)
{
    const __m256i mixed = _mm256_mullo_epi32(_mm256_sub_epi32(original, filtered), h);
    return _mm256_add_epi32(filtered, _mm256_srai_epi32(_mm256_add_epi32(mixed, _mm256_set1_epi32(256)), 16));
}

}  // namespace

int hsv_row(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, const filter_hsv_tables& t)
{
    const __m256i byte = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
        __m256i rgb[3];
        filter_pixels(px, t, rgb);
        if (mask) {
            const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)));
            const __m256i h = _mm256_sub_epi32(_mm256_set1_epi32(65535), _mm256_mullo_epi32(m, _mm256_set1_epi32(257)));
            rgb[0] = blend(rgb[0], _mm256_and_si256(_mm256_srli_epi32(px, 16), byte), h);
            rgb[1] = blend(rgb[1], _mm256_and_si256(_mm256_srli_epi32(px, 8), byte), h);
            rgb[2] = blend(rgb[2], _mm256_and_si256(px, byte), h);
        }
        // Alpha is never written, nor are pixels of weight 0.
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
        const __m256i alpha = _mm256_andnot_si256(_mm256_set1_epi32(0x00ffffff), before);
        __m256i out = _mm256_or_si256(_mm256_or_si256(alpha, _mm256_slli_epi32(rgb[0], 16)),
                                      _mm256_or_si256(_mm256_slli_epi32(rgb[1], 8), rgb[2]));
        if (mask)
            out = select(equal(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i))),
                               _mm256_setzero_si256()),
                         before, out);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), out);
    }
    return i;
}

}  // namespace paint::filter_avx2
