/*
 * Converts and averages pixel rows, letting the AVX2 kernel do the leading pixels where it may and
 * finishing with baseline code that starts at the count the kernel returned.
 */
#include "paint/bitmap/dib_rows.h"

#include <atomic>
#include <cstring>

#include "paint/base/cpu_features.h"

namespace paint {

namespace {

std::atomic<bool> g_baseline_only{false};

bool use_avx2() {
    // The processor is asked once, but the switch is read on each call, so a test can change it
    // between rows.
    static const bool avx2 = cpu_has_avx2();
    return avx2 && !g_baseline_only.load(std::memory_order_relaxed);
}

}  // namespace

namespace dib_reference {

void bgra_to_bgr_row(uint8_t* bgr, const uint8_t* bgra, int n) {
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) bgr[3 * i + c] = bgra[4 * i + c];
}

void reduce_2x2_row(uint8_t* t, const uint8_t* a, const uint8_t* b, int n) {
    for (int x = 0; x < n; ++x)
        for (int c = 0; c < 3; ++c)
            t[3 * x + c] = static_cast<uint8_t>((a[6 * x + c] + a[6 * x + 3 + c] + b[6 * x + c] + b[6 * x + 3 + c]) >> 2);
}

}  // namespace dib_reference

void bgra_to_bgr_row(uint8_t* bgr, const uint8_t* bgra, int n) {
    // With n = 11 the AVX2 kernel does 8 pixels, the loop does pixels 8 and 9, and the line after
    // it pixel 10.
    int i = use_avx2() ? dib_avx2::bgra_to_bgr_row(bgr, bgra, n) : 0;
    // Four bytes at a time, the alpha landing where the next pixel's blue goes next; the last
    // pixel writes its three only.
    for (; i + 1 < n; ++i) std::memcpy(bgr + 3 * i, bgra + 4 * i, 4);
    if (i < n) std::memcpy(bgr + 3 * i, bgra + 4 * i, 3);
}

void reduce_2x2_row(uint8_t* t, const uint8_t* a, const uint8_t* b, int n) {
    const int done = use_avx2() ? dib_avx2::reduce_2x2_row(t, a, b, n) : 0;
    dib_reference::reduce_2x2_row(t + 3 * done, a + 6 * done, b + 6 * done, n - done);
}

bool use_baseline_dib_row_kernels(bool baseline) { return g_baseline_only.exchange(baseline); }

}  // namespace paint
