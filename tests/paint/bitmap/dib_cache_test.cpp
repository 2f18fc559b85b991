/*
 * Checks the reduced copies of a picture at 1/2, 1/4 and 1/8 size, which are recomputed tile by
 * tile when a tile's version changes. FakePicture plays the picture: it owns the composite, the
 * tile versions and the three caches, and the caches ask it for these through the source
 * interface. Tests change the composite or a version, call update_tile and read the pixels of a
 * level. Bitmaps carry a margin of one pixel at the left and top and two at the right and bottom,
 * so picture pixel (x, y) sits at (x + 1, y + 1).
 */
#include "paint/bitmap/dib_cache.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "paint/bitmap/dib.h"

using namespace paint;

namespace {

// A picture with a composite and its three reduced copies, driven like the real one.
struct FakePicture : c_dib_cache_source {
    int w, h, cols, rows;
    c_dib24 composite;
    std::vector<int32_t> versions;
    std::unique_ptr<c_dib_cache> caches[3];

    FakePicture(int width, int height) : w(width), h(height), cols((width + 63) / 64), rows((height + 63) / 64) {
        EXPECT_TRUE(composite.create(w + 3, h + 3));
        composite.fill_rgb(0, 0, 0);
        // Version 0 differs from the -1 a new cache holds, so the first update of each tile
        // computes it.
        versions.assign(static_cast<size_t>(cols * rows), 0);
        for (int i = 0; i < 3; ++i) caches[i] = std::make_unique<c_dib_cache>(this, w, h, 2 << i);
    }
    int32_t tile_composite_version(int col, int row) const override { return versions[col + row * cols]; }
    const c_dib24* composite_dib() const override { return &composite; }
    // Dividing by 4 turns the scales 2, 4 and 8 into the indices 0, 1 and 2.
    const c_dib_cache* reduced_cache(int scale) const override { return caches[scale / 4].get(); }
    // Runs from the finest level to the coarsest, so a level that reads a finer one finds it up to
    // date.
    void update_all() {
        for (auto& c : caches)
            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < cols; ++col) c->update_tile(col, row);
    }
    const c_dib24& level(int i) const { return *caches[i]->dib(); }
};

std::vector<uint8_t> bytes_of(const c_dib24& d) {
    return std::vector<uint8_t>(d.bits, d.bits + static_cast<size_t>(d.stride) * d.height);
}

}  // namespace

TEST(DibCache, NewCacheIsWhiteWithGreyMargins) {
    FakePicture pic(100, 60);
    const c_dib24& b = pic.level(0);
    // The halved picture is 50 x 30, and the margins add 3 each way.
    ASSERT_EQ(b.width, 53);
    ASSERT_EQ(b.height, 33);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 53; ++x) {
            const bool grey = x == 0 || x == 51 || x == 52 || y == 0 || y == 31 || y == 32;
            EXPECT_EQ(b.pixel_ptr(x, y)[1], grey ? 117 : 255) << x << "," << y;
        }
}

TEST(DibCache, RecomputesOnlyChangedTilesInsideThePicture) {
    FakePicture pic(100, 60);
    c_dib_cache& half = *pic.caches[0];
    half.update_tile(1, 0);
    const c_dib24& b = pic.level(0);
    // Tile column 1 covers reduced columns 32..49 ((100 + 1) / 2 = 50).
    EXPECT_EQ(b.pixel_ptr(32 + 1, 1)[0], 0);
    EXPECT_EQ(b.pixel_ptr(49 + 1, 1)[0], 0);
    // Column 31 belongs to tile 0, which was not updated, so it still has the initial white
    // although the composite is black.
    EXPECT_EQ(b.pixel_ptr(31 + 1, 1)[0], 255);
    EXPECT_EQ(b.pixel_ptr(51, 1)[0], 117);

    // The composite changes but no version does, so the cache must not notice until versions[1] is
    // raised below. The grid has 2 columns and 1 row, which puts the other three calls outside it.
    pic.composite.fill_rgb(9, 9, 9);
    const std::vector<uint8_t> before = bytes_of(b);
    half.update_tile(1, 0);    // same version
    half.update_tile(2, 0);    // outside the grid
    half.update_tile(-1, 0);
    half.update_tile(0, 1);
    EXPECT_EQ(bytes_of(b), before);
    pic.versions[1] = 5;
    half.update_tile(1, 0);
    EXPECT_EQ(b.pixel_ptr(33, 1)[0], 9);
}

TEST(DibCache, AverageOfFourTruncates) {
    FakePicture pic(2, 2);
    for (int i = 0; i < 3; ++i) pic.composite.pixel_ptr(1 + i % 2, 1 + i / 2)[0] = 1;  // 1, 1, 1, 0
    pic.composite.pixel_ptr(1, 1)[1] = 255;
    pic.composite.pixel_ptr(2, 2)[1] = 254;
    pic.caches[0]->update_tile(0, 0);
    // Blue is (1 + 1 + 1 + 0) / 4 = 0 and green (255 + 0 + 0 + 254) / 4 = 127, both cut off
    // instead of rounded.
    EXPECT_EQ(pic.level(0).pixel_ptr(1, 1)[0], 0);
    EXPECT_EQ(pic.level(0).pixel_ptr(1, 1)[1], 127);
}

// Each level must reach the last column and row of its picture; before, the 1/8 level stopped
// at (W + 3) / 8 and left a white strip at 12.5 % zoom when W mod 8 was 1 to 4.
TEST(DibCache, EveryLevelCoversTheWholePicture) {
    for (int w : {97, 98, 99, 100, 101, 104, 105, 64, 8, 1}) {
        FakePicture pic(w, w + 3);
        pic.update_all();
        for (int i = 0; i < 3; ++i) {
            const int scale = 2 << i;
            // The sizes round up: 97 pixels at 1/8 give (97 + 7) / 8 = 13 columns, the last one
            // covering a single picture column. Any pixel still at 255 was never computed.
            const int rw = (w + scale - 1) / scale, rh = (w + 3 + scale - 1) / scale;
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < rw; ++x)
                    ASSERT_LT(pic.level(i).pixel_ptr(x + 1, y + 1)[0], 255) << "w " << w << " scale " << scale << " at " << x << "," << y;
        }
    }
    FakePicture pic(100, 60);
    pic.update_all();
    EXPECT_LT(pic.level(2).pixel_ptr(12 + 1, 1)[0], 255) << "1/8 column 12 of a 100-pixel picture";
}

TEST(DibCache, ScaleOtherThanTwoFourEightThrowsAtAChangedTile) {
    FakePicture pic(64, 64);
    c_dib_cache odd(&pic, 64, 64, 3);
    // -1 equals the version a new cache starts with, so the scale is not looked at yet; the
    // constructor accepts 3 and refuses only 0 here.
    pic.versions[0] = -1;
    EXPECT_NO_THROW(odd.update_tile(0, 0)) << "an unchanged version computes nothing";
    pic.versions[0] = 1;
    EXPECT_THROW(odd.update_tile(0, 0), const char*);
    EXPECT_THROW(c_dib_cache(&pic, 64, 64, 0), const char*);
}

TEST(DibCache, RowKernelMatchesReference) {
    std::mt19937 rng(11);
    c_dib24 src, a, b;
    ASSERT_TRUE(src.create(131, 67));
    ASSERT_TRUE(a.create(67, 35));
    ASSERT_TRUE(b.create(67, 35));
    for (int64_t i = 0; i < int64_t{src.stride} * src.height; ++i) src.bits[i] = static_cast<uint8_t>(rng());
    // Both targets start out equal, so comparing whole buffers also reveals a kernel that writes
    // where the reference does not.
    std::memset(a.bits, 0, static_cast<size_t>(a.stride) * a.height);
    std::memset(b.bits, 0, static_cast<size_t>(b.stride) * b.height);
    reduce_2x2(src, a, 3, 2, 64, 32);
    reduce_2x2_reference(src, b, 3, 2, 64, 32);
    EXPECT_EQ(bytes_of(a), bytes_of(b));
}
