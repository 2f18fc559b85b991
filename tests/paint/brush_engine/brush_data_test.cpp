/*
 * Checks how a dab's coverage is computed from tip, opacity, anti-aliasing, selection and texture,
 * and how the texture and canvas inputs are taken from a brush and a picture. The fixture tests
 * call prepare_dab and then read the results it leaves in data. Those results stay there between
 * calls, so a second call in a test starts from the first one's contents. An opacity of 256 is
 * full, which makes 255 * 256 = 65280 the full coverage.
 */
#include "paint/brush_engine/brush_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_span.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/brush/dab_test_support.h"

namespace {

using namespace paint;


// A picture of the size with a selection mask of exactly its pixels, every byte sel.
struct Canvas {
    Canvas(int w, int h, uint8_t sel) : mask(static_cast<size_t>(w) * h, sel) {
        view.width = w;
        view.height = h;
        view.selection = mask.data();
        view.selection_stride = w;
        view.painting_tool = 2;
    }
    // view.selection points into this vector, so a copied Canvas would still read the original's
    // mask.
    std::vector<uint8_t> mask;
    dab_canvas view;
};

class BrushDataTest : public testing::Test {
protected:
    // A tip of 40 fits this size and one of 70 is refused.
    c_brush_data data{64};
    DabTestBrush brush;
};

TEST_F(BrushDataTest, CoverageIsTipTimesOpacity) {
    const auto tip = filled_tip(5, 200);
    Canvas canvas(100, 100, 0);
    ASSERT_TRUE(data.prepare_dab(tip.get(), canvas.view, 10, 10, 128, brush, false, nullptr));
    EXPECT_EQ(data.tip, tip.get());
    EXPECT_EQ(data.coverage.row(4)[4], 200 * 128);
    EXPECT_EQ(data.texture_mode, -1);
}

TEST_F(BrushDataTest, AntiAliasingOffThresholdsAtAQuarter) {
    auto tip = filled_tip(2, 64);
    // One step above the fill: 64 * 256 lands exactly on the threshold and must drop to 0, so the
    // comparison is strict.
    tip->row(0)[1] = 65;
    brush.set_aa(false);
    Canvas canvas(10, 10, 0);
    ASSERT_TRUE(data.prepare_dab(tip.get(), canvas.view, 0, 0, 256, brush, false, nullptr));
    EXPECT_EQ(data.coverage.row(0)[0], 0);       // 16384
    EXPECT_EQ(data.coverage.row(0)[1], 65280);   // 16640 > 16384
}

TEST_F(BrushDataTest, SelectionScalesCoverageAndFullSelectionKeepsItFull) {
    const auto tip = filled_tip(4, 255);
    Canvas canvas(20, 20, 255);
    // The dab's corner is at (2, 1), so its cell (1, 1) falls on picture pixel (3, 2), mask index
    // 43.
    canvas.mask[2 * 20 + 3] = 128;
    ASSERT_TRUE(data.prepare_dab(tip.get(), canvas.view, 2, 1, 256, brush, true, nullptr));
    // Scaling by 255 / 256 would give 65025, so a selection byte of 255 has to count as a whole
    // 256.
    EXPECT_EQ(data.coverage.row(0)[0], 65280);         // full selection: full coverage
    EXPECT_EQ(data.coverage.row(1)[1], 255 * 128);     // (3, 2) half selected
}

// On a picture narrower than the dab, columns outside the picture count as unselected and the
// mask is never read outside its pixels; rows outside keep their old coverage.
TEST_F(BrushDataTest, SelectionClipsRowsAndColumnsToThePicture) {
    const auto tip = filled_tip(40, 255);
    // Planted before the call, so that a skipped row can be told from one written with 0.
    data.coverage.row(0)[5] = 777;
    Canvas canvas(6, 10, 255);
    // Cell (column, row) of the dab lies on picture pixel (column - 20, row - 5).
    ASSERT_TRUE(data.prepare_dab(tip.get(), canvas.view, -20, -5, 256, brush, true, nullptr));
    EXPECT_EQ(data.coverage.row(0)[5], 777);            // row -5: skipped
    EXPECT_EQ(data.coverage.row(5)[19], 0);             // column -1: unselected
    EXPECT_EQ(data.coverage.row(5)[20], 65280);         // column 0
    EXPECT_EQ(data.coverage.row(5)[25], 65280);         // column 5
    EXPECT_EQ(data.coverage.row(5)[26], 0);             // column 6, past the picture
}

TEST_F(BrushDataTest, TexturedCoverageAndTheEraserFloor) {
    const auto tip = filled_tip(4, 255);
    std::vector<uint8_t> plane(4 * 4, 128);
    // The dab's corner (4, 4) wraps to this byte in a texture of side 4.
    plane[0] = 0;
    dab_texture texture{plane.data(), 4, 4, 4, 3, 3, true};
    brush.set(6, 256);
    brush.set(21, 1);
    Canvas canvas(20, 20, 0);
    ASSERT_TRUE(data.prepare_dab(tip.get(), canvas.view, 4, 4, 256, brush, false, &texture));
    EXPECT_EQ(data.coverage.row(0)[0], 0);                        // texture byte 0 at (4, 4)
    EXPECT_EQ(data.coverage.row(1)[1], 128 * 255 * 256 >> 8);
    ASSERT_EQ(data.texture_mode, 1);
    EXPECT_EQ(data.texture_floor.row(1)[1], 32768);
    // A textured eraser over a full pixel stops at the floor, however often it passes.
    DabRow row(1);
    row.set_cell(0, 65280, 0, 0, 0);
    row.coverage[0] = 32640;
    brush_span span = row.span(0);
    span.floor = &data.texture_floor.row(1)[1];
    // The first pass must already land on the floor, and the later ones must not go below it.
    for (int pass = 0; pass < 3; ++pass) {
        texture_floor_row(span);
        EXPECT_EQ(row.cells[0].alpha, 32768);
    }
    // A weaker texture on a side that is not a power of two, at negative coordinates.
    std::vector<uint8_t> odd(3 * 3, 55);
    dab_texture wrapped{odd.data(), 3, 3, 3, 3, 3, false};
    brush.set(6, 128);
    ASSERT_TRUE(data.prepare_dab(tip.get(), canvas.view, -7, 2, 256, brush, false, &wrapped));
    // The texture takes away 200 * 65280 * 128 / 65536 = 25500, which leaves 39780.
    EXPECT_EQ(data.coverage.row(0)[0], 255 * 256 - ((200 * 255 * 256 * 128u) >> 16));
    // 128 * -200 - 1 = -25601, which wraps to 39935 in 16 bits.
    EXPECT_EQ(data.texture_floor.row(0)[0], static_cast<uint16_t>(128 * (55 - 255) - 1));
    // Tools other than the brush and the eraser keep no floor.
    canvas.view.painting_tool = 5;
    ASSERT_TRUE(data.prepare_dab(tip.get(), canvas.view, 0, 0, 256, brush, false, &wrapped));
    // The calls before used a texture with a floor, so prepare_dab has to reset the mode itself.
    EXPECT_EQ(data.texture_mode, -1);
}

TEST_F(BrushDataTest, TipsLargerThanTheBufferAreRefused) {
    const auto tip = filled_tip(70, 0);
    Canvas canvas(10, 10, 0);
    EXPECT_FALSE(data.prepare_dab(tip.get(), canvas.view, 0, 0, 256, brush, false, nullptr));
    EXPECT_FALSE(data.prepare_dab(nullptr, canvas.view, 0, 0, 256, brush, false, nullptr));
}

}  // namespace

namespace {

using namespace paint;

TEST(DabInputsTest, TextureOfTheBrushFollowsInvertTexture) {
    DabTestBrush brush;
    EXPECT_EQ(dab_texture_of(brush).pixels, nullptr);
    c_texture_bitmap record("t", "t.png", "/");
    record.plain = new c_bitmap<unsigned char>(4, 4);
    record.inverted = new c_bitmap<unsigned char>(4, 4);
    record.mask_x = record.mask_y = 3;
    brush.set_texture_record(&record);
    // Parameter 30 selects the inverted bitmap at 0 and the plain one at 1.
    brush.set(30, 0);
    EXPECT_EQ(dab_texture_of(brush).pixels, record.inverted->data);
    brush.set(30, 1);
    const dab_texture plain = dab_texture_of(brush);
    EXPECT_EQ(plain.pixels, record.plain->data);
    EXPECT_TRUE(plain.pow2);
    EXPECT_EQ(plain.width, 4);
    // The size is still 4, so the flag is taken from the record and not worked out from the width.
    record.pow2 = false;
    EXPECT_FALSE(dab_texture_of(brush).pow2);
    // The record is destroyed before the brush, which must not keep pointing to it.
    brush.set_texture_record(nullptr);
}

TEST(DabInputsTest, PictureViewClipsSelectionReadsToThePicture) {
    Pic pic(get_tile_mgr(), 30, 20);
    dab_canvas canvas = dab_canvas_of(pic);
    EXPECT_EQ(canvas.width, 30);
    EXPECT_EQ(canvas.selection, nullptr);
    pic.paper->create_selection_mask(pic.width, pic.height);
    pic.paper->selection->row(5)[7] = 99;
    pic.has_selection = 1;
    // The view is taken again because the earlier one was made without a selection.
    canvas = dab_canvas_of(pic);
    EXPECT_EQ(canvas.selection_at(7, 5), 99);
    EXPECT_EQ(canvas.selection_at(30, 5), 0);
    EXPECT_EQ(canvas.selection_at(-1, 5), 0);
}

}  // namespace
