/*
 * Exercises a layer of a small picture: its defaults, pixel and mask reads, colour modes, folder
 * rules, change tracking and idle compression. The shared fixture builds a new picture for each
 * test, and layers are added to it on demand. Two fixtures extend it: one links three layers into
 * a node tree so that a change can travel up to the folders, the other swaps in a fake clock and
 * saves the global compression settings. The clock and the settings outlive a single test, so they
 * have to be put back afterwards. Several tests write fields directly and then call the method
 * that recomputes the derived values, so the writes must come first.
 */
#include "paint/layer/layer.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include "paint/bitmap/dib.h"
#include "paint/blend/blend_keys.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_node.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;

// Tiles are 64 pixels square, so 150 x 100 rounds up to a 3 x 2 grid covering 192 x 128 pixels.
// GoogleTest constructs a fresh fixture object per test, so layers and tiles do not carry over.
struct LayerTest : testing::Test {
    // 3 x 2 tiles, the last column and row partly outside the picture.
    Pic pic{get_tile_mgr(), 150, 100};

    Layer* add_layer() { return pic.layers.insert_new_layer(pic.layer_count()); }

    // Takes picture coordinates and the channels in storage order, blue first. The tile is
    // allocated before the view is opened, because an untouched tile has no pixel data to write
    // to.
    static void put_pixel(Tiles* grid, int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
    {
        grid->alloc_tile(x / 64, y / 64);
        c_tile_rgba_view view(grid->tile(x / 64, y / 64));
        // Four bytes per pixel in rows of 64. Picture pixel (70, 65) falls into tile (1, 1) at
        // local (6, 1), which is byte 4 * (64 + 6) = 280.
        uint8_t* p = view.pixels() + 4 * ((y % 64) * 64 + x % 64);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    }
};

TEST_F(LayerTest, NewLayerHasTheDefaults) {
    Layer* first = add_layer();
    Layer* layer = add_layer();
    // Only the difference is checked, so the test does not depend on where the picture starts
    // numbering.
    EXPECT_EQ(layer->id, first->id + 1);
    EXPECT_EQ(layer->blend_key, make_blend_key("norm"));
    EXPECT_EQ(layer->custom_blend, nullptr);
    EXPECT_EQ(layer->opacity, 255);
    EXPECT_EQ(layer->visible, 1);
    EXPECT_EQ(layer->clipping, 0);
    EXPECT_EQ(layer->section_type, SECTION_LAYER);
    EXPECT_EQ(layer->color_mode, COLOR_MODE_FULL);
    EXPECT_FALSE(layer->has_mask());
    EXPECT_EQ(layer->handle, -1);   // no application object
    EXPECT_EQ(layer->thumbnail_version, -1);
    EXPECT_EQ(layer->picture(), &pic);
    EXPECT_EQ(layer->image->base->cols(), 3);
    EXPECT_EQ(layer->image->composite->rows(), 2);
    EXPECT_EQ(layer->tiles_info->count(), 6);
    // Revisions start at 1, not 0; the change tracking tests below count up from this value.
    for (int64_t i = 0; i < 6; ++i) {
        EXPECT_EQ(layer->tiles_info->items()[i].revision, 1);
        EXPECT_EQ(layer->tiles_info->items()[i].touched, 0);
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(layer->opacity_table[i], i);
        EXPECT_EQ(identity_opacity_table[i], i);
    }
    EXPECT_FALSE(layer->is_folder());
    EXPECT_FALSE(layer_is_folder(nullptr));
}

TEST_F(LayerTest, SectionTypesAnswerTheFolderQueries) {
    Layer* layer = add_layer();
    // An end marker belongs to the folder structure but must not answer as a folder itself.
    const struct {
        int32_t type;
        bool open, closed, folder, end;
    } cases[] = {
        {SECTION_LAYER, false, false, false, false},
        {SECTION_OPEN_FOLDER, true, false, true, false},
        {SECTION_CLOSED_FOLDER, false, true, true, false},
        {SECTION_FOLDER_END, false, false, false, true},
    };
    for (const auto& c : cases) {
        layer->section_type = c.type;
        EXPECT_EQ(layer->is_open_folder(), c.open) << c.type;
        EXPECT_EQ(layer->is_closed_folder(), c.closed) << c.type;
        EXPECT_EQ(layer->is_folder(), c.folder) << c.type;
        EXPECT_EQ(layer_is_folder(layer), c.folder) << c.type;
        EXPECT_EQ(layer->is_end_marker(), c.end) << c.type;
    }
}

TEST_F(LayerTest, OpacityTableScalesByEffectiveOpacity) {
    Layer* layer = add_layer();
    layer->opacity = 10;   // only the effective value counts
    // Deliberately different from the plain opacity above: a table built from 10 would give 10 for
    // entry 255.
    layer->eff_opacity = 128;
    layer->update_opacity_table();
    EXPECT_EQ(layer->opacity_table[255], 128);
    // 100 * 128 / 255 is 50.2 and 1 * 128 / 255 is 0.502. The second gives 0, so the fraction is
    // dropped rather than rounded.
    EXPECT_EQ(layer->opacity_table[100], 50);
    EXPECT_EQ(layer->opacity_table[1], 0);
}

TEST_F(LayerTest, PixelAtReadsRgbaInsideAndZeroOutside) {
    Layer* layer = add_layer();
    uint8_t px[4];
    // One step past each edge. The limit is the picture size, not the grid: x = 150 still lies in
    // the third tile column, which reaches to 191.
    const int outside[][2] = {{-1, 0}, {0, -1}, {150, 0}, {0, 100}};
    for (const auto& p : outside) {
        layer->pixel_at(px, p[0], p[1]);
        EXPECT_EQ(px[0] | px[1] | px[2] | px[3], 0);
    }
    layer->pixel_at(px, 70, 70);   // no tile data
    // Inside the picture an empty tile reads as transparent white, which differs from the all-zero
    // answer outside.
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[3], 0);

    put_pixel(layer->image->base, 70, 65, 1, 2, 3, 4);   // stored blue, green, red, alpha
    layer->pixel_at(px, 70, 65);
    // The channels come out as red, green, blue, alpha, so the first and third stored bytes change
    // places.
    EXPECT_EQ(px[0], 3);
    EXPECT_EQ(px[1], 2);
    EXPECT_EQ(px[2], 1);
    EXPECT_EQ(px[3], 4);

    // The composite wins where it has data.
    put_pixel(layer->image->composite, 70, 65, 9, 9, 9, 9);
    layer->pixel_at(px, 70, 65);
    EXPECT_EQ(px[3], 9);
    EXPECT_EQ(layer->top_tile(1, 1), layer->image->composite->tile(1, 1));
    // Tile lookups answer null to the left of the grid and at column 3, one past the last.
    EXPECT_EQ(layer->base_tile(-1, 0), nullptr);
    EXPECT_EQ(layer->base_tile(3, 0), nullptr);

    // The free function accepts a null layer and still fills the output with zeros, so callers
    // need no check of their own.
    layer_pixel_at(px, nullptr, 70, 65);
    EXPECT_EQ(px[0] | px[1] | px[2] | px[3], 0);
}

TEST_F(LayerTest, ColorModeRetagsEmptyTilesAndRecoloursAll) {
    Layer* layer = add_layer();
    // Gives one tile data before the mode changes, to tell it apart from the five empty ones.
    layer->image->base->alloc_tile(1, 0);
    // The low byte selects the mode and the next three carry red, green and blue: mode 2 with
    // colour (10, 20, 30).
    layer->set_color_mode(2 | 10 << 8 | 20 << 16 | 30u << 24);
    EXPECT_TRUE(layer_is_8bit(layer));
    EXPECT_FALSE(layer_is_1bit(layer));
    EXPECT_EQ(layer->color[0], 10);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const Tile* t = layer->base_tile(col, row);
            // The allocated tile keeps its kind, since its data is already laid out as full
            // colour. Empty tiles take the kind of the new mode, while the colour reaches both
            // sorts.
            EXPECT_EQ(t->kind, (col == 1 && row == 0) ? TILE_FULL : TILE_ALPHA);
            EXPECT_EQ(t->r, 10);
            EXPECT_EQ(t->g, 20);
            EXPECT_EQ(t->b, 30);
        }
    layer->set_color_mode(1);
    EXPECT_TRUE(layer_is_1bit(layer));
    // A still empty tile can be retagged again, here from alpha to bits.
    EXPECT_EQ(layer->base_tile(0, 0)->kind, TILE_BITS);
    EXPECT_FALSE(layer_is_8bit(nullptr));
}

// Some other implementation of the layer interface.
struct ForeignLayer : CLayer {
    Pic* picture() const override { return nullptr; }
    void pixel_at(uint8_t out[4], int, int) const override { out[0] = out[1] = out[2] = out[3] = 0; }
    Tile* base_tile(int, int) const override { return nullptr; }
    Tile* top_tile(int, int) const override { return nullptr; }
};

TEST_F(LayerTest, BitmapRectanglesGoIntoTheBaseGridOfLayersOnly) {
    Layer* layer = add_layer();
    c_dib24 bitmap;
    ASSERT_TRUE(bitmap.create(10, 10));
    bitmap.fill_rgb(1, 2, 3);
    // The rectangle covers 60 to 69 on both axes, so it straddles the tile border at 64 and
    // touches four tiles.
    EXPECT_EQ(Layer::copy_dib24_rect(layer, 60, 60, 10, 10, bitmap, 0, 0), 1);
    uint8_t px[4];
    layer->pixel_at(px, 65, 61);   // crosses into the tiles right of and below the first
    EXPECT_EQ(px[0], 1);
    EXPECT_EQ(px[1], 2);
    EXPECT_EQ(px[2], 3);
    EXPECT_EQ(px[3], 255);
    EXPECT_TRUE(layer->base_tile(1, 1)->has_data());

    ForeignLayer foreign;
    // A layer of another class has no grid to copy into, so the call reports 0, just as it does
    // for null.
    EXPECT_EQ(Layer::copy_dib24_rect(&foreign, 0, 0, 10, 10, bitmap, 0, 0), 0);
    EXPECT_EQ(Layer::copy_dib24_rect(nullptr, 0, 0, 10, 10, bitmap, 0, 0), 0);
}

TEST_F(LayerTest, MaskValueFallsBackToDefaultAnd255) {
    Layer* layer = add_layer();
    EXPECT_EQ(layer_mask_value_at(layer, 5, 5), 255);
    EXPECT_EQ(layer_mask_value_at(nullptr, 5, 5), 255);
    layer->mask = new LayerMask(layer);
    EXPECT_TRUE(layer->has_mask());
    EXPECT_EQ(layer->mask->default_value, 255);
    // Moved away from 255 so that the mask's own default can be told from the fallback for
    // positions outside.
    layer->mask->default_value = 40;
    EXPECT_EQ(layer_mask_value_at(layer, 5, 5), 40);
    // Outside the picture the answer is 255 even though the mask's default is 40.
    EXPECT_EQ(layer_mask_value_at(layer, -1, 5), 255);

    // The third argument is the fill value. Pixel (3, 70) lies in tile (0, 1) and reads it instead
    // of the default.
    layer->mask->tiles->alloc_tile(0, 1, 7);
    EXPECT_EQ(layer_mask_value_at(layer, 3, 70), 7);

    ScTile* bits = layer->mask->tiles->tile(1, 0);
    // The kind is set before the tile gets its data, and the pointer is used again after the
    // allocation, so the test relies on the tile object staying in place.
    bits->kind = TILE_BITS;
    layer->mask->tiles->alloc_tile(1, 0, 0);
    bits->data[0] = 0x80;   // only pixel (0, 0) of the tile is set
    // The highest bit of a byte is its leftmost pixel. A set bit widens to 255 and a clear one to
    // 0; once the tile has data, the default of 40 no longer plays a part.
    EXPECT_EQ(layer_mask_value_at(layer, 64, 0), 255);
    EXPECT_EQ(layer_mask_value_at(layer, 65, 0), 0);
}

TEST_F(LayerTest, ListedFollowsClosedFoldersAndEndMarkers) {
    Layer* outer = add_layer();
    Layer* inner = add_layer();
    Layer* layer = add_layer();
    outer->section_type = SECTION_CLOSED_FOLDER;
    inner->section_type = SECTION_OPEN_FOLDER;
    // The closed folder is the grandparent, so looking at the direct parent alone, which is open,
    // would give the wrong answer.
    inner->parent = outer;
    layer->parent = inner;
    layer->refresh_listed();
    EXPECT_EQ(layer->listed, 0);
    EXPECT_EQ(layer->outside_closed, 0);

    outer->section_type = SECTION_OPEN_FOLDER;
    layer->refresh_listed();
    EXPECT_EQ(layer->listed, 1);
    EXPECT_EQ(layer->outside_closed, 1);

    layer->section_type = SECTION_FOLDER_END;
    layer->refresh_listed();
    // An end marker never gets a row of its own, but it still records that no closed folder
    // encloses it.
    EXPECT_EQ(layer->listed, 0);
    EXPECT_EQ(layer->outside_closed, 1);
}

TEST_F(LayerTest, EffectiveVisibilityNeedsEveryEnclosingFolder) {
    Layer* folder = add_layer();
    Layer* layer = add_layer();
    layer->parent = folder;
    EXPECT_TRUE(layer->effective_visible());
    folder->visible = 0;
    EXPECT_FALSE(layer->effective_visible());
    folder->visible = 1;
    layer->visible = 0;
    EXPECT_FALSE(layer->effective_visible());
}

// A layer inside two nested folders: root -> outer -> inner -> layer.
struct MarkTileTest : LayerTest {
    void SetUp() override
    {
        outer = add_layer();
        inner = add_layer();
        layer = add_layer();
        LayerNode* outer_node = node_for(outer, &root);
        LayerNode* inner_node = node_for(inner, outer_node);
        node_for(layer, inner_node);
    }

    // Links both ways: the node knows its layer and parent, and the layer points back to its node,
    // which is how a change finds the way up. The parent must already have its node, so the calls
    // run from outer to inner.
    LayerNode* node_for(Layer* l, LayerNode* parent)
    {
        auto* node = new LayerNode;
        node->layer = l;
        node->parent = parent;
        parent->children.push_back(node);
        parent->owned.push_back(node);
        l->node = node;
        return node;
    }

    LayerNode root;
    Layer* outer = nullptr;
    Layer* inner = nullptr;
    Layer* layer = nullptr;
};

TEST_F(MarkTileTest, ChangeRaisesRevisionsUpTheTreeAndClearsThumbnailLevels) {
    outer->mask = new LayerMask(outer);
    // Nonzero levels everywhere, so that the resets checked below cannot pass by accident.
    for (Layer* l : {outer, inner, layer}) {
        l->thumbnail_level = 2;
        l->tiles_info->item(2, 1).thumb_level = 2;
        l->tiles_info->item(2, 1).mask_thumb_level = 2;
    }
    outer->mask->thumbnail_level = 2;

    // The change starts at the innermost layer and each enclosing folder takes part, with its
    // revision going from 1 to 2.
    layer->mark_tile_changed(2, 1, true);
    for (Layer* l : {outer, inner, layer}) {
        const LayerTileInfo& e = l->tiles_info->item(2, 1);
        EXPECT_EQ(e.revision, 2);
        EXPECT_EQ(e.touched, 1);
        EXPECT_EQ(e.thumb_level, 0);
        EXPECT_EQ(e.mask_thumb_level, 0);
        EXPECT_EQ(l->thumbnail_level, 0);
        EXPECT_EQ(l->tiles_info->item(1, 1).revision, 1);   // other tiles untouched
    }
    EXPECT_EQ(outer->mask->thumbnail_level, 0);

    // A change of the folder alone does not reach the layer inside it.
    inner->mark_tile_changed(2, 1, false);
    EXPECT_EQ(inner->tiles_info->item(2, 1).revision, 3);
    // The flag is overwritten, not accumulated: it was 1 after the first call and a call with
    // false brings it back to 0.
    EXPECT_EQ(inner->tiles_info->item(2, 1).touched, 0);
    EXPECT_EQ(outer->tiles_info->item(2, 1).revision, 3);
    EXPECT_EQ(layer->tiles_info->item(2, 1).revision, 2);
}

TEST_F(MarkTileTest, OutsideTheGridAndWithoutANodeOnlyTheLayerItselfCounts) {
    // Column 3 is one past the grid. Neither call may raise a revision in the enclosing folders.
    layer->mark_tile_changed(3, 0, true);   // ignored
    layer->mark_tile_changed(-1, 0, true);
    EXPECT_EQ(outer->tiles_info->item(0, 0).revision, 1);
    Layer* loose = add_layer();
    loose->mark_tile_changed(0, 0, true);
    EXPECT_EQ(loose->tiles_info->item(0, 0).touched, 1);
    // Without a node the tile is flagged as touched, but its revision stays at the initial 1.
    EXPECT_EQ(loose->tiles_info->item(0, 0).revision, 1);
}

// Idle compression with the replaceable system clock.
struct CompressTest : LayerTest {
    // Static because the time source is a plain function pointer and cannot carry a fixture
    // object.
    static DWORD now;
    static DWORD clock() { return now; }

    void SetUp() override
    {
        previous_clock = kvplatform::set_time_source(&clock);
        // These parameters are global, so a test that changed them without restoring would affect
        // those run after it.
        saved_layers = params::compress_layers;
        saved_active = params::compress_active_layer;
        now = 1000;
        layer = add_layer();
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                layer->image->base->alloc_tile(col, row);   // transparent: compresses well
        // A vector object with a single allocated tile, to show that compression goes beyond the
        // base grid.
        auto* object = new c_vec_object(&pic);
        object->tiles->alloc_tile(0, 0);
        layer->image->objects.push_back(object);
    }
    void TearDown() override
    {
        kvplatform::set_time_source(previous_clock);
        params::compress_layers = saved_layers;
        params::compress_active_layer = saved_active;
    }

    // Each comparison adds 0 or 1, so the result ranges from 0 to 6.
    int compressed_base_tiles() const
    {
        int n = 0;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                n += layer->base_tile(col, row)->state == TILE_RLE;
        return n;
    }
    uint8_t object_state() const { return layer->image->objects[0]->tiles->tile(0, 0)->state; }

    kvplatform::time_source previous_clock = nullptr;
    bool saved_layers = false;
    bool saved_active = false;
    Layer* layer = nullptr;
};
DWORD CompressTest::now = 0;

TEST_F(CompressTest, ParametersGateCompression) {
    params::compress_layers = false;
    params::compress_active_layer = true;
    layer->compress_tiles(2000);
    EXPECT_EQ(compressed_base_tiles(), 0);

    params::compress_layers = true;
    params::compress_active_layer = false;
    pic.active_layer = layer;
    layer->compress_tiles(2000);
    EXPECT_EQ(compressed_base_tiles(), 0);
    // The active layer is turned away before the statistics are taken, so even the byte counts
    // stay 0.
    EXPECT_EQ(layer->raw_bytes, 0);

    pic.active_layer = nullptr;
    layer->compress_tiles(2000);
    EXPECT_EQ(compressed_base_tiles(), 6);
    EXPECT_EQ(object_state(), TILE_RLE);
    // 16384 is 64 * 64 pixels of 4 bytes. Six tiles are counted, so the object's tile is not part
    // of the figure.
    EXPECT_EQ(layer->raw_bytes, 6 * 16384);
    EXPECT_EQ(layer->stored_bytes, 6 * 16384);   // measured before this pass

    layer->compress_tiles(2000);
    // A second pass sees what the first one left: 6 * 264 = 1584 bytes in place of 98304.
    EXPECT_EQ(layer->stored_bytes, 6 * 264);
}

TEST_F(CompressTest, StopsAtTheDeadlineAndResumesLater) {
    params::compress_layers = true;
    params::compress_active_layer = true;
    pic.active_layer = layer;
    layer->compress_tiles(999);   // already past
    EXPECT_EQ(compressed_base_tiles(), 0);
    EXPECT_EQ(layer->raw_bytes, 6 * 16384);   // the statistics are taken first

    // The clock still stands at 1000, and a deadline equal to the current time has not passed.
    layer->compress_tiles(1000);   // not past yet: all rows and the objects
    EXPECT_EQ(compressed_base_tiles(), 6);
    EXPECT_EQ(object_state(), TILE_RLE);
}

TEST_F(CompressTest, StopsBetweenRows) {
    params::compress_layers = true;
    params::compress_active_layer = true;
    // Each reading advances the time by one. The expected result holds only while the clock is
    // read once before each row; an extra reading earlier would stop row 0 as well.
    kvplatform::set_time_source([]() -> DWORD { return now++; });
    layer->compress_tiles(1000);   // row 0 starts at 1000; row 1 would start at 1001
    EXPECT_EQ(compressed_base_tiles(), 3);
    EXPECT_EQ(layer->base_tile(2, 0)->state, TILE_RLE);
    EXPECT_EQ(layer->base_tile(0, 1)->state, TILE_RAW);
    // The objects come after the grid rows, so stopping at row 1 leaves them raw too.
    EXPECT_EQ(object_state(), TILE_RAW);
}

TEST_F(CompressTest, DeadlineComparisonSurvivesTheTimerWrap) {
    params::compress_layers = true;
    params::compress_active_layer = true;
    // A plain comparison would take 0xFFFFFFF0 as later than 0x10. The 32-bit difference is 0x20,
    // so the deadline still lies ahead.
    now = 0xFFFFFFF0u;
    layer->compress_tiles(0x10);   // 32 ms ahead across the wrap
    EXPECT_EQ(compressed_base_tiles(), 6);
}

}  // namespace
