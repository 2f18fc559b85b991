// The picture's reduced copies at 1/2, 1/4 and 1/8: made with the composite, told of every
// re-composited tile, replaced with the composite buffers.
#include <gtest/gtest.h>

#include <string>

#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

const int kScales[3] = {2, 4, 8};

class PicCachesTest : public testing::Test {
protected:
    PicCachesTest() { pic.rebuild_tree(); }

    // Paints tile (0, 0) of the layer blue without marking anything.
    void paint_blue()
    {
        layer->image->base->alloc_tile(0, 0);
        fill_tile_rgba(layer->image->base->tile(0, 0), 0, 0, 255, 255);
    }

    // Blue, green, red of the copy at the scale, at reduced pixel (x, y).
    std::string pixel(int scale, int x, int y) const
    {
        const unsigned char* p = pic.reduced_cache(scale)->dib()->pixel_ptr(x + 1, y + 1);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    void expect_every_copy(const std::string& bgr)
    {
        for (int scale : kScales) {
            SCOPED_TRACE("1/" + std::to_string(scale));
            EXPECT_EQ(pixel(scale, 0, 0), bgr);
            // The last reduced pixel of tile (0, 0).
            EXPECT_EQ(pixel(scale, 64 / scale - 1, 64 / scale - 1), bgr);
        }
    }

    Pic pic{get_tile_mgr(), 128, 128};
    Layer* layer = pic.layers.insert_new_layer(0);
};

TEST_F(PicCachesTest, CopiesAreMadeWithThePicture)
{
    struct Expected {
        int scale;
        int width;
        int height;
    };
    const Pic small(get_tile_mgr(), 100, 60);
    for (const Expected& e : {Expected{2, 53, 33}, Expected{4, 28, 18}, Expected{8, 15, 10}}) {
        const c_dib_cache* cache = small.reduced_cache(e.scale);
        ASSERT_NE(cache, nullptr) << e.scale;
        EXPECT_EQ(cache->scale(), e.scale);
        EXPECT_EQ(cache->dib()->width, e.width) << e.scale;
        EXPECT_EQ(cache->dib()->height, e.height) << e.scale;
    }
    EXPECT_EQ(pic.reduced_cache(1), nullptr);
    EXPECT_EQ(pic.reduced_cache(16), nullptr);
    EXPECT_EQ(pic.composite_dib(), pic.composite.get());
    expect_every_copy("255,255,255");
}

TEST_F(PicCachesTest, OnlyARecompositedTileReachesTheCopies)
{
    struct Case {
        uint32_t dirty;
        uint32_t mask;
        bool recomposited;
    };
    const Case cases[] = {
        {0, TILE_DIRTY_VIEW, false},
        {TILE_DIRTY_SHEET, TILE_DIRTY_VIEW, false},
        {TILE_DIRTY_VIEW, TILE_DIRTY_SHEET, false},
        {TILE_DIRTY_VIEW, TILE_DIRTY_VIEW, true},
        {TILE_DIRTY_VIEW | TILE_DIRTY_SHEET, TILE_DIRTY_VIEW, true},
        {TILE_DIRTY_VIEW | TILE_DIRTY_SHEET, TILE_DIRTY_SHEET, true},
    };
    paint_blue();
    for (const Case& c : cases) {
        SCOPED_TRACE("dirty " + std::to_string(c.dirty) + " mask " + std::to_string(c.mask));
        pic.rebuild_composite_buffers();
        pic.mark_tile_changed(layer, 0, 0);
        pic.tile_info(0, 0).dirty = c.dirty;
        pic.update_tile(0, 0, c.mask);
        expect_every_copy(c.recomposited ? "255,0,0" : "255,255,255");
    }
}

TEST_F(PicCachesTest, ACleanTileLeavesTheCopiesAlone)
{
    paint_blue();
    pic.mark_tile_changed(layer, 0, 0);
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    expect_every_copy("255,0,0");
    // The layer changes without the tile being marked: the tile stays clean and so do the copies.
    fill_tile_rgba(layer->image->base->tile(0, 0), 0, 255, 0, 255);
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
    expect_every_copy("255,0,0");
    pic.mark_tile_changed(layer, 0, 0);
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    expect_every_copy("0,255,0");
}

TEST_F(PicCachesTest, RebuildingTheBuffersReplacesTheCopies)
{
    paint_blue();
    pic.mark_tile_changed(layer, 0, 0);
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    const c_dib_cache* old_half = pic.reduced_cache(2);
    pic.rebuild_composite_buffers();
    EXPECT_NE(pic.reduced_cache(2), old_half);
    expect_every_copy("255,255,255");
    // The new copies know no version yet: the next update of the tile fills them.
    pic.mark_tile_changed(layer, 0, 0);
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    expect_every_copy("255,0,0");
}

}  // namespace
