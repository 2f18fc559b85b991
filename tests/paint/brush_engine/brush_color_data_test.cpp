#include "paint/brush_engine/brush_color_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "paint/brush/dab_test_support.h"
#include "paint/brush_engine/dab_inputs.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/color_services.h"
#include "paint/tiles/tile_mgr.h"

namespace {

using namespace paint;

class ColorDataTest : public testing::Test {
protected:
    c_brush_color_data data{20};
    DabTestBrush brush;
    const uint16_t red[3] = {0xff00, 0, 0};  // R, G, B
    const uint16_t blue[3] = {0, 0, 0xff00};
};

TEST_F(ColorDataTest, DabSquareIsCentredAndBoundedByTheBuffer) {
    data.set_dab_size(10);
    EXPECT_EQ(data.colour_at(0, 0), data.colors.row(5) + 4 * 5);
    data.set_dab_size(500);
    EXPECT_EQ(data.dab_side, 20);
    EXPECT_EQ(data.colour_at(0, 0), data.colors.row(0));
}

TEST_F(ColorDataTest, FillColourFillsOnceAndThenOnlyTheNewSquare) {
    brush.set_brush_size(10);
    data.fill_colour(brush, red);
    EXPECT_EQ(data.colors.row(0)[2], 0xff00);  // the first fill colours the whole plane
    EXPECT_EQ(data.colors.row(0)[0], 0);
    data.colors.row(10)[4 * 10] = 1;
    data.fill_colour(brush, red);               // same colour and size: nothing
    EXPECT_EQ(data.colors.row(10)[4 * 10], 1);
    brush.set_brush_size(4);
    data.fill_colour(brush, blue);
    EXPECT_EQ(data.dab_side, 4);
    EXPECT_EQ(data.colour_at(0, 0)[0], 0xff00);  // B of the new square
    EXPECT_EQ(data.colors.row(0)[2], 0xff00);    // outside it the old colour stays
    // A size beyond the buffer (the maximum raised after start) fills only the buffer.
    brush.set_brush_size(900);
    data.fill_colour(brush, red);
    EXPECT_EQ(data.dab_side, 20);
}

TEST_F(ColorDataTest, MixPickupAndSupplementRows) {
    data.set_dab_size(2);
    data.stamp = 3;
    brush.set(13, 256);
    brush.set(14, 0);
    DabRow row(2);
    row.set_cell(0, 65535, 1000, 2000, 3000);
    row.set_cell(1, 65535, 1000, 2000, 3000);
    brush_span span = row.span(4);
    span.colors = data.colour_at(0, 0);
    span.picked = data.picked_at(0, 0);
    data.picked_at(1, 0)[3] = 3;  // already seen in this stroke
    data.mix_pickup_row(span, brush);
    EXPECT_EQ(data.colour_at(0, 0)[0], 1000 * 255 / 256);
    EXPECT_EQ(data.colour_at(1, 0)[0], 0);
    EXPECT_EQ(data.picked_at(1, 0)[3], 65535);
    // Full supplement toward the constant colour where the picked alpha gives no weight.
    brush.set(5, 256);
    brush.set(4, 0);
    span.const_b = 40000;
    data.supplement_row(span, brush, nullptr);
    EXPECT_EQ(data.colour_at(0, 0)[0], 40000);
    EXPECT_EQ(data.picked_at(0, 0)[3], 3);
    // With n21 = 2 the texture picks a ramp entry: byte 0 at strength 256 is entry 0.
    set_color_ramp(Rgb{0, 0, 10}, Rgb{255, 255, 255});
    std::vector<uint8_t> plane(4, 0);
    dab_texture texture{plane.data(), 2, 2, 2, 1, 1, true};
    brush.set(21, 2);
    brush.set(6, 256);
    span.x = -5;  // negative remainders count as 0
    data.supplement_row(span, brush, &texture);
    EXPECT_EQ(data.colour_at(0, 0)[0], 10 << 8);
    set_color_ramp(Rgb{}, Rgb{});
}

TEST_F(ColorDataTest, PickUpCanvasMixesTheSheetIntoTheLoad) {
    Pic pic(get_tile_mgr(), 64, 64);
    pic.set_current_layer(pic.new_layer(0));
    pic.begin_paint(nullptr, 2);
    brush.set_brush_size(8);
    brush.set(13, 256);  // take the canvas fully
    brush.set(14, 0);    // no refill
    data.pick_up_canvas(pic, 10.0, 10.0, brush, red);
    EXPECT_EQ(data.dab_side, 8);
    EXPECT_EQ(data.colour_at(3, 3)[3], 0);  // the empty layer's alpha
    brush.set(14, 256);  // refill fully toward the colour
    data.pick_up_canvas(pic, 10.0, 10.0, brush, red);
    EXPECT_EQ(data.colour_at(3, 3)[2], 0xff00);
    EXPECT_EQ(data.colour_at(3, 3)[3], 65280);
    pic.end_paint();
}

// The sheet rectangle runs from trunc(x - h) to trunc(x + h), not including the last: at x 10.5
// and size 5.5 that is columns and rows 7..12, one more than the dab square's side of 5.
TEST_F(ColorDataTest, PickUpCanvasReadsTheRectangleUpToTruncXPlusHalfTheSize) {
    Pic pic(get_tile_mgr(), 64, 64);
    pic.set_current_layer(pic.new_layer(0));
    pic.begin_paint(nullptr, 2);
    for (int y = 0; y < data.side_y; ++y)
        for (int x = 0; x < data.side_x; ++x) data.colors.row(y)[4 * x + 3] = 1234;
    brush.set_brush_size(5.5);
    brush.set(13, 256);
    brush.set(14, 0);
    data.pick_up_canvas(pic, 10.5, 10.5, brush, red);
    ASSERT_EQ(data.dab_side, 5);
    for (int row = 7; row <= 13; ++row)
        for (int col = 7; col <= 13; ++col) {
            const bool read = row <= 12 && col <= 12;
            EXPECT_EQ(data.colour_at(col - 7, row - 7)[3], read ? 0 : 1234) << col << "," << row;
        }
    // A brush larger than the planes reads only what lies inside them.
    brush.set_brush_size(900);
    data.pick_up_canvas(pic, 10.5, 10.5, brush, red);
    EXPECT_EQ(data.dab_side, 20);
    pic.end_paint();
}

}  // namespace
