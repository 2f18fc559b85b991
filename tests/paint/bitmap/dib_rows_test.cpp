#include "paint/bitmap/dib_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace paint;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kGuard = 0xA5;

Bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

// Runs the body with the AVX2 copy (where the processor has it) and with the baseline copy.
template <class F>
void for_each_copy(F body) {
    for (bool baseline : {false, true}) {
        SCOPED_TRACE(baseline ? "baseline copy" : "best copy");
        const bool before = use_baseline_dib_row_kernels(baseline);
        body();
        use_baseline_dib_row_kernels(before);
    }
}

}  // namespace

// Every length up to a few groups of eight, starting off any alignment, with bytes of every
// value and rows of all 255 (the largest sums): the same bytes as the plain twin, and nothing
// written past the row.
TEST(DibRows, MatchThePlainTwinsAndWriteOnlyTheirRow) {
    for_each_copy([] {
        for (int n = 0; n <= 67; ++n)
            for (int offset : {0, 1, 3}) {
                for (uint32_t seed : {1u, 2u}) {
                    Bytes a = random_bytes(6 * 68 + 8, seed), b = random_bytes(6 * 68 + 8, seed + 10);
                    if (seed == 2) a.assign(a.size(), 255), b.assign(b.size(), 255);
                    Bytes want(3 * 68 + 8, kGuard), got = want;
                    dib_reference::reduce_2x2_row(want.data() + offset, a.data() + offset, b.data() + offset, n);
                    reduce_2x2_row(got.data() + offset, a.data() + offset, b.data() + offset, n);
                    ASSERT_EQ(got, want) << "reduce, " << n << " pixels at " << offset;
                }
                const Bytes bgra = random_bytes(4 * 68 + 8, 3);
                Bytes want(3 * 68 + 8, kGuard), got = want;
                dib_reference::bgra_to_bgr_row(want.data() + offset, bgra.data() + offset, n);
                bgra_to_bgr_row(got.data() + offset, bgra.data() + offset, n);
                ASSERT_EQ(got, want) << "bgra to bgr, " << n << " pixels at " << offset;
            }
    });
}

TEST(DibRows, AverageTruncatesPerChannel) {
    for_each_copy([] {
        // Sixteen identical pairs, so that the fast copy handles them too: blue 1 + 1 + 1 + 0.
        Bytes a, b;
        for (int i = 0; i < 32; ++i) {
            const uint8_t v[3] = {static_cast<uint8_t>(i % 2 ? 0 : 1), 7, 255};
            a.insert(a.end(), v, v + 3);
            b.insert(b.end(), {1, 8, 255});
        }
        Bytes t(48);
        reduce_2x2_row(t.data(), a.data(), b.data(), 16);
        for (int x = 0; x < 16; ++x) EXPECT_EQ((Bytes{t[3 * x], t[3 * x + 1], t[3 * x + 2]}), (Bytes{0, 7, 255})) << x;
    });
}
