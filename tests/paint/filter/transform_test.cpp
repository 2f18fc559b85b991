// The free transform's lift, preview build and drop: an untouched OK gives every pixel back with
// both resampling rules, a move is undone byte for byte, a selection splits each pixel's alpha,
// a failed lift leaves the layer as it was, Cancel leaves both stacks alone, a folder is one undo
// step, and the row kernels match their plain twins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "paint/filter/filter_fixture.h"
#include "paint/filter/transform_apply.h"
#include "paint/filter/transform_rows.h"
#include "paint/filter/transform_src.h"
#include "paint/layer/image_object.h"
#include "paint/tiles/tile_memory.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_records.h"

namespace {

using paint::c_transform_src;
using paint::transform_params;

class TransformTest : public FilterPictureTest {
protected:
    using FilterPictureTest::FilterPictureTest;
    void SetUp() override { paint_random(11); }

    // The offset is the point of the source shown at the picture's centre. The centre itself, with
    // scale 1 and angle 0, therefore leaves the content in place.
    transform_params untouched() const { return {pic.width * 0.5, pic.height * 0.5, 1.0, 0.0}; }
    // Lifts the layer, previews with the parameters and applies.
    void transform(const transform_params& p, int anti_alias)
    {
        // The constructor lifts the pixels out of the layer. The resampling rule must be set
        // before build() renders with it, and the float object needs its target before the
        // transform is applied.
        c_transform_src src(layer, nullptr);
        src.anti_alias = anti_alias;
        src.build(p.offset_x, p.offset_y, p.scale, p.angle, pic.float_object)->target = layer;
        paint::apply_transform(src, layer, p);
    }
    // The picture's pixels of the layer with transparent ones as 0 (a lift keeps their colour).
    std::vector<uint32_t> visible() const
    {
        std::vector<uint32_t> out;
        const std::vector<uint32_t> all = pixels();
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                // Only the 200 x 130 pixels of the picture are taken; the parts of the edge tiles
                // beyond it are left out.
                const uint32_t p = at(all, x, y);
                out.push_back(p >> 24 ? p : 0);
            }
        return out;
    }
};

TEST_F(TransformTest, AnUntouchedOkGivesEveryPixelBackWithBothRules)
{
    for (int anti_alias : {0, 1}) {
        // Read again on each round, since the second rule starts from the layer that the first one
        // dropped.
        const std::vector<uint32_t> before = visible();
        transform(untouched(), anti_alias);
        EXPECT_EQ(visible(), before) << anti_alias;
        EXPECT_EQ(pic.float_object, nullptr);
    }
}

TEST_F(TransformTest, AMoveIsUndoneByteForByteAlsoWhereTheContentLanded)
{
    // Dropping with a pending record needs both.
    EXPECT_THROW(pic.commit_float_pending(), const char*);
    const std::vector<uint32_t> original = bytes();
    const std::vector<uint32_t> before = visible();
    transform({pic.width * 0.5 - 100, pic.height * 0.5 - 50, 1.0, 0.0}, 1);
    // Lowering the offset moves the content the other way: 100 less in x and 50 less in y carry
    // pixel (10, 10) to (110, 60). Its old place would be filled from (-90, -40), outside the
    // picture, and so becomes 0.
    const std::vector<uint32_t> moved = visible();
    // Bilinear samples of an unmoved grid are the pixels themselves.
    EXPECT_EQ(moved[size_t(60) * pic.width + 110], before[size_t(10) * pic.width + 10]);
    EXPECT_EQ(moved[size_t(10) * pic.width + 10], 0u);
    EXPECT_EQ(pic.undo(), paint::UNDO_PAINT);
    EXPECT_EQ(bytes(), original);
    pic.redo();
    EXPECT_EQ(visible(), moved);
}

TEST_F(TransformTest, ASelectionSplitsEachPixelsAlpha)
{
    paint::c_tile_rgba_view view(layer->base_tile(0, 0));
    std::memcpy(view.pixels() + 4 * (5 * 64 + 5), "\x10\x20\x30\xff", 4);
    view.commit();
    pic.selection_mask()->row(5)[5] = 128;
    pic.has_selection = 1;
    c_transform_src src(layer, nullptr);
    // The lifted bitmap has a border of one pixel, so picture pixel (5, 5) is found at row 6,
    // column 6.
    const uint8_t* lifted = reinterpret_cast<const uint8_t*>(src.bitmap.get() + 6 * src.bitmap_stride + 6);
    EXPECT_EQ(lifted[3], 127);
    EXPECT_EQ(lifted[0], 0x10);
    const std::vector<uint32_t> left = pixels();
    // The two shares, 127 lifted and 126 left, add up to 253 rather than 255: the split rounds,
    // and the test fixes the exact values.
    EXPECT_EQ(at(left, 5, 5) >> 24, 126u);
    // Unselected tiles are not lifted at all.
    EXPECT_FALSE(src.undo_record->saved(1, 1));
    paint::cancel_transform(src);
}

TEST_F(TransformTest, CancelLeavesTheLayerAndBothStacksAsTheyWere)
{
    // A stroke-like step to redo.
    transform({pic.width * 0.5 - 3, pic.height * 0.5, 1.0, 0.0}, 0);
    pic.undo();
    const std::vector<uint32_t> original = bytes();
    const size_t undo_depth = pic.stacks.undo.size(), redo_depth = pic.stacks.redo.size();
    // Comparing the pointer as well as the depth shows that the same redo record survived, not one
    // that was dropped and replaced.
    paint::UndoData* redo_top = pic.stacks.redo.back();
    {
        c_transform_src src(layer, nullptr);
        src.build(10, 20, 1.7, 0.4, pic.float_object)->target = layer;
        paint::cancel_transform(src);
    }
    EXPECT_EQ(bytes(), original);
    EXPECT_EQ(pic.float_object, nullptr);
    EXPECT_EQ(pic.stacks.undo.size(), undo_depth);
    ASSERT_EQ(pic.stacks.redo.size(), redo_depth);
    EXPECT_EQ(pic.stacks.redo.back(), redo_top);
    pic.redo();
    EXPECT_NE(bytes(), original);
}

TEST_F(TransformTest, ExtremeScalesAndAnglesRenderWithoutOverflow)
{
    c_transform_src src(layer, nullptr);
    for (int anti_alias : {0, 1}) {
        src.anti_alias = anti_alias;
        // 0.99 to the power of 1200 is about 0.000006. The values beyond it make the inverse of
        // the scale enormous, infinite, close to zero or negative. No pixels are compared; the
        // builds only have to complete.
        for (double scale : {std::pow(0.99, 1200), 1e-300, 0.0, 1e300, -2.0})
            for (double angle : {0.0, 1.0, 1e12})
                src.build(3e9, -1e12, scale, angle, pic.float_object)->target = layer;
    }
    paint::cancel_transform(src);
}

// The preview rendered by the workers is the one rendered on the calling thread.
TEST_F(TransformTest, TheWorkersRenderThePreviewAsTheCallingThreadDoes)
{
    c_transform_src src(layer, nullptr);
    for (int anti_alias : {0, 1}) {
        src.anti_alias = anti_alias;
        std::vector<std::vector<uint8_t>> runs[2];
        for (int inline_render : {0, 1}) {
            src.inline_render = uint8_t(inline_render);
            const paint::Tiles& tiles = *src.build(90, 70, 0.77, 2.5, pic.float_object)->tiles;
            for (int64_t i = 0; i < tiles.tile_count(); ++i) {
                const paint::Tile* t = tiles.tile_at(i);
                // The bytes are copied out because the next build is handed the same float object.
                // A tile without data adds an empty entry, so the comparison also covers which
                // tiles have data.
                runs[inline_render].emplace_back(t->data, t->data + (t->data ? paint::Tile::kFullBytes : 0));
            }
        }
        EXPECT_EQ(runs[0], runs[1]) << anti_alias;
    }
    paint::cancel_transform(src);
}

// A tile manager whose 50th buffer from the C allocator fails.
std::size_t allocations = 0;
void* fail_fiftieth(std::size_t bytes)
{
    // Only the 50th request fails; later ones would succeed again, so the count taken afterwards
    // shows whether anything was requested after the failure.
    return ++allocations == 50 ? nullptr : std::malloc(bytes);
}

// A pool of its own, made before the picture: every buffer is a fresh allocation.
struct own_tile_pool {
    paint::TileMgr pool;
};

// The pool is a base listed before the test, so it is built before the picture that receives its
// address and destroyed after it. As a member it would be built too late.
class FailingLiftTest : private own_tile_pool, public TransformTest {
protected:
    // 700 x 300 pixels make 11 x 5 = 55 tiles, enough for the lift to get as far as a 50th buffer.
    FailingLiftTest() : TransformTest(&pool, 700, 300) {}
    void SetUp() override { paint_random(11, false); }
};

TEST_F(FailingLiftTest, AFailedBufferLeavesTheLayerAsItWas)
{
    const std::vector<uint32_t> original = bytes();
    // Painting has allocated buffers already, so the count starts again here and covers the lift
    // alone.
    allocations = 0;
    const paint::tile_malloc_fn previous = paint::set_tile_malloc(fail_fiftieth);
    EXPECT_THROW(c_transform_src(layer, nullptr), paint::kv_bad_alloc);
    paint::set_tile_malloc(previous);
    EXPECT_EQ(allocations, 50u);
    EXPECT_EQ(bytes(), original);
}

TEST_F(TransformTest, AFolderIsOneUndoStepOverEveryLayerInside)
{
    // Folder header above "inner" and "layer", end marker below them.
    paint::Layer* end = pic.layers.insert_new_layer(0);
    end->section_type = paint::SECTION_FOLDER_END;
    paint::Layer* inner = pic.layers.insert_new_layer(2);
    paint::Layer* folder = pic.layers.insert_new_layer(3);
    folder->section_type = paint::SECTION_OPEN_FOLDER;
    pic.rebuild_tree();
    inner->image->base->alloc_tile(1, 1);
    paint::fill_tile_rgba(inner->base_tile(1, 1), 1, 2, 3, 255);
    pic.set_current_layer(folder);
    pic.update_all_tiles(~0u);
    const std::vector<uint32_t> original = bytes();
    // bytes() reads the fixture's layer only, so the inner layer's tiles are checked through this
    // reference.
    const paint::Tiles& inner_tiles = *inner->image->base;
    const size_t depth = pic.stacks.undo.size();
    {
        c_transform_src src(folder, nullptr);
        // An offset 64 lower moves the content exactly one tile to the right, from tile (1, 1) to
        // tile (2, 1).
        const transform_params p{pic.width * 0.5 - 64, pic.height * 0.5, 1.0, 0.0};
        src.build(p.offset_x, p.offset_y, p.scale, p.angle, pic.float_object)->target = folder;
        paint::apply_transform(src, folder, p);
    }
    ASSERT_EQ(pic.stacks.undo.size(), depth + 1);
    EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_SET);
    // One member for each of the two layers with content, held in a single set so that one undo
    // reverses both.
    EXPECT_EQ(static_cast<paint::UndoSet*>(pic.stacks.top())->members.size(), 2);
    paint::c_tile_rgba_read moved(inner_tiles.tile(2, 1));
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.pixels()[3], 255);
    EXPECT_NE(bytes(), original);
    pic.undo();
    EXPECT_EQ(bytes(), original);
    paint::c_tile_rgba_read back(inner_tiles.tile(1, 1));
    // Byte 2 of a pixel is red, which the fill above set to 1.
    EXPECT_EQ(back.pixels()[2], 1);
}

TEST(TransformRows, TheRowsMatchTheirPlainTwins)
{
    std::mt19937 rng(5);
    const int w = 100, h = 70;
    // The picture sits one pixel in from the top left, surrounded by zeros. The stride is 30 wider
    // than the picture, so code that confuses stride and width reads the wrong pixels.
    std::vector<uint32_t> bordered(size_t(w + 30) * (h + 2), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bordered[size_t(y + 1) * (w + 30) + x + 1] = uint32_t(rng());
    const paint::transform_source src{bordered.data(), w + 30, w, h};
    uint32_t fast[64], slow[64];
    for (int i = 0; i < 2000; ++i) {
        const double angle = (rng() % 1000) * 0.00628, scale = 0.2 + (rng() % 100) * 0.05;
        // Starts run from -30 to just under 130 across and just under 90 down, so walks begin on
        // either side of the 100 x 70 picture as well as inside it.
        const paint::transform_walk walk{paint::transform_fixed(int(rng() % 160) - 30 + (rng() % 1000) / 1000.0),
                                         paint::transform_fixed(int(rng() % 120) - 30 + (rng() % 1000) / 1000.0),
                                         paint::transform_fixed(std::cos(angle) / scale),
                                         paint::transform_fixed(std::sin(angle) / scale)};
        paint::transform_row_nearest(fast, 64, src, walk);
        paint::transform_reference::transform_row_nearest(slow, 64, src, walk);
        ASSERT_EQ(std::memcmp(fast, slow, sizeof fast), 0) << i;
        paint::transform_row_bilinear(fast, 64, src, walk);
        paint::transform_reference::transform_row_bilinear(slow, 64, src, walk);
        ASSERT_EQ(std::memcmp(fast, slow, sizeof fast), 0) << i;
    }
    // Walks along an axis, in either direction, starting or ending exactly on the picture's
    // edges, and of a few samples only.
    const int64_t one = 65536, right = int64_t{w} << 16, bottom = int64_t{h} << 16;
    // Positions have 16 fraction bits, so right - 1 is the last one inside the picture and right
    // the first outside. The walk from -64 in steps of 2 enters only at its 33rd sample, and one
    // walk has no step at all and stays above the picture.
    const paint::transform_walk edges[] = {
        {0, 0, one, 0},           {right - 1, 5 * one, -one, 0}, {right - 1, 5 * one, one, 0}, {-1, 5 * one, one / 3, 0},
        {5 * one, 0, 0, one},     {5 * one, bottom - 1, 0, -one}, {5 * one, -one, 0, 0},      {-64 * one, 3 * one, 2 * one, 0},
        {right + one, one, -3 * one, one / 2}, {one, bottom + 40 * one, one / 7, -one},
    };
    for (const paint::transform_walk& walk : edges)
        for (int count : {1, 2, 7, 64}) {
            paint::transform_row_nearest(fast, count, src, walk);
            paint::transform_reference::transform_row_nearest(slow, count, src, walk);
            // Only count samples are compared, because the rest of both buffers still holds the
            // results of earlier rows.
            ASSERT_EQ(std::memcmp(fast, slow, count * sizeof *fast), 0) << walk.u << " " << walk.v << " " << count;
        }
}

}  // namespace
