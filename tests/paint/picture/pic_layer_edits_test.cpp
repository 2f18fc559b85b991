// Whole-layer edits (clear, extract line, half mirrors), the display of the current layer
// alone, the first composite of a loaded picture, and the round trips of every layer operation
// that rewrites pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/layer_pixels.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_layer_edits.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/paint_kinds.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/test_hooks.h"

namespace {

using paint::Layer;
using paint::Pic;

// The saved positions of the paint record on top of the undo stack.
std::vector<std::pair<int, int>> saved_tiles(const Pic& pic)
{
    // The cast holds only if the top record is a paint record; the caller has to be sure of that.
    const auto& record = static_cast<const paint::UndoPaintData&>(*pic.stacks.top());
    std::vector<std::pair<int, int>> out;
    // Positions come out row by row, and the expected lists are compared in that order.
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            if (record.saved(col, row))
                out.emplace_back(col, row);
    return out;
}

class LayerEditsTest : public PicTest {
protected:
    // Clearing the undo stack comes last, so that laying out the layers and choosing one leave no
    // steps of their own. One record remains after it, so a single operation brings the size to 2.
    LayerEditsTest()
    {
        lay_out(pic, {"a", "b"});
        pic.rebuild_tree();
        pic.set_current_layer(named("a"));
        pic.clear_undo();
    }
    uint32_t pixel_of(const Layer* layer, int x, int y) const { return pixel(layer_pixels(pic, layer), pic, x, y); }
};

// Pixel (1, 1) lies in tile (0, 0) and (140, 90) in tile (2, 1), so exactly these two positions
// are recorded. The layer b is not the current one, and the undo still has to bring its tiles back
// to it.
TEST_F(LayerEditsTest, ClearLayerMovesEveryTileIntoOneRecord)
{
    Layer* layer = named("b");
    put_pixel(pic, layer, 1, 1, kRed);
    put_pixel(pic, layer, 140, 90, kRed);
    const std::vector<uint8_t> before = layer_bytes(layer);
    pic.clear_layer(layer);
    EXPECT_FALSE(layer->base_tile(0, 0)->has_data());
    EXPECT_FALSE(layer->base_tile(2, 1)->has_data());
    EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_PAINT);
    EXPECT_EQ(saved_tiles(pic), (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}}));
    EXPECT_EQ(pic.undo(), paint::UNDO_PAINT);
    EXPECT_EQ(layer_bytes(layer), before);
}

TEST_F(LayerEditsTest, ClearingAnEmptyLayerRecordsNoTile)
{
    pic.clear_layer(named("a"));
    // The record that clear_undo leaves plus the new one: clearing an empty layer still pushes a
    // step, which undoes without changing anything.
    EXPECT_EQ(pic.stacks.undo.size(), 2);
    EXPECT_TRUE(saved_tiles(pic).empty());
    const std::vector<uint8_t> before = layer_bytes(named("a"));
    pic.undo();
    EXPECT_EQ(layer_bytes(named("a")), before);
}

TEST_F(LayerEditsTest, ClearLayerWaitsForARunningStroke)
{
    put_pixel(pic, named("a"), 1, 1, kRed);
    pic.begin_paint(nullptr, paint::PAINT_BRUSH);
    // The call is ignored while the stroke runs, not postponed: the tile still has its data after
    // end_paint.
    pic.clear_layer(named("a"));
    pic.end_paint();
    EXPECT_TRUE(named("a")->base_tile(0, 0)->has_data());
}

// Alpha = (255 - luma) x alpha / 255 with luma = (77 R + 150 G + 29 B) >> 8; colour black.
TEST_F(LayerEditsTest, ExtractLineTurnsDarknessIntoAlpha)
{
    // The weights add up to 256, so white has luma 255 and its alpha becomes 0. Grey 0x80 has luma
    // 128, and 255 - 128 = 127 is 0x7f. For half-transparent black the luma is 0 and the alpha
    // stays 255 * 128 / 255 = 128.
    const struct {
        uint32_t in;
        uint32_t out;
    } cases[] = {
        {0xffffffffu, 0x00000000u},   // opaque white
        {0xff000000u, 0xff000000u},   // opaque black
        {0x80000000u, 0x80000000u},   // half-transparent black
        {0xff808080u, 0x7f000000u},   // mid grey: luma 128
    };
    Layer* layer = named("a");
    for (int i = 0; i < 4; ++i)
        put_pixel(pic, layer, i, 0, cases[i].in);
    const std::vector<uint8_t> before = layer_bytes(layer);
    paint::extract_line(pic, layer);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixel_of(layer, i, 0), cases[i].out) << i;
    EXPECT_EQ(pic.undo(), paint::UNDO_PAINT);
    EXPECT_EQ(layer_bytes(layer), before);
}

// The fault: the record belonged to the current layer, so undoing the edit of another layer
// swapped its tiles into the wrong one.
TEST_F(LayerEditsTest, ExtractLineOfAnotherLayerUndoesIntoThatLayer)
{
    put_pixel(pic, named("a"), 70, 3, kRed);
    put_pixel(pic, named("b"), 70, 3, kRed);
    const std::vector<uint8_t> a = layer_bytes(named("a"));
    const std::vector<uint8_t> b = layer_bytes(named("b"));
    // The current layer is a, and both layers hold the same pixel in tile (1, 0). An undo that
    // went by the current layer would put black line pixels or the wrong tile into a.
    paint::extract_line(pic, named("b"));
    EXPECT_EQ(layer_bytes(named("a")), a);
    pic.undo();
    EXPECT_EQ(layer_bytes(named("a")), a);
    EXPECT_EQ(layer_bytes(named("b")), b);
}

// A picture 100 wide whose row 3 holds pixel x = x + 1 in blue.
class MirrorTest : public testing::Test {
protected:
    MirrorTest()
    {
        lay_out(pic, {"a", "F1", "E1"});
        pic.rebuild_tree();
        layer = pic.layer_at(2);
        pic.set_current_layer(layer);
        // Starting at 1 keeps the first pixel apart from a transparent one, whose blue is 0. The
        // values run to 100 across both tile columns.
        for (int x = 0; x < 100; ++x)
            put_pixel(pic, layer, x, 3, 0xff000000u | uint32_t(x + 1));
        pic.clear_undo();
    }
    std::vector<uint32_t> row() const
    {
        const std::vector<uint32_t> all = layer_pixels(pic, layer);
        std::vector<uint32_t> out;
        for (int x = 0; x < 100; ++x)
            out.push_back(pixel(all, pic, x, 3) & 0xff);
        return out;
    }

    Pic pic{get_tile_mgr(), 100, 10};
    // Owned by the picture's list; this is only a shortcut to a.
    Layer* layer;
};

TEST_F(MirrorTest, HalvesMirrorAcrossTheAxis)
{
    const std::vector<uint32_t> before = row();
    std::vector<uint32_t> left = before, right = before;
    // The axis lies between pixels 49 and 50. For k = 0, pixel 50 takes the value of pixel 49,
    // which is 50; for k = 49, pixel 99 takes that of pixel 0, which is 1.
    for (int k = 0; k < 50; ++k) {
        left[50 + k] = before[49 - k];
        right[49 - k] = before[50 + k];
    }
    paint::mirror_half(pic, 50, paint::MirrorSide::left_onto_right);
    EXPECT_EQ(row(), left);
    // Taken back first, so that the other direction works on the original row and not on a
    // symmetric one.
    pic.undo();
    EXPECT_EQ(row(), before);
    paint::mirror_half(pic, 50, paint::MirrorSide::right_onto_left);
    EXPECT_EQ(row(), right);
    pic.undo();

    // At the picture's edge nothing lies on one side: an empty step.
    for (auto side : {paint::MirrorSide::left_onto_right, paint::MirrorSide::right_onto_left}) {
        paint::mirror_half(pic, 0, side);
        EXPECT_EQ(row(), before);
        EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_PAINT);
        EXPECT_TRUE(saved_tiles(pic).empty());
    }
    // Without a canvas view the axis lies at 0.
    paint::mirror_left_half(pic);
    EXPECT_EQ(row(), before);
}

TEST_F(MirrorTest, TilesTheMirrorLeavesAloneStayOutOfTheRecord)
{
    // Only x 90 to 99 is written, from x 89 down to 80. All of that lies in tile column 1, so
    // column 0 must not be saved.
    paint::mirror_half(pic, 90, paint::MirrorSide::left_onto_right);
    EXPECT_EQ(saved_tiles(pic), (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(MirrorTest, FoldersAndVectorLayersAreLeftAlone)
{
    pic.set_current_layer(pic.layer_at(1));
    paint::mirror_half(pic, 50, paint::MirrorSide::left_onto_right);
    pic.set_current_layer(layer);
    layer->vector_flags[0] = 1;
    paint::mirror_half(pic, 50, paint::MirrorSide::left_onto_right);
    // Only the record left by clear_undo remains. A refused layer pushes no step, unlike a mirror
    // at the picture's edge, which pushes an empty one.
    EXPECT_EQ(pic.stacks.undo.size(), 1);
}

// Showing the current layer alone, a change of the current layer makes every tile stale, so
// that the views show the new one.
TEST_F(LayerEditsTest, CurrentLayerOnlyDisplayFollowsTheCurrentLayer)
{
    put_pixel(pic, named("a"), 5, 5, kRed);
    pic.set_current_layer_only(true);
    pic.update_all_tiles(paint::TILE_DIRTY_VIEW);
    uint8_t rgb[3];
    pic.composite_pixel(rgb, 5, 5);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    // Tile (2, 1) holds no pixel of either layer, so a new version there can only come from all
    // the tiles being made stale.
    const uint32_t version = pic.tile_version(2, 1);
    pic.set_current_layer(named("b"));
    EXPECT_EQ(pic.tile_version(2, 1), version + 1);
    pic.update_all_tiles(paint::TILE_DIRTY_VIEW);
    pic.composite_pixel(rgb, 5, 5);
    EXPECT_EQ(rgb[1], 255) << "white: b shows alone";
}

// Whether the folder's cached composite was filled when the timed pass ended (the clock's
// second reading).
Layer* g_folder = nullptr;
// One entry for each reading of the clock. These are globals because the time source is a plain
// function without an argument to carry state.
std::vector<bool> g_cache_filled;

// Reads g_folder, which must be set before this clock is installed. The constant 0 means that no
// time seems to pass.
DWORD watching_clock()
{
    g_cache_filled.push_back(g_folder->base_tile(0, 0)->has_data());
    return 0;
}

TEST(InitialCompositeTest, BuildsAMissingTreeBeforeTheTimedPass)
{
    Pic pic(get_tile_mgr(), 64, 64);
    lay_out(pic, {"F1", "x", "E1"});
    put_pixel(pic, pic.layer_at(1), 3, 3, kRed);
    // Leaves the picture without a tree, so that initial_composite has to build one itself.
    pic.drop_tree();
    g_folder = pic.layer_at(2);
    g_cache_filled.clear();
    const kvplatform::time_source saved = kvplatform::set_time_source(watching_clock);
    pic.initial_composite();
    // Restored before the first check, because a failing ASSERT would leave the test with the hook
    // still in place.
    kvplatform::set_time_source(saved);
    ASSERT_GE(g_cache_filled.size(), 2u);
    // Were the tree built only after the timed pass, the folder would have no composite yet at
    // this reading.
    EXPECT_TRUE(g_cache_filled[1]);
    uint8_t rgb[3];
    pic.composite_pixel(rgb, 3, 3);
    EXPECT_EQ(rgb[1], 0);
}

// Every operation that rewrites pixels, undone, redone and undone again: each step gives back
// the layers byte for byte as they were before or after it.
struct EditedLayer {
    // Layers and masks are compared by address, so an undo must bring back the same objects and
    // not equal copies. Pixel bytes are held as a copy, since the layer changes underneath.
    const Layer* layer;
    std::string name;
    int opacity, visible, clipping, color_mode;
    const paint::LayerMask* mask;
    std::vector<uint8_t> bytes;
    bool operator==(const EditedLayer& o) const
    {
        return layer == o.layer && name == o.name && opacity == o.opacity && visible == o.visible &&
               clipping == o.clipping && color_mode == o.color_mode && mask == o.mask && bytes == o.bytes;
    }
};

struct EditedPic {
    std::vector<EditedLayer> layers;
    const Layer* current;
    bool operator==(const EditedPic& o) const { return layers == o.layers && current == o.current; }
};

EditedPic edited_state_of(const Pic& pic)
{
    EditedPic state{{}, pic.current_layer()};
    for (int i = 0; i < pic.layer_count(); ++i) {
        const Layer* l = pic.layer_at(i);
        state.layers.push_back({l, l->name, l->opacity, l->visible, l->clipping, l->color_mode, l->mask, layer_bytes(l)});
    }
    return state;
}

// From the top: a; c clipped onto b, which has a mask; folder F with f1 and a hidden f2; base.
// b is current.
struct EditSample {
    EditSample()
    {
        lay_out(pic, {"a", "c", "b", "F", "f1", "f2", "E", "base"});
        put_pixel(pic, named("a"), 3, 3, 0xc0102030u);
        put_pixel(pic, named("a"), 140, 90, 0xff405060u);
        put_pixel(pic, named("c"), 3, 3, 0xff0000ffu);
        put_pixel(pic, named("c"), 70, 70, 0xff00ff00u);
        // Spreads half-transparent pixels diagonally over several tiles, with x in the green byte
        // so that each one differs. y is at most 3 + 84 = 87 and stays inside the picture.
        for (int x = 0; x < 150; x += 7)
            put_pixel(pic, named("b"), x, 3 + x % 90, 0x80000000u | uint32_t(x) << 8);
        put_pixel(pic, named("f1"), 100, 10, kRed);
        put_pixel(pic, named("base"), 0, 0, 0xffffffffu);
        named("c")->clipping = 1;
        named("b")->opacity = 180;
        named("f2")->visible = 0;
        Layer* b = named("b");
        b->mask = new paint::LayerMask(b);
        b->mask->tiles->alloc_tile(0, 0, 200);
        // Clipping, opacity, visibility and the mask were set directly on the layers, so the tree
        // is built after them.
        pic.rebuild_tree();
        pic.set_current_layer(b);
        pic.clear_undo();
    }
    Layer* named(const char* name) const { return pic.find_layer_by_name(name); }
    paint::PicLayerOps& ops() { return *pic.layer_ops; }

    Pic pic{get_tile_mgr(), 150, 100};
};

TEST(LayerEditsRoundTripTest, EveryPixelOperationGoesBackAndForthByteForByte)
{
    using Op = std::function<void(EditSample&)>;
    // The second argument of duplicate_folder set to true copies only the visible parts, which
    // leaves the hidden f2 out.
    const std::vector<std::pair<const char*, Op>> table = {
        {"duplicate layer", [](EditSample& s) { s.ops().duplicate_layer(s.named("b")); }},
        {"duplicate folder", [](EditSample& s) { s.ops().duplicate_folder(s.named("F"), false); }},
        {"duplicate visible", [](EditSample& s) { s.ops().duplicate_folder(s.named("F"), true); }},
        {"normal merge", [](EditSample& s) { s.ops().merge_down(s.named("a")); }},
        {"clipped merge", [](EditSample& s) { s.ops().merge_down(s.named("c")); }},
        {"to 8 bits", [](EditSample& s) { s.ops().convert_layer(s.named("b"), paint::COLOR_MODE_8BIT); }},
        {"clear", [](EditSample& s) { s.pic.clear_layer(s.named("b")); }},
        {"extract line", [](EditSample& s) { paint::extract_line(s.pic, s.named("b")); }},
        {"mirror left", [](EditSample& s) { paint::mirror_half(s.pic, 70, paint::MirrorSide::left_onto_right); }},
        {"mirror right", [](EditSample& s) { paint::mirror_half(s.pic, 70, paint::MirrorSide::right_onto_left); }},
    };
    for (const auto& [name, op] : table) {
        SCOPED_TRACE(name);
        // A fresh sample for each operation keeps one entry's changes from reaching the next.
        EditSample s;
        const EditedPic before = edited_state_of(s.pic);
        op(s);
        const EditedPic after = edited_state_of(s.pic);
        // An operation that did nothing would pass every comparison below, so it has to be ruled
        // out first.
        ASSERT_FALSE(after == before);
        EXPECT_NE(s.pic.undo(), 0);
        EXPECT_TRUE(edited_state_of(s.pic) == before);
        EXPECT_NE(s.pic.redo(), 0);
        EXPECT_TRUE(edited_state_of(s.pic) == after);
        // The repeated undo checks that the redo put the removed or replaced data back into the
        // record.
        EXPECT_NE(s.pic.undo(), 0);
        EXPECT_TRUE(edited_state_of(s.pic) == before);
    }
}

}  // namespace
