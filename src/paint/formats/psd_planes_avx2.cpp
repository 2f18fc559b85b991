/*
 * Interleaves up to four channel rows into BGRA pixels with 256-bit registers, in whole blocks
 * only. The remainder is left to the caller, which continues from the returned index. Nothing here
 * checks the processor, so the caller must do that first.
 */
#include "paint/formats/psd_planes_avx2.h"

#include <immintrin.h>

namespace paint {
namespace psd_avx2 {

namespace {

__m256i channel_bytes(const uint8_t* row, int64_t i, __m256i missing)
{
    return row ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)) : missing;
}

}  // namespace

int64_t join_bgra_row(uint8_t* pixels, const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a,
                      int64_t count)
{
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi8(-1);
    int64_t i = 0;
    // A count of 70 joins 64 pixels and returns 64; a count below 32 writes nothing and returns 0.
    for (; i + 32 <= count; i += 32) {
        const __m256i vb = channel_bytes(b, i, zero), vg = channel_bytes(g, i, zero);
        const __m256i vr = channel_bytes(r, i, zero), va = channel_bytes(a, i, opaque);
        // The unpacks work within each 128-bit half: pixels 0-15 in the low halves, 16-31 in the
        // high ones, so the halves are put in order before storing.
        const __m256i bg_low = _mm256_unpacklo_epi8(vb, vg), bg_high = _mm256_unpackhi_epi8(vb, vg);
        const __m256i ra_low = _mm256_unpacklo_epi8(vr, va), ra_high = _mm256_unpackhi_epi8(vr, va);
        const __m256i p0 = _mm256_unpacklo_epi16(bg_low, ra_low);    // 0-3, 16-19
        const __m256i p1 = _mm256_unpackhi_epi16(bg_low, ra_low);    // 4-7, 20-23
        const __m256i p2 = _mm256_unpacklo_epi16(bg_high, ra_high);  // 8-11, 24-27
        const __m256i p3 = _mm256_unpackhi_epi16(bg_high, ra_high);  // 12-15, 28-31
        __m256i* out = reinterpret_cast<__m256i*>(pixels + 4 * i);
        // Selector 0x20 joins the two low halves, here pixels 0-3 and 4-7; 0x31 joins the high
        // ones, so p0 and p1 also supply pixels 16-23 for the third register.
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    return i;
}

}  // namespace psd_avx2
}  // namespace paint
