/*
 * Converts between interleaved four-byte pixels and four separate byte planes, in vector blocks
 * with a plain loop for the rest. Each fast function keeps the index it reached and passes the
 * leftover pixels to its reference function, which does the whole row in a build without SSE2 or
 * AVX2. Joining has an extra stage in front: AVX2 blocks first, then SSE2 from where those
 * stopped. The only shared state is an atomic switch that turns the AVX2 stage off.
 */
#include "paint/formats/psd_planes.h"

#include <atomic>

#include "paint/base/cpu_features.h"
#include "paint/formats/psd_planes_avx2.h"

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
    // The mask leaves 0 to 255 in each 32-bit lane, so neither saturating pack below can clip a
    // value. Pixel bytes 10 20 30 40 (hex) load as 0x40302010; with Shift 8 the lane becomes 0x20,
    // the second byte.
    const __m128i low = _mm_set1_epi32(0xFF);
    __m128i lanes[4];
    for (int k = 0; k < 4; ++k)
        lanes[k] = _mm_and_si128(_mm_srli_epi32(pixels[k], Shift), low);
    return _mm_packus_epi16(_mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
}

// Sixteen bytes of a channel's row, or of `missing` when the channel is absent.
__m128i channel_bytes(const uint8_t* row, int64_t i, __m128i missing)
{
    return row ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)) : missing;
}
#endif

std::atomic<bool> g_planes_baseline_only{false};

bool planes_use_avx2()
{
    // The processor is queried once, on the first call; the switch is read each time, so a change
    // takes effect from the next row.
    static const bool avx2 = cpu_has_avx2();
    return avx2 && !g_planes_baseline_only.load(std::memory_order_relaxed);
}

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
    // With 37 pixels the loop stops at i = 32 and the last 5 go here.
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

void join_bgra_row(uint8_t* pixels, const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a,
                   int64_t count)
{
    // For 55 pixels with AVX2, 32 are joined here, 16 in the SSE2 loop and 7 in the plain one.
    int64_t i = planes_use_avx2() ? psd_avx2::join_bgra_row(pixels, b, g, r, a, count) : 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi8(-1);
    for (; i + 16 <= count; i += 16) {
        const __m128i vb = channel_bytes(b, i, zero), vg = channel_bytes(g, i, zero);
        const __m128i vr = channel_bytes(r, i, zero), va = channel_bytes(a, i, opaque);
        // Pairing bytes gives b g and r a; pairing those 16-bit units below gives b g r a, four
        // pixels to a register.
        const __m128i bg_low = _mm_unpacklo_epi8(vb, vg), bg_high = _mm_unpackhi_epi8(vb, vg);
        const __m128i ra_low = _mm_unpacklo_epi8(vr, va), ra_high = _mm_unpackhi_epi8(vr, va);
        __m128i* out = reinterpret_cast<__m128i*>(pixels + 4 * i);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bg_high, ra_high));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
#endif
    // A missing channel has to stay null: offset by i it would look present, and the plain loop
    // would read through it.
    auto from = [i](const uint8_t* row) { return row ? row + i : nullptr; };
    join_bgra_row_reference(pixels + 4 * i, from(b), from(g), from(r), from(a), count - i);
}

void join_bgra_row_reference(uint8_t* pixels, const uint8_t* b, const uint8_t* g, const uint8_t* r,
                             const uint8_t* a, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, pixels += 4) {
        pixels[0] = b ? b[i] : 0;
        pixels[1] = g ? g[i] : 0;
        pixels[2] = r ? r[i] : 0;
        pixels[3] = a ? a[i] : 255;
    }
}

bool use_baseline_psd_plane_kernels(bool baseline) { return g_planes_baseline_only.exchange(baseline); }

}  // namespace paint
