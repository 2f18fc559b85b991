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

}  // namespace
}  // namespace paint
