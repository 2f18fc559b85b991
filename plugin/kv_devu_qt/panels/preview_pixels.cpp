#include "kv_devu_qt/panels/preview_pixels.h"

#include <immintrin.h>

#include <cstring>

namespace kvdevu {

namespace {

// One row: every pixel but the last is read as a 4-byte word (the byte after it belongs to the
// next pixel or the row's padding), the last byte by byte so that nothing past the row is read.
void convert_row(const uint8_t* src, uint32_t* dst, int w) {
    for (int x = 0; x + 1 < w; ++x, src += 3) {
        uint32_t v;
        std::memcpy(&v, src, 4);
        // (b, g, r, next) as a little-endian word: shifting out "next" and reversing the bytes
        // gives (r, g, b, 0).
        dst[x] = __builtin_bswap32(v << 8) | 0xFF000000u;
    }
    dst[w - 1] = uint32_t(src[2]) | uint32_t(src[1]) << 8 | uint32_t(src[0]) << 16 | 0xFF000000u;
}

// Four pixels a step with a byte shuffle, while the 16 bytes loaded stay within the row; the
// rest as above.
__attribute__((target("ssse3"))) void convert_row_ssse3(const uint8_t* src, uint32_t* dst, int w) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; (x + 4) * 3 + 4 <= w * 3; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(x) * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_shuffle_epi8(p, order), alpha));
    }
    if (x < w) convert_row(src + size_t(x) * 3, dst + x, w - x);
}

}  // namespace

void bgr_rows_to_rgba(const KvPixelDesc& desc, uint8_t* out) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    const int w = desc.width, h = desc.height;
    for (int r = 0; r < h; ++r) {
        const uint8_t* src = desc.bits + size_t(h - 1 - r) * size_t(desc.stride);
        uint32_t* dst = reinterpret_cast<uint32_t*>(out + size_t(r) * size_t(w) * 4);
        if (ssse3) {
            convert_row_ssse3(src, dst, w);
        } else {
            convert_row(src, dst, w);
        }
    }
}

void bgr_rows_to_rgba_reference(const KvPixelDesc& desc, uint8_t* out) {
    const int w = desc.width, h = desc.height;
    for (int r = 0; r < h; ++r) {
        const uint8_t* src = desc.bits + size_t(h - 1 - r) * size_t(desc.stride);
        uint8_t* dst = out + size_t(r) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, src += 3, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = 255;
        }
    }
}

}  // namespace kvdevu
