// The preview conversion matches its plain twin bit for bit over widths around its four-pixel
// steps and padded and unpadded rows, reading nothing past the last row.
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kv_devu_qt/panels/preview_pixels.h"

namespace kvdevu_test {
namespace {

TEST(PreviewPixels, TheConversionMatchesItsPlainTwin) {
    std::mt19937 random(7);
    for (int w = 1; w <= 19; ++w) {
        for (int padding : {0, 1, 3}) {
            const int h = 3, stride = w * 3 + padding;
            // Exactly the rows, so that a read past the end shows under the sanitizers.
            const size_t size = size_t(stride) * (h - 1) + size_t(w) * 3;
            std::unique_ptr<uint8_t[]> bits(new uint8_t[size]);
            for (size_t i = 0; i < size; ++i) bits[i] = uint8_t(random());
            const KvPixelDesc desc{bits.get(), w, h, stride, 0};
            std::vector<uint8_t> fast(size_t(w) * h * 4, 1), plain(size_t(w) * h * 4, 2);
            kvdevu::bgr_rows_to_rgba(desc, fast.data());
            kvdevu::bgr_rows_to_rgba_reference(desc, plain.data());
            EXPECT_EQ(fast, plain) << w << " wide, padding " << padding;
        }
    }
    // The first pixel of the bottom row (b, g, r) = (1, 2, 3) starts the last output row.
    uint8_t two_rows[2 * 8] = {1, 2, 3, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 0, 0};
    std::vector<uint8_t> out(2 * 2 * 4);
    kvdevu::bgr_rows_to_rgba(KvPixelDesc{two_rows, 2, 2, 8, 0}, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 8, out.begin() + 12), (std::vector<uint8_t>{3, 2, 1, 255}));
}

}  // namespace
}  // namespace kvdevu_test
