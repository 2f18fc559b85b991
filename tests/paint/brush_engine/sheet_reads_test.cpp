// Reads of the working sheet beside the rectangles a stroke prepared: each sees the current
// layer (or channel layer) as it is, never what an earlier operation left in a block.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_fixture.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_fills.h"
#include "paint/brush_engine/brush_type_families.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_data.h"
#include "paint/undo/undo_paint_data.h"

namespace {

using namespace paint;

constexpr uint8_t kOpaqueBlue[4] = {255, 0, 0, 255};  // B, G, R, A
const char* const kNoPressureSwitch = "\x82\xc8\x82\xb5";  // なし

class SheetReadsTest : public EngineTest {
protected:
    SheetReadsTest() {
        set(18, 0);  // no blur unless a test asks for it
        set(50, 0);
        set(24, 0);
        set(26, 100);
    }

    // Fills the tiles of columns col0 .. col1 and rows row0 .. row1 of a layer with one colour,
    // raising their revisions as every change of layer pixels does.
    void fill(Layer* target, int col0, int row0, int col1, int row1, const uint8_t bgra[4]) const {
        for (int row = row0; row <= row1; ++row)
            for (int col = col0; col <= col1; ++col) {
                target->image->base->alloc_tile(col, row);
                c_tile_rgba_view view(target->base_tile(col, row));
                for (int i = 0; i < Tile::kPixels; ++i) std::memcpy(view.pixels() + 4 * i, bgra, 4);
                target->mark_tile_changed(col, row, true);
            }
    }

    // The fixture's layer gets opaque paint in block column 0 (x below 64), which is loaded into
    // the sheet; then a new empty layer becomes current, its sheet blocks stale with that paint.
    void switch_to_empty_layer() {
        fill(layer, 0, 0, 0, pic.rows - 1, kOpaqueBlue);
        pic.load_sheet_rect(0, 0, pic.width, pic.height);
        Layer* second = pic.layers.insert_new_layer(1);
        pic.rebuild_tree();
        pic.set_current_layer(second);
        layer = second;
    }

    // One dab of the normal type, alone in its stroke: no chord prepared anything around it.
    void one_dab(double x, double y, double radius) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        normal->draw_dab(x, y, radius, normal->current_color(), nullptr);
        engine.end_stroke();
    }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }
};

// A spreading particle whose probe lies above or left of the sheet tests the sheet's first cell,
// in a block a stroke along the top edge never prepares: the particles stop there at the channel
// layer's paint (the plane their probes read) as it is now, as over a freshly loaded plane.
TEST_F(SheetReadsTest, SpreadingParticlesProbeTheChannelLayerAsItIsNow) {
    Layer* channel = pic.layers.insert_new_layer(1);
    pic.rebuild_tree();
    pic.set_current_channel(channel);  // its alpha, empty yet, goes into every block's plane
    const auto paint_channel = [&] { fill(channel, 0, 0, 0, 0, kOpaqueBlue); };
    paint_channel();  // then it gets paint in the first block
    set(22, 12);
    set(14, 256);  // each particle loads the dab colour
    set(15, 0);    // and keeps it
    brush().set_size(16, false);
    stamp_first_dab = 1;  // every stroke places its dabs at the same points
    c_bt_p3* p3 = nullptr;
    for (auto& type : engine.brush_types)
        if (auto* found = dynamic_cast<c_bt_p3*>(type.get())) p3 = found;
    ASSERT_NE(p3, nullptr);
    const auto spread = [&] {
        p3->particles.clear();
        stroke({{150, 5, 4096}, {250, 5, 4096}});  // across the top edge, far from the first block
        std::vector<std::array<int, 4>> out;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) out.push_back(pixel(x, y));
        EXPECT_EQ(pic.undo(), UNDO_PAINT);
        return out;
    };
    const std::vector<std::array<int, 4>> over_stale_plane = spread();
    paint_channel();
    pic.touch_rect(0, 0, pic.width, pic.height);  // outside a stroke: every plane loaded afresh
    const std::vector<std::array<int, 4>> over_fresh_plane = spread();
    EXPECT_EQ(over_stale_plane, over_fresh_plane);
    // Every probe reads the painted first cell: the particles stay where the stroke began.
    EXPECT_NE(over_fresh_plane[size_t(5) * pic.width + 150][3], 0);
    EXPECT_EQ(over_fresh_plane[size_t(5) * pic.width + 200][3], 0);
}

// With a size curve above the pressure, the least-painted search reaches beyond the rectangle
// prepared for the chord; there it finds the layer's paint, not the empty sheet.
TEST_F(SheetReadsTest, LeastPaintedSearchReadsTheLayerBeyondThePreparedChord) {
    fill(layer, 0, 0, pic.cols - 1, pic.rows - 1, kOpaqueBlue);  // never loaded into the sheet
    set(22, 206);
    set(28, 0);
    ASSERT_TRUE(brush().prs_flags() & prs_size);
    brush().set_string_param(201, "0 4096 4096 4096");  // full size at every pressure
    brush().set_size(100, false);
    stamp_first_dab = 1;  // a dab at the chord's start
    stroke({{40, 60, 400}, {44, 60, 400}});
    // Painted evenly everywhere: the dabs stay on the chord, where the search starts.
    EXPECT_NE(pixel(40, 60), (std::array<int, 4>{0, 0, 255, 255}));
    for (int y = 0; y < 128; ++y)
        for (int x = 64; x < 128; ++x) ASSERT_EQ(pixel(x, y), (std::array<int, 4>{0, 0, 255, 255})) << x << ", " << y;
}

// The stroke eraser's target comes from the current layer's paint under its first dab.
TEST_F(SheetReadsTest, StrokeEraserTargetComesFromTheCurrentLayer) {
    switch_to_empty_layer();
    engine.begin_stroke(&pic, nullptr, PAINT_ERASE);
    erase_target_stamp = -1;  // Shift held with the stroke eraser on
    normal->draw_dab(30, 30, 4, normal->current_color(), nullptr);
    EXPECT_EQ(erase_target_stamp, -1);  // no paint here on this layer
    engine.end_stroke();
}

// Jitter scaled by the paint under the dab finds none on the current layer: no jitter, and the
// jitter table is not read.
TEST_F(SheetReadsTest, PaintScaledJitterLooksAtTheCurrentLayer) {
    switch_to_empty_layer();
    set(24, 1);
    set(46, 1);
    set(25, 0);
    set_brush_jitter_position(0);
    const int first = brush_jitter_random();
    set_brush_jitter_position(0);
    one_dab(30, 30, 4);
    EXPECT_EQ(brush_jitter_random(), first);
}

// The blur mixes a one-pixel dab with its neighbours as the current layer holds them, also with
// the one in the block to its left, which the dab did not prepare.
TEST_F(SheetReadsTest, BlurMixesTheNeighboursOfTheCurrentLayer) {
    switch_to_empty_layer();
    set(11, 0);
    set(18, 128);
    one_dab(64.5, 30.5, 0.5);   // the pixel (64, 30), beside the other layer's paint at x 63
    one_dab(160.5, 30.5, 0.5);  // the same pixel far from it
    EXPECT_NE(alpha(64, 30), 0);
    EXPECT_EQ(pixel(64, 30), pixel(160, 30));
}

// A block the stroke only read stays out of its undo record and is not marked changed; the
// block it painted is saved once.
TEST_F(SheetReadsTest, ABlockOnlyReadIsNeitherRecordedNorChanged) {
    switch_to_empty_layer();
    set(11, 0);
    set(18, 128);
    const uint32_t read_changes = pic.tile_info(0, 0).change_count;
    const int32_t read_revision = layer->tiles_info->item(0, 0).revision;
    one_dab(64.5, 30.5, 0.5);  // paints block (1, 0), its blur reads block (0, 0)
    UndoData* top = pic.stacks.top();
    ASSERT_TRUE(top && top->kind == UNDO_PAINT);
    const auto& record = static_cast<const UndoPaintData&>(*top);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) EXPECT_EQ(record.saved(col, row), col == 1 && row == 0) << col << ", " << row;
    EXPECT_EQ(pic.tile_info(0, 0).change_count, read_changes);
    EXPECT_EQ(layer->tiles_info->item(0, 0).revision, read_revision);
    EXPECT_EQ(alpha(63, 30), 0);
}

// A sub-pixel dab whose centre cell lies beside its one-pixel square picks the colour up from
// the current layer there.
TEST_F(SheetReadsTest, ColourPickUpReadsTheCurrentLayerBesideTheDab) {
    switch_to_empty_layer();
    brush().set_pressure_flags_text(kNoPressureSwitch, false);
    set(11, 0);
    set(15, 1);  // mix mode 1, all canvas and no supplement: the running colour becomes the canvas
    set(13, 256);
    set(4, 256);
    set(5, 0);
    set(14, 256);  // every stroke starts from the pen colour
    one_dab(159.9, 30.5, 0.1);  // the pixel (160, 30) over nothing
    one_dab(63.9, 30.5, 0.1);   // the pixel (64, 30); its centre cell (63, 30)
    EXPECT_NE(alpha(64, 30), 0);
    EXPECT_EQ(pixel(64, 30), pixel(160, 30));
}

}  // namespace
