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

// Gives each sample of a run to `sample` (its pixel and the fraction bytes of x and y), which
// returns the sample's three bytes as the low bytes of a 32-bit value. All but the run's last
// sample are stored as four bytes, the fourth being the next sample's first byte, which that
// sample stores again. A Level run keeps to one image row (cy is 0). With Ahead, the memory of the
// pixel run.ahead on (and with AheadRows 2 of the one below it) is asked for; that position may
// lie anywhere, so its address is formed as an integer.
template <bool Level, bool Ahead, int AheadRows, class Sample>
void walk(const view_rows& image, const view_run& run, uint8_t* out, Sample sample) {
    const uint8_t* const top = image.top;
    const int64_t stride = image.stride, cx = run.cx, cy = Level ? 0 : run.cy, ax = run.ahead_x, ay = run.ahead_y;
    const uint8_t* const row = top - (run.y >> 16) * stride;
    const auto take = [&](int64_t x, int64_t y) {
        const uint8_t* p = (Level ? row : top - (y >> 16) * stride) + (x >> 16) * 3;
        return sample(p, static_cast<int>((x >> 8) & 255), static_cast<int>((y >> 8) & 255));
    };
    const int last = run.n - 1;
    int64_t x = run.x, y = run.y;
    for (int k = 0; k < last; ++k, x += cx, y += cy, out += 3) {
        if (Ahead) {
            const uintptr_t p = reinterpret_cast<uintptr_t>(top) - static_cast<uintptr_t>(((y + ay) >> 16) * stride) +
                                static_cast<uintptr_t>(((x + ax) >> 16) * 3);
            __builtin_prefetch(reinterpret_cast<const void*>(p));
            if (AheadRows == 2) __builtin_prefetch(reinterpret_cast<const void*>(p - static_cast<uintptr_t>(stride)));
        }
        const uint32_t bgr = take(x, y);
        std::memcpy(out, &bgr, 4);
    }
    if (last < 0) return;
    const uint32_t bgr = take(x, y);
    std::memcpy(out, &bgr, 3);
}

#ifdef __AVX2__

// Eight positions of a run from sample k on, as 32-bit lanes (every position of a run fits).
__m256i position_lanes(int64_t p, int64_t step) {
    return _mm256_setr_epi32(static_cast<int32_t>(p), static_cast<int32_t>(p + step), static_cast<int32_t>(p + 2 * step),
                             static_cast<int32_t>(p + 3 * step), static_cast<int32_t>(p + 4 * step),
                             static_cast<int32_t>(p + 5 * step), static_cast<int32_t>(p + 6 * step),
                             static_cast<int32_t>(p + 7 * step));
}

// The step of eight samples. Lanes add modulo 2^32, which is exact while the positions fit; lanes
// past a run's end may wrap, and nothing reads them.
__m256i group_step(int64_t step) { return _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(8 * step))); }

// Byte offsets from the image's top row of the pixels under eight positions.
__m256i pixel_offsets(__m256i x, __m256i y, __m256i stride) {
    const __m256i u = _mm256_srli_epi32(x, 16);
    return _mm256_sub_epi32(_mm256_add_epi32(u, _mm256_add_epi32(u, u)), _mm256_mullo_epi32(_mm256_srli_epi32(y, 16), stride));
}

// The walk of a slanted run: the pixel offsets and fraction bytes of eight samples at a time are
// worked out in vector lanes, then the samples are taken one by one.
template <bool Ahead, int AheadRows, class Sample>
void walk_slanted(const view_rows& image, const view_run& run, uint8_t* out, Sample sample) {
    const uint8_t* const top = image.top;
    const int64_t stride = image.stride;
    const __m256i strides = _mm256_set1_epi32(static_cast<int32_t>(stride)), byte = _mm256_set1_epi32(255);
    const __m256i step_x = group_step(run.cx), step_y = group_step(run.cy);
    const __m256i ahead_x = _mm256_set1_epi32(static_cast<int32_t>(run.ahead_x));
    const __m256i ahead_y = _mm256_set1_epi32(static_cast<int32_t>(run.ahead_y));
    __m256i x = position_lanes(run.x, run.cx), y = position_lanes(run.y, run.cy);
    alignas(32) int32_t offsets[8], fx[8], fy[8], ahead[8];
    const int last = run.n - 1;
    for (int k0 = 0; k0 <= last; k0 += 8, x = _mm256_add_epi32(x, step_x), y = _mm256_add_epi32(y, step_y)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), pixel_offsets(x, y, strides));
        _mm256_store_si256(reinterpret_cast<__m256i*>(fx), _mm256_and_si256(_mm256_srli_epi32(x, 8), byte));
        _mm256_store_si256(reinterpret_cast<__m256i*>(fy), _mm256_and_si256(_mm256_srli_epi32(y, 8), byte));
        if (Ahead)
            _mm256_store_si256(reinterpret_cast<__m256i*>(ahead),
                               pixel_offsets(_mm256_add_epi32(x, ahead_x), _mm256_add_epi32(y, ahead_y), strides));
        const int count = last - k0 < 8 ? last - k0 + 1 : 8;
        for (int i = 0; i < count; ++i, out += 3) {
            if (Ahead) {
                const uintptr_t p = reinterpret_cast<uintptr_t>(top) + static_cast<uintptr_t>(static_cast<intptr_t>(ahead[i]));
                __builtin_prefetch(reinterpret_cast<const void*>(p));
                if (AheadRows == 2) __builtin_prefetch(reinterpret_cast<const void*>(p - static_cast<uintptr_t>(stride)));
            }
            const uint32_t bgr = sample(top + offsets[i], fx[i], fy[i]);
            if (k0 + i < last) {
                std::memcpy(out, &bgr, 4);
            } else {
                std::memcpy(out, &bgr, 3);
            }
        }
    }
}

#endif

// A level run reads its row in order, which the processor foresees by itself. Slanted runs take
// their positions in groups (AVX2 only) where a sample's scalar work outweighs the rest of it.
template <int AheadRows, bool Groups, class Level, class Slanted>
void walk_run(const view_rows& image, const view_run& run, uint8_t* out, Level level, Slanted slanted) {
    if (run.cy == 0) return walk<true, false, 0>(image, run, out, level);
    const bool ahead = run.ahead_x || run.ahead_y;
#ifdef __AVX2__
    if (Groups) return ahead ? walk_slanted<true, AheadRows>(image, run, out, slanted) : walk_slanted<false, 0>(image, run, out, slanted);
#endif
    if (ahead) return walk<false, true, AheadRows>(image, run, out, slanted);
    walk<false, false, 0>(image, run, out, slanted);
}

void nearest_run(const view_rows& image, const view_run& run, uint8_t* out) {
    const auto sample = [](const uint8_t* p, int, int) {
        uint32_t bgr;
        std::memcpy(&bgr, p, 4);
        return bgr;
    };
    walk_run<1, true>(image, run, out, sample, sample);
}

#ifdef __AVX2__

// One sample at a time: the pixel and its right neighbour of both rows are loaded as sixteen
// bytes (eight of the upper row, eight of the lower), widened to 16 bits, paired per colour and
// weighted across with one multiply-add, then the rows are weighted and added.
void bilinear_single(const view_rows& image, const view_weights& weights, const view_run& run, uint8_t* out) {
    // Words b0 g0 r0 b1 g1 r1 of each row to the pairs (b0 b1) (g0 g1) (r0 r1).
    const __m256i to_pairs = _mm256_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1,
                                              0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1);
    const __m128i to_bytes = _mm_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int64_t stride = image.stride;
    // The upper row's weight in the low half, the lower row's in the high half.
    const auto row_weights = [&](int fy) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(weights.down[fy])); };
    const auto sample = [&](const uint8_t* p, int fx, __m256i wy) {
        int64_t upper, lower;
        std::memcpy(&upper, p, 8);
        std::memcpy(&lower, p - stride, 8);
        const __m256i words = _mm256_cvtepu8_epi16(_mm_set_epi64x(lower, upper));
        const __m256i across = _mm256_madd_epi16(_mm256_shuffle_epi8(words, to_pairs), _mm256_set1_epi32(weights.across[fx]));
        const __m256i rows = _mm256_mullo_epi32(across, wy);
        const __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(rows), _mm256_extracti128_si256(rows, 1));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(_mm_srli_epi32(sum, 16), to_bytes)));
    };
    const __m256i level_wy = row_weights(static_cast<int>((run.y >> 8) & 255));
    walk_run<2, false>(
        image, run, out, [&](const uint8_t* p, int fx, int) { return sample(p, fx, level_wy); },
        [&](const uint8_t* p, int fx, int fy) { return sample(p, fx, row_weights(fy)); });
}

// A level run two samples at a time, one in each 128-bit half: the pixel and its right neighbour
// of both rows (eight bytes of each row), paired per colour as 16-bit values and weighted across
// with one multiply-add per row, then the rows weighted with the run's row weights and added. The
// run's last sample (or last two) go through the walk of one sample at a time. (Slanted runs lose
// by it: their two samples' row weights cost more to gather than the pairing saves.)
void bilinear_level_pairs(const view_rows& image, const view_weights& weights, const view_run& run, uint8_t* out) {
    const __m256i upper_pairs = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,
                                                 0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
    const __m256i lower_pairs = _mm256_setr_epi8(8, -1, 11, -1, 9, -1, 12, -1, 10, -1, 13, -1, -1, -1, -1, -1,
                                                 8, -1, 11, -1, 9, -1, 12, -1, 10, -1, 13, -1, -1, -1, -1, -1);
    const __m256i to_bytes = _mm256_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int64_t stride = image.stride, cx = run.cx;
    const uint8_t* const row = image.top - (run.y >> 16) * stride;
    const auto load = [&](int64_t x) {
        const uint8_t* p = row + (x >> 16) * 3;
        int64_t upper, lower;
        std::memcpy(&upper, p, 8);
        std::memcpy(&lower, p - stride, 8);
        return _mm_set_epi64x(lower, upper);
    };
    const __m256i down = _mm256_load_si256(reinterpret_cast<const __m256i*>(weights.down[(run.y >> 8) & 255]));
    const __m256i wy0 = _mm256_permute2x128_si256(down, down, 0x00), wy1 = _mm256_permute2x128_si256(down, down, 0x11);
    const int pairs = (run.n - 1) / 2;
    int64_t x = run.x;
    for (int k = 0; k < pairs; ++k, x += 2 * cx, out += 6) {
        const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(load(x)), load(x + cx), 1);
        const __m256i wx = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(weights.across[(x >> 8) & 255])),
                                                   _mm_set1_epi32(weights.across[((x + cx) >> 8) & 255]), 1);
        const __m256i upper = _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, upper_pairs), wx);
        const __m256i lower = _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, lower_pairs), wx);
        const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(upper, wy0), _mm256_mullo_epi32(lower, wy1));
        const __m256i bgr = _mm256_shuffle_epi8(_mm256_srli_epi32(sum, 16), to_bytes);
        const uint32_t first = static_cast<uint32_t>(_mm256_cvtsi256_si32(bgr));
        const uint32_t second = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bgr, 1)));
        std::memcpy(out, &first, 4);
        std::memcpy(out + 3, &second, 4);
    }
    view_run rest = run;
    rest.x = x;
    rest.n = run.n - 2 * pairs;
    bilinear_single(image, weights, rest, out);
}

void bilinear_run(const view_rows& image, const view_weights& weights, const view_run& run, uint8_t* out) {
    if (run.cy == 0) return bilinear_level_pairs(image, weights, run, out);
    bilinear_single(image, weights, run, out);
}

#else

void bilinear_run(const view_rows& image, const view_weights& weights, const view_run& run, uint8_t* out) {
    const int64_t stride = image.stride;
    const auto sample = [&](const uint8_t* p0, int fx, int fy) {
        const uint8_t* p1 = p0 - stride;
        const int32_t wx = weights.across[fx], wy = weights.across[fy];
        const int32_t wx0 = wx & 0xffff, wx1 = wx >> 16, wy0 = wy & 0xffff, wy1 = wy >> 16;
        const int32_t w00 = wx0 * wy0, w10 = wx1 * wy0, w01 = wx0 * wy1, w11 = wx1 * wy1;
        uint32_t bgr = 0;
        for (int c = 0; c < 3; ++c)
            bgr |= static_cast<uint32_t>((p0[c] * w00 + p0[3 + c] * w10 + p1[c] * w01 + p1[3 + c] * w11) >> 16) << (8 * c);
        return bgr;
    };
    walk_run<2, false>(image, run, out, sample, sample);
}

#endif

// Line by line into 16-bit sums (16 x 255 fits), loops the compiler vectorises.
template <int Count, int Shift>
void average(const uint8_t* lines, int stride, int bytes, uint8_t* out) {
    uint16_t sum[3 * view_line_pixels];
    for (int k = 0; k < bytes; ++k) sum[k] = lines[k];
    for (int l = 1; l < Count; ++l) {
        const uint8_t* line = lines + l * stride;
        for (int k = 0; k < bytes; ++k) sum[k] = static_cast<uint16_t>(sum[k] + line[k]);
    }
    for (int k = 0; k < bytes; ++k) out[k] = static_cast<uint8_t>(sum[k] >> Shift);
}

const view_run_kernels kernels = {nearest_run, bilinear_run, average<4, 2>, average<16, 4>};

}  // namespace

const view_run_kernels* run_kernels() { return &kernels; }

}  // namespace paint::KV_VIEW_ISA
