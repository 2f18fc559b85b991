#include "paint/formats/psd_planes.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace paint {

namespace {

#ifdef __SSE2__
// Byte Shift / 8 of each pixel of the four registers (sixteen pixels) as sixteen bytes.
template <int Shift>
__m128i take_byte(const __m128i (&pixels)[4])
{
    const __m128i low = _mm_set1_epi32(0xFF);
    __m128i lanes[4];
    for (int k = 0; k < 4; ++k)
        lanes[k] = _mm_and_si128(_mm_srli_epi32(pixels[k], Shift), low);
    return _mm_packus_epi16(_mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
}
#endif

}  // namespace

void split_bgra_row(const uint8_t* pixels, int64_t count, uint8_t* b, uint8_t* g, uint8_t* r, uint8_t* a)
{
    int64_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= count; i += 16) {
        __m128i v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * i + 16 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), take_byte<0>(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(g + i), take_byte<8>(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), take_byte<16>(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), take_byte<24>(v));
    }
#endif
    split_bgra_row_reference(pixels + 4 * i, count - i, b + i, g + i, r + i, a + i);
}

void split_bgra_row_reference(const uint8_t* pixels, int64_t count, uint8_t* b, uint8_t* g, uint8_t* r,
                              uint8_t* a)
{
    for (int64_t i = 0; i < count; ++i) {
        b[i] = pixels[4 * i];
        g[i] = pixels[4 * i + 1];
        r[i] = pixels[4 * i + 2];
        a[i] = pixels[4 * i + 3];
    }
}

}  // namespace paint
