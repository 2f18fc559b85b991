// The loops of the view kernels' runs. Not a normal header: view_kernels.cpp and
// view_kernels_avx2.cpp each include it once, with KV_VIEW_ISA naming the namespace of their copy,
// and compile it for their instruction set. Everything here has internal linkage.
//
// The AVX2 bilinear sum is taken as ((P00 (255 - wx) + P10 wx) (255 - wy) + (P01 (255 - wx) + P11 wx) wy),
// the four-weight sum of the plain kernels rearranged: the integers are the same, so the result
// shifted by 16 is the same to the bit.
#include <cstring>

#include "paint/view/view_runs.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace paint::KV_VIEW_ISA {
namespace {

// Gives each sample of a run to `sample` (its pixel, x, y), which returns the sample's three bytes
// as the low bytes of a 32-bit value. All but the run's last sample are stored as four bytes, the
// fourth being the next sample's first byte, which that sample stores again. A Level run keeps to
// one image row (cy is 0). With Ahead, the memory of the pixel run.ahead on (and with AheadRows 2
// of the one below it) is asked for; that position may lie anywhere, so its address is formed as
// an integer.
template <bool Level, bool Ahead, int AheadRows, class Sample>
void walk(const view_rows& image, const view_run& run, uint8_t* out, Sample sample) {
    const uint8_t* const top = image.top;
    const int64_t stride = image.stride, cx = run.cx, cy = Level ? 0 : run.cy, ax = run.ahead_x, ay = run.ahead_y;
    const uint8_t* const row = top - (run.y >> 16) * stride;
    const auto at = [&](int64_t x, int64_t y) { return (Level ? row : top - (y >> 16) * stride) + (x >> 16) * 3; };
    const int last = run.n - 1;
    int64_t x = run.x, y = run.y;
    for (int k = 0; k < last; ++k, x += cx, y += cy, out += 3) {
        if (Ahead) {
            const uintptr_t p = reinterpret_cast<uintptr_t>(top) - static_cast<uintptr_t>(((y + ay) >> 16) * stride) +
                                static_cast<uintptr_t>(((x + ax) >> 16) * 3);
            __builtin_prefetch(reinterpret_cast<const void*>(p));
            if (AheadRows == 2) __builtin_prefetch(reinterpret_cast<const void*>(p - static_cast<uintptr_t>(stride)));
        }
        const uint32_t bgr = sample(at(x, y), x, y);
        std::memcpy(out, &bgr, 4);
    }
    if (last < 0) return;
    const uint32_t bgr = sample(at(x, y), x, y);
    std::memcpy(out, &bgr, 3);
}

// A level run reads its row in order, which the processor foresees by itself.
template <int AheadRows, class Level, class Slanted>
void walk_run(const view_rows& image, const view_run& run, uint8_t* out, Level level, Slanted slanted) {
    if (run.cy == 0) return walk<true, false, 0>(image, run, out, level);
    if (run.ahead_x || run.ahead_y) return walk<false, true, AheadRows>(image, run, out, slanted);
    walk<false, false, 0>(image, run, out, slanted);
}

void nearest_run(const view_rows& image, const view_run& run, uint8_t* out) {
    const auto sample = [](const uint8_t* p, int64_t, int64_t) {
        uint32_t bgr;
        std::memcpy(&bgr, p, 4);
        return bgr;
    };
    walk_run<1>(image, run, out, sample, sample);
}

#ifdef __AVX2__

// One sample at a time: the pixel and its right neighbour of both rows are loaded as sixteen
// bytes (eight of the upper row, eight of the lower), widened to 16 bits, paired per colour and
// weighted across with one multiply-add, then the rows are weighted and added.
void bilinear_run(const view_rows& image, const view_weights& weights, const view_run& run, uint8_t* out) {
    const int32_t* const pairs = weights.across;
    // Words b0 g0 r0 b1 g1 r1 of each row to the pairs (b0 b1) (g0 g1) (r0 r1).
    const __m256i to_pairs = _mm256_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1,
                                              0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1);
    const __m128i to_bytes = _mm_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int64_t stride = image.stride;
    // The upper row's weight in the low half, the lower row's in the high half.
    const auto row_weights = [&](int64_t y) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(weights.down[(y >> 8) & 255]));
    };
    const auto sample = [&](const uint8_t* p, int64_t x, __m256i wy) {
        int64_t upper, lower;
        std::memcpy(&upper, p, 8);
        std::memcpy(&lower, p - stride, 8);
        const __m256i words = _mm256_cvtepu8_epi16(_mm_set_epi64x(lower, upper));
        const __m256i across = _mm256_madd_epi16(_mm256_shuffle_epi8(words, to_pairs), _mm256_set1_epi32(pairs[(x >> 8) & 255]));
        const __m256i rows = _mm256_mullo_epi32(across, wy);
        const __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(rows), _mm256_extracti128_si256(rows, 1));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(_mm_srli_epi32(sum, 16), to_bytes)));
    };
    const __m256i level_wy = row_weights(run.y);
    walk_run<2>(
        image, run, out, [&](const uint8_t* p, int64_t x, int64_t) { return sample(p, x, level_wy); },
        [&](const uint8_t* p, int64_t x, int64_t y) { return sample(p, x, row_weights(y)); });
}

#else

void bilinear_run(const view_rows& image, const view_weights& weights, const view_run& run, uint8_t* out) {
    const int32_t* const pairs = weights.across;
    const int64_t stride = image.stride;
    const auto sample = [&](const uint8_t* p0, int64_t x, int64_t y) {
        const uint8_t* p1 = p0 - stride;
        const int32_t wx = pairs[(x >> 8) & 255], wy = pairs[(y >> 8) & 255];
        const int32_t wx0 = wx & 0xffff, wx1 = wx >> 16, wy0 = wy & 0xffff, wy1 = wy >> 16;
        const int32_t w00 = wx0 * wy0, w10 = wx1 * wy0, w01 = wx0 * wy1, w11 = wx1 * wy1;
        uint32_t bgr = 0;
        for (int c = 0; c < 3; ++c)
            bgr |= static_cast<uint32_t>((p0[c] * w00 + p0[3 + c] * w10 + p1[c] * w01 + p1[3 + c] * w11) >> 16) << (8 * c);
        return bgr;
    };
    walk_run<2>(image, run, out, sample, sample);
}

#endif

template <int Count, int Shift>
void average(const uint8_t* lines, int stride, int bytes, uint8_t* out) {
    for (int k = 0; k < bytes; ++k) {
        int sum = 0;
        for (int l = 0; l < Count; ++l) sum += lines[l * stride + k];
        out[k] = static_cast<uint8_t>(sum >> Shift);
    }
}

const view_run_kernels kernels = {nearest_run, bilinear_run, average<4, 2>, average<16, 4>};

}  // namespace

const view_run_kernels* run_kernels() { return &kernels; }

}  // namespace paint::KV_VIEW_ISA
