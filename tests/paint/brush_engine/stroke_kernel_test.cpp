/*
 * Checks which pixel kernel stroke_kernel and plain_kernel choose for a tool number, a brush and a
 * flag, without painting anything. The choice also depends on global modes, which the tests assign
 * directly before each call. stroke_kernel writes to some globals too, so the tests check those
 * side effects along with the returned kernel.
 */
#include "paint/brush_engine/stroke_kernel.h"

#include <gtest/gtest.h>

#include "paint/brush/dab_test_support.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config_params.h"

namespace {

using namespace paint;

class StrokeKernelTest : public testing::Test {
protected:
    // These globals outlive a test and would steer the next one's choices; the brush needs no
    // reset, as gtest builds a new fixture per test.
    void TearDown() override {
        layer_mask_edit_mode = 0;
        transparent_color_mode = 0;
        set_layer_mask_color(255);
        stamping_on = 1;
        erase_target_stamp = -1;
        params::stroke_eraser = true;
    }
    DabTestBrush brush;
};

TEST_F(StrokeKernelTest, BrushKernelsAndReducedStrokeOpacity) {
    EXPECT_EQ(stroke_kernel(2, nullptr, false), brush_px_normal);
    brush.set_blend("multiply", false);
    EXPECT_EQ(stroke_kernel(2, &brush, false), brush_px_multiply);
    brush.set(48, 128);  // the picture blends the whole stroke instead
    EXPECT_EQ(stroke_kernel(2, &brush, false), brush_px_normal);
    EXPECT_EQ(plain_kernel(2, &brush, false), brush_px_normal);
    brush.set(48, 256);
    brush.set_blend("darken", false);
    // In mode 5 the brush has both a mixing kernel and its darken blend: stroke_kernel takes the
    // first, plain_kernel the second.
    brush.set_mode(5);
    EXPECT_EQ(brush.mix_kernel(), brush_px_mix_normal);
    EXPECT_EQ(brush.blend_kernel(), brush_px_darken);
    EXPECT_EQ(stroke_kernel(2, &brush, false), brush_px_mix_normal);
    EXPECT_EQ(plain_kernel(2, &brush, false), brush_px_darken);
}

TEST_F(StrokeKernelTest, ErasingAndTheStrokeEraser) {
    EXPECT_EQ(stroke_kernel(3, &brush, false), brush_px_erase);
    EXPECT_EQ(stamping_on, 0);
    transparent_color_mode = 1;
    EXPECT_EQ(stroke_kernel(2, &brush, false), brush_px_erase);
    transparent_color_mode = 0;
    params::stroke_eraser = true;
    // The call turns -2 into -1, while a stamp already set, such as 7, passes through unchanged.
    erase_target_stamp = -2;
    EXPECT_EQ(stroke_kernel(3, &brush, true), brush_px_erase_marked);
    EXPECT_EQ(erase_target_stamp, -1);
    erase_target_stamp = 7;
    EXPECT_EQ(stroke_kernel(3, &brush, true), brush_px_erase_marked);
    EXPECT_EQ(erase_target_stamp, 7);
    params::stroke_eraser = false;
    EXPECT_EQ(stroke_kernel(3, &brush, true), brush_px_erase);
}

TEST_F(StrokeKernelTest, LayerMaskPaintsItsGreyOrErases) {
    layer_mask_edit_mode = 1;
    EXPECT_EQ(stroke_kernel(2, &brush, false), brush_px_mask);
    EXPECT_EQ(stroke_kernel(8, &brush, false), brush_px_mask);
    EXPECT_EQ(plain_kernel(2, &brush, false), brush_px_normal);
    // Grey 0 turns mask painting into erasing; at 255 transparent_color_mode leads to the same
    // kernel.
    set_layer_mask_color(0);
    EXPECT_EQ(stroke_kernel(2, &brush, false), brush_px_erase);
    set_layer_mask_color(255);
    transparent_color_mode = 1;
    EXPECT_EQ(stroke_kernel(2, &brush, false), brush_px_erase);
}

}  // namespace
