#include "paint/formats/psd_planes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace paint {
namespace {

// The sixteen-pixel split equals the plain loop for every length around its block size and at
// unaligned starts, with bytes that exercise the packing's saturation (0, 127, 128, 255).
TEST(PsdPlanes, SplitEqualsTheReference)
{
    std::mt19937 random(3);
    std::vector<uint8_t> pixels(4 * 200);
    for (uint8_t& p : pixels) {
        const uint8_t edges[4] = {0, 127, 128, 255};
        p = random() % 3 ? uint8_t(random()) : edges[random() % 4];
    }
    for (int start : {0, 1, 3})
        for (int count : {0, 1, 15, 16, 17, 31, 64, 100, 190}) {
            std::vector<uint8_t> fast(4 * size_t(count)), plain(4 * size_t(count));
            const uint8_t* in = pixels.data() + 4 * start;
            uint8_t* f = fast.data();
            uint8_t* q = plain.data();
            split_bgra_row(in, count, f, f + count, f + 2 * count, f + 3 * count);
            split_bgra_row_reference(in, count, q, q + count, q + 2 * count, q + 3 * count);
            EXPECT_EQ(fast, plain) << start << " " << count;
        }
}

// Joining equals the plain loop with AVX2 and with the baseline copy, for every set of present
// channels (a missing colour gives 0, missing alpha 255), lengths around both block sizes and
// unaligned starts.
TEST(PsdPlanes, JoinEqualsTheReference)
{
    std::mt19937 random(5);
    std::vector<uint8_t> planes(4 * 300);
    for (uint8_t& p : planes)
        p = uint8_t(random());
    for (bool baseline : {false, true}) {
        const bool was = use_baseline_psd_plane_kernels(baseline);
        for (int present = 0; present < 16; ++present)
            for (int start : {0, 1, 5})
                for (int count : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 290}) {
                    const uint8_t* rows[4];
                    for (int c = 0; c < 4; ++c)
                        rows[c] = present & (1 << c) ? planes.data() + 300 * c + start : nullptr;
                    std::vector<uint8_t> fast(4 * size_t(count) + 1, 7), plain(4 * size_t(count) + 1, 7);
                    join_bgra_row(fast.data(), rows[0], rows[1], rows[2], rows[3], count);
                    join_bgra_row_reference(plain.data(), rows[0], rows[1], rows[2], rows[3], count);
                    EXPECT_EQ(fast, plain) << baseline << " " << present << " " << start << " " << count;
                }
        use_baseline_psd_plane_kernels(was);
    }
    const uint8_t b = 1, g = 2, r = 3, a = 4;
    uint8_t pixel[4];
    join_bgra_row_reference(pixel, &b, &g, &r, &a, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    join_bgra_row_reference(pixel, nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace paint
