// The AVX2 copy of the DIB row kernels (this file is built with -mavx2); used when the processor
// has it. Eight pixels at a time, each 128-bit half of a register holding four of them; a half's
// twelve bytes of 24-bit pixels are stored sixteen at a time, the four extra bytes overwritten by
// the next store, except at the end of the row, which is stored to the byte.
#include "paint/bitmap/dib_rows.h"

#include <immintrin.h>

namespace paint::dib_avx2 {

namespace {

// Four 32-bit pixels of each half to their first three bytes, in the half's twelve low bytes.
__m256i compact_bgr(__m256i bgra) {
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                           9, 10, 12, 13, 14, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(bgra, order);
}

// Stores the twelve low bytes of each half at out and out + 12; with exact, nothing past them.
void store_twice_twelve(uint8_t* out, __m256i v, bool exact) {
    const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lo);
    if (!exact) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), hi);
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12), hi);
    const int last = _mm_extract_epi32(hi, 2);
    __builtin_memcpy(out + 20, &last, 4);
}

// The sums of horizontal pixel pairs of 16 24-bit pixels (48 bytes at p): each half's four pairs
// as 16-bit blue, green, red and zero, pairs (0, 1) and (2, 3) in the first register, (4, 5) and
// (6, 7) in the second.
void pair_sums(const uint8_t* p, __m256i& first, __m256i& second) {
    const __m256i a = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 24), reinterpret_cast<const __m128i*>(p));
    const __m256i b =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 32), reinterpret_cast<const __m128i*>(p + 8));
    // a holds a half's bytes 0-15, b its bytes 8-23; pixel k is bytes 3k to 3k + 2.
    const __m256i even_a = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, -1, -1, 6, -1, 7, -1, 8, -1, -1, -1, 0, -1, 1, -1, 2,
                                            -1, -1, -1, 6, -1, 7, -1, 8, -1, -1, -1);
    const __m256i odd_a = _mm256_setr_epi8(3, -1, 4, -1, 5, -1, -1, -1, 9, -1, 10, -1, 11, -1, -1, -1, 3, -1, 4, -1, 5,
                                           -1, -1, -1, 9, -1, 10, -1, 11, -1, -1, -1);
    const __m256i even_b = _mm256_setr_epi8(4, -1, 5, -1, 6, -1, -1, -1, 10, -1, 11, -1, 12, -1, -1, -1, 4, -1, 5, -1,
                                            6, -1, -1, -1, 10, -1, 11, -1, 12, -1, -1, -1);
    const __m256i odd_b = _mm256_setr_epi8(7, -1, 8, -1, 9, -1, -1, -1, 13, -1, 14, -1, 15, -1, -1, -1, 7, -1, 8, -1,
                                           9, -1, -1, -1, 13, -1, 14, -1, 15, -1, -1, -1);
    first = _mm256_add_epi16(_mm256_shuffle_epi8(a, even_a), _mm256_shuffle_epi8(a, odd_a));
    second = _mm256_add_epi16(_mm256_shuffle_epi8(b, even_b), _mm256_shuffle_epi8(b, odd_b));
}

}  // namespace

int bgra_to_bgr_row(uint8_t* bgr, const uint8_t* bgra, int n) {
    const int groups = n / 8;
    for (int g = 0; g < groups; ++g) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra + 32 * g));
        store_twice_twelve(bgr + 24 * g, compact_bgr(v), g + 1 == groups);
    }
    return 8 * groups;
}

int reduce_2x2_row(uint8_t* t, const uint8_t* a, const uint8_t* b, int n) {
    const int groups = n / 8;
    for (int g = 0; g < groups; ++g) {
        __m256i a01, a23, b01, b23;
        pair_sums(a + 48 * g, a01, a23);
        pair_sums(b + 48 * g, b01, b23);
        const __m256i s01 = _mm256_srli_epi16(_mm256_add_epi16(a01, b01), 2);
        const __m256i s23 = _mm256_srli_epi16(_mm256_add_epi16(a23, b23), 2);
        store_twice_twelve(t + 24 * g, compact_bgr(_mm256_packus_epi16(s01, s23)), g + 1 == groups);
    }
    return 8 * groups;
}

}  // namespace paint::dib_avx2
