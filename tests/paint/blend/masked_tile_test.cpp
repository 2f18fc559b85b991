/*
 * Checks how a layer tile is combined with a mask tile at the same grid position. When the mask
 * changes nothing, masked_tile hands back the tile it was given; otherwise it fills the caller's
 * scratch tile and returns that. The tests therefore compare the returned pointer first and look
 * at pixels afterwards.
 */
#include "paint/blend/masked_tile.h"

#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using paint::Tile;

class MaskedTile : public testing::Test {
protected:
    MaskedTile() : layer(&mgr, 2, 2), mask(&sc_mgr, 2, 2) {
        layer.alloc_tile(0, 0);
        paint::c_tile_rgba_view v(layer.tile(0, 0));
        for (int i = 0; i < Tile::kPixels; ++i) {
            uint8_t* p = v.pixels() + 4 * i;
            p[0] = static_cast<uint8_t>(i);
            p[1] = static_cast<uint8_t>(i >> 4);
            p[2] = 77;
            // Keeping the low byte of a multiple of 7 takes alpha through all 256 values, because
            // 7 is odd: pixel 37 gives 259, stored as 3.
            p[3] = static_cast<uint8_t>(i * 7);
        }
    }

    void set_mask(int col, int row, uint8_t fill) {
        mask.alloc_tile(col, row, 0);
        paint::c_tile8_view v(mask.tile(col, row));
        for (int i = 0; i < Tile::kPixels; ++i) v.pixels()[i] = static_cast<uint8_t>(fill + i * 13);
    }

    std::vector<uint8_t> pixels_of(const Tile* t) {
        paint::c_tile_rgba_read r(t);
        return r.empty() ? std::vector<uint8_t>() : std::vector<uint8_t>(r.pixels(), r.pixels() + r.length());
    }

    // Declared before the grids that receive their addresses, so the managers are destroyed after
    // them.
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    paint::Tiles layer;
    paint::ScTiles mask;
    Tile scratch;
};

TEST_F(MaskedTile, WithoutMaskOrPixelsTheTileItself) {
    Tile* t = layer.tile(0, 0);
    EXPECT_EQ(paint::masked_tile(t, nullptr, 0, 0, 0, &scratch, mgr), t);
    EXPECT_EQ(paint::masked_tile(nullptr, &mask, 0, 0, 0, &scratch, mgr), nullptr);
    Tile* empty = layer.tile(1, 0);
    set_mask(1, 0, 5);
    EXPECT_EQ(paint::masked_tile(empty, &mask, 0, 1, 0, &scratch, mgr), empty);
    EXPECT_FALSE(scratch.has_data());
}

TEST_F(MaskedTile, MaskScalesAlphaAndKeepsColour) {
    set_mask(0, 0, 200);
    Tile* t = layer.tile(0, 0);
    ASSERT_EQ(paint::masked_tile(t, &mask, 0, 0, 0, &scratch, mgr), &scratch);
    const std::vector<uint8_t> src = pixels_of(t), out = pixels_of(&scratch);
    ASSERT_EQ(out.size(), src.size());
    paint::c_tile8_read m(mask.tile(0, 0));
    for (size_t i = 0; i < static_cast<size_t>(Tile::kPixels); ++i) {
        ASSERT_EQ(std::memcmp(&out[4 * i], &src[4 * i], 3), 0) << i;
        const int a = src[4 * i + 3] * m.pixels()[i];
        // Divides by 255, rounding down: a product of 65025 gives 255, while 65024 gives 254.
        ASSERT_EQ(out[4 * i + 3], (a * 257 + 255) >> 16) << i;
    }
}

TEST_F(MaskedTile, MissingMaskTileFollowsTheMaskDefault) {
    Tile* t = layer.tile(0, 0);
    EXPECT_EQ(paint::masked_tile(t, &mask, 255, 0, 0, &scratch, mgr), t);
    EXPECT_FALSE(scratch.has_data());
    // With no mask tile, a default of 0 clears the colour bytes as well as alpha, unlike a mask
    // pixel of 0, which keeps the colour.
    ASSERT_EQ(paint::masked_tile(t, &mask, 0, 0, 0, &scratch, mgr), &scratch);
    EXPECT_EQ(pixels_of(&scratch), std::vector<uint8_t>(Tile::kFullBytes, 0));  // hidden there
}

}  // namespace
