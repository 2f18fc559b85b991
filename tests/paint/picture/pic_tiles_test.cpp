/*
 * Checks when the tiles of a picture's stored composite are redrawn and what they then show, and
 * how idle compression divides its work over time. A change to a layer's tile is announced with
 * mark_tile_changed, which raises the view flag in the picture's entry for that tile; a later
 * update with a matching mask composites the tile, raises its version and clears its flags.
 * Between the two the composite still shows the old pixels, so the tests paint, update and then
 * read. The idle compression tests run on a clock of their own that advances as it is read.
 */
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include "paint/bitmap/dib.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_node.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/compositor.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tiles.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;

// A picture whose one layer is the only node of its tree.
struct PicTilesTest : testing::Test {
    Pic pic{get_tile_mgr(), 100, 70};   // 2 x 2 tiles
    // Initialised through pic, so it has to stay declared after it. The constructor body then
    // builds the tree with this layer already in the list.
    Layer* layer = pic.layers.insert_new_layer(0);

    PicTilesTest() { pic.rebuild_tree(); }

    // Marking already raises the tile's version by one, so a test that counts updates must read
    // the version after painting. The composite keeps its old pixels until an update.
    void paint_layer(int col, int row, uint8_t r, uint8_t g, uint8_t b)
    {
        layer->image->base->alloc_tile(col, row);
        fill_tile_rgba(layer->image->base->tile(col, row), r, g, b, 255);
        pic.mark_tile_changed(layer, col, row);
    }

    // Reads the stored composite without updating it first: a painted tile that is still dirty
    // gives its old colour. Coordinates are those of the picture, without the composite's border.
    void expect_rgb(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t rgb[3];
        pic.composite_pixel(rgb, x, y);
        EXPECT_EQ(rgb[0], r) << x << "," << y;
        EXPECT_EQ(rgb[1], g) << x << "," << y;
        EXPECT_EQ(rgb[2], b) << x << "," << y;
    }
};

TEST_F(PicTilesTest, MarkingRaisesVersionCountAndSetsTheViewFlag) {
    c_pic_tile_info& entry = pic.tile_info(1, 0);
    const int32_t revision = layer->tiles_info->item(1, 0).revision;
    pic.mark_tile_changed(layer, 1, 0);
    // Exactly 1 also requires that building the fixture, tree included, has not marked this tile.
    EXPECT_EQ(entry.version, 1u);
    EXPECT_EQ(entry.change_count, 1u);
    EXPECT_EQ(entry.dirty, TILE_DIRTY_VIEW);
    EXPECT_EQ(layer->tiles_info->item(1, 0).revision, revision + 1);
    pic.mark_tile_changed(nullptr, 5, 5);   // outside: nothing
}

TEST_F(PicTilesTest, UpdateHonoursTheDirtyMask) {
    paint_layer(0, 0, 10, 20, 30);
    c_pic_tile_info& entry = pic.tile_info(0, 0);
    // Overwrites the view flag that paint_layer raised, so the view mask below matches nothing and
    // the tile stays white at its old version.
    entry.dirty = TILE_DIRTY_SHEET;
    const uint32_t version = entry.version;
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    EXPECT_EQ(entry.version, version);
    expect_rgb(5, 5, 255, 255, 255);
    entry.dirty = TILE_DIRTY_VIEW | TILE_DIRTY_SHEET;
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    EXPECT_EQ(entry.version, version + 1);
    // One matching flag is enough to composite the tile, and doing so clears the sheet flag too,
    // although the mask did not name it.
    EXPECT_EQ(entry.dirty, 0u);
    expect_rgb(5, 5, 10, 20, 30);
    pic.update_tile(2, 0, TILE_DIRTY_VIEW);   // outside the grid
}

TEST_F(PicTilesTest, RecompositeAllTakesOnlySheetTiles) {
    paint_layer(0, 0, 10, 20, 30);
    paint_layer(1, 1, 40, 50, 60);
    // Tile (0, 0) keeps the view flag alone, so recomposite_all passes it by and its pixel stays
    // white.
    pic.tile_info(1, 1).dirty = TILE_DIRTY_VIEW | TILE_DIRTY_SHEET;
    pic.recomposite_all();
    expect_rgb(5, 5, 255, 255, 255);
    expect_rgb(99, 69, 40, 50, 60);
}

TEST_F(PicTilesTest, UpdateTilesTakesEachFlaggedTileOnce) {
    // On the calling thread and as one batch on workers: listed twice, outside the grid or
    // without the flag, a tile is composited once or not at all.
    static c_task_mgr* const workers = new c_task_mgr(3);
    // The cast gives both list elements the same type; a bare nullptr beside a pointer would leave
    // the type of the braced list undeducible.
    for (c_task_mgr* mgr : {static_cast<c_task_mgr*>(nullptr), workers}) {
        set_blend_task_mgr(mgr);
        paint_layer(0, 0, 10, 20, 30);
        paint_layer(1, 0, 40, 50, 60);
        paint_layer(0, 1, 70, 80, 90);
        pic.tile_info(0, 1).dirty = TILE_DIRTY_SHEET;
        // Taken after the painting, which raises versions itself, so a difference of 1 below is
        // exactly one composite.
        const uint32_t versions[3] = {pic.tile_version(0, 0), pic.tile_version(1, 0), pic.tile_version(0, 1)};
        // Of the six entries only (1, 0) and (0, 0) qualify: (1, 0) is repeated, (2, 0) and (-1,
        // 0) are outside the grid, and (0, 1) carries just the sheet flag.
        pic.update_tiles({{1, 0}, {0, 0}, {2, 0}, {1, 0}, {-1, 0}, {0, 1}}, TILE_DIRTY_VIEW);
        EXPECT_EQ(pic.tile_version(0, 0), versions[0] + 1);
        EXPECT_EQ(pic.tile_version(1, 0), versions[1] + 1);
        EXPECT_EQ(pic.tile_version(0, 1), versions[2]);
        expect_rgb(5, 5, 10, 20, 30);
        expect_rgb(70, 5, 40, 50, 60);
        expect_rgb(5, 69, 255, 255, 255);
        EXPECT_EQ(pic.tile_info(1, 0).dirty, 0u);
    }
    // The manager set in the loop is global state and would otherwise stay in force for later
    // tests.
    reset_blend_task_mgr();
}

// Sees the composite of the tile it watches at the moment the listeners are told.
struct update_watcher : PicListener {
    Pic* pic = nullptr;
    int updates = 0;
    uint8_t seen[3] = {};
    void updated() override
    {
        ++updates;
        // Pixel (99, 69) is in tile (1, 1). Reading it inside the callback proves the order: a
        // notice sent before the compositing would record white here.
        pic->composite_pixel(seen, 99, 69);
    }
};

TEST_F(PicTilesTest, RecompositeAllTellsTheListenersAfterTheTiles) {
    update_watcher watcher;
    watcher.pic = &pic;
    pic.add_listener(&watcher);
    paint_layer(1, 1, 40, 50, 60);
    pic.tile_info(1, 1).dirty = TILE_DIRTY_VIEW | TILE_DIRTY_SHEET;
    pic.recomposite_all();
    EXPECT_EQ(watcher.updates, 1);
    EXPECT_EQ(watcher.seen[0], 40);
    EXPECT_EQ(watcher.seen[2], 60);
    // The exporters' update tells nobody.
    pic.update_all_tiles(TILE_DIRTY_VIEW);
    EXPECT_EQ(watcher.updates, 1);
    // The watcher lives on this function's stack while pic belongs to the fixture and outlives it,
    // so it must be taken off the list before the body ends.
    pic.remove_listener(&watcher);
}

TEST(PicTilesTree, UpdateBuildsTheTreeWhenThereIsNone) {
    Pic pic{get_tile_mgr(), 64, 64};
    Layer* layer = pic.new_layer_quiet(0);
    layer->image->base->alloc_tile(0, 0);
    fill_tile_rgba(layer->image->base->tile(0, 0), 7, 8, 9, 255);
    pic.mark_tile_changed(layer, 0, 0);
    ASSERT_EQ(pic.root, nullptr);
    // Neither the quiet insertion nor the marking has built a tree, so the update has to build one
    // before it can composite.
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    ASSERT_NE(pic.root, nullptr);
    EXPECT_EQ(layer->node->parent, pic.root);
    uint8_t rgb[3];
    pic.composite_pixel(rgb, 10, 10);
    EXPECT_EQ(rgb[0], 7);
    EXPECT_EQ(rgb[2], 9);
}

TEST_F(PicTilesTest, EdgeTilesAreClippedToThePicture) {
    paint_layer(1, 1, 1, 2, 3);
    pic.update_tile(1, 1, TILE_DIRTY_VIEW);
    expect_rgb(99, 69, 1, 2, 3);
    // The grey border just beyond the picture stays.
    const unsigned char* border = pic.composite->pixel_ptr(101, 71);
    // Picture pixel (x, y) is stored at (x + 1, y + 1), so (101, 71) stands for (100, 70), just
    // past the corner. Tile (1, 1) starts at (64, 64) and only 36 x 6 of its pixels lie in the
    // picture; unclipped, it would paint over this grey.
    EXPECT_EQ(border[0], 117);
}

TEST_F(PicTilesTest, BackgroundColourShowsThroughTransparency) {
    layer->image->base->alloc_tile(0, 0);   // transparent pixels
    const uint8_t black[3] = {0, 0, 0};
    // Nothing is marked by hand here, so the updates below depend on the view flags being up once
    // this call returns.
    pic.set_background_color(black);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            pic.update_tile(col, row, TILE_DIRTY_VIEW);
    expect_rgb(3, 3, 0, 0, 0);
    // This pixel is in tile (1, 1), where the layer has no data at all; it must show the
    // background just as allocated transparent pixels do.
    expect_rgb(99, 69, 0, 0, 0);
}

TEST_F(PicTilesTest, CurrentLayerOnlyShowsThatLayerAlone) {
    Layer* top = pic.layers.insert_new_layer(1);
    top->image->base->alloc_tile(0, 0);
    fill_tile_rgba(top->image->base->tile(0, 0), 200, 0, 0, 255);
    pic.rebuild_tree();
    paint_layer(0, 0, 10, 20, 30);
    pic.active_layer = layer;
    pic.set_current_layer_only(true);
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    expect_rgb(0, 0, 10, 20, 30);
    pic.set_current_layer_only(false);
    // The previous update cleared the tile's flags, so this one composites only because switching
    // the mode raised the view flag again.
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    expect_rgb(0, 0, 200, 0, 0);
}

TEST(CompositeDib, OnePixelPictureHasItsBorder) {
    const auto dib = make_composite_dib(1, 1);
    ASSERT_EQ(dib->width, 4);
    ASSERT_EQ(dib->height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const unsigned char* p = dib->pixel_ptr(x, y);
            // The single picture pixel sits at (1, 1) and starts white; around it are one grey
            // column and row before it and two after it.
            const int expected = x == 1 && y == 1 ? 255 : 117;
            EXPECT_EQ(p[0], expected) << x << "," << y;
            EXPECT_EQ(p[2], expected) << x << "," << y;
        }
}

TEST(CompositeDib, OnePixelPictureComposites) {
    Pic pic{get_tile_mgr(), 1, 1};
    Layer* layer = pic.layers.insert_new_layer(0);
    pic.rebuild_tree();
    layer->image->base->alloc_tile(0, 0);
    fill_tile_rgba(layer->image->base->tile(0, 0), 9, 8, 7, 255);
    pic.mark_tile_changed(layer, 0, 0);
    pic.update_tile(0, 0, TILE_DIRTY_VIEW);
    // The bitmap stores blue first, so index 2 is the red value 9 given to fill_tile_rgba.
    EXPECT_EQ(pic.composite->pixel_ptr(1, 1)[2], 9);
    EXPECT_EQ(pic.composite->pixel_ptr(2, 1)[2], 117);
    EXPECT_EQ(pic.composite->pixel_ptr(1, 2)[0], 117);
}

TEST(CompositeDib, RefusesAnImpossibleSize) {
    EXPECT_THROW(make_composite_dib(0, 5), kv_bad_alloc);
}

}  // namespace

namespace {

DWORD g_tick_now = 1000;
// Returns the current tick and then advances it, so time passes only through readings and a test
// can measure a call by how far g_tick_now has moved.
DWORD ticking_clock() { return g_tick_now++; }

// Idle compression with a clock that moves one millisecond at every reading.
struct IdleCompressTest : testing::Test {
    Pic pic{get_tile_mgr(), 128, 64 * 6};   // 2 x 6 tiles
    bool saved_layers = params::compress_layers;
    bool saved_active = params::compress_active_layer;
    // Installs the ticking clock and keeps the previous one in a single step. The two switches
    // above are likewise saved before the constructor body changes them.
    kvplatform::time_source saved_clock = kvplatform::set_time_source(ticking_clock);

    IdleCompressTest()
    {
        params::compress_layers = true;
        params::compress_active_layer = true;
        for (int i = 0; i < 6; ++i) {
            Layer* layer = pic.layers.insert_new_layer(i);
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < 2; ++col) {
                    layer->image->base->alloc_tile(col, row);
                    fill_tile_rgba(layer->image->base->tile(col, row), 1, 2, 3, 255);
                }
        }
    }
    ~IdleCompressTest() override
    {
        params::compress_layers = saved_layers;
        params::compress_active_layer = saved_active;
        kvplatform::set_time_source(saved_clock);
    }

    // Judges a layer by one tile, (1, 5), the last column and row of its grid, which counts once
    // its state is TILE_RLE.
    int compressed_layers() const
    {
        int count = 0;
        for (int i = 0; i < pic.layer_count(); ++i)
            count += pic.layer_at(i)->image->base->tile(1, 5)->state == TILE_RLE;
        return count;
    }
};

TEST_F(IdleCompressTest, EachCallKeepsToOneTickAndTheNextGoesOn) {
    int calls = 0;
    // The limit of 20 calls ends the loop if compression makes no progress; the count check below
    // then fails instead of the test hanging.
    while (compressed_layers() < 6 && calls < 20) {
        const DWORD start = g_tick_now;
        pic.idle_compress(start + 100);
        // The deadline is 100 ticks away, so it is the call's own limit that must stop it: 16
        // ticks, with 10 more allowed for readings around the work.
        EXPECT_LE(g_tick_now - start, 16u + 10u);
        ++calls;
    }
    EXPECT_EQ(compressed_layers(), 6);
    EXPECT_GT(calls, 1);
}

TEST_F(IdleCompressTest, PastDeadlineDoesNothing) {
    // The clock never runs back, so a deadline 5 ticks behind it has already passed at the first
    // reading.
    pic.idle_compress(g_tick_now - 5);
    EXPECT_EQ(compressed_layers(), 0);
}

}  // namespace
