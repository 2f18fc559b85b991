#include "paint/brush_engine/dab_colour_pickup.h"

#include <gtest/gtest.h>

#include "paint/seams/color_services.h"

namespace {

using namespace paint;

int calls = 0;
int highest_random() {
    ++calls;
    return 32767;
}
int lowest_random() {
    ++calls;
    return 0;
}

TEST(DabColourPickupTest, SmudgeCascade) {
    const uint16_t pen[3] = {256 * 10, 256 * 20, 256 * 200};
    be_cell empty{};
    // Full supplement, no canvas: the pen colour reaches the running colour at once.
    smudge_stages s;
    uint16_t running[3] = {};
    smudge_pick_up(s, pen, empty, 256, 256, running);
    EXPECT_EQ(running[2], pen[2]);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(s.stage[k][0], pen[0]);

    // Half supplement: stage 7 takes half the pen colour, stage 0 only 1/256 of it.
    smudge_stages lag;
    smudge_pick_up(lag, pen, empty, 0, 128, running);
    EXPECT_EQ(lag.stage[7][2], pen[2] / 2);
    EXPECT_EQ(running[2], lag.stage[0][2]);
    EXPECT_LT(running[2], pen[2] / 100);

    // No supplement over opaque paint with full mix: the canvas colour climbs the cascade.
    smudge_stages canvas;
    const be_cell paint{65280, 256 * 50, 256 * 60, 256 * 70, 0, 0, 0, 0};
    smudge_pick_up(canvas, pen, paint, 256, 0, running);
    EXPECT_EQ(running[0], 0);  // the running colour was read before the canvas came in
    EXPECT_EQ(canvas.stage[0][2], (255 * 256 * 70) / 256);
    EXPECT_GT(canvas.stage[7][2], 0);
    EXPECT_LT(canvas.stage[7][2], canvas.stage[0][2]);
}

TEST(DabColourPickupTest, ColourJitter) {
    uint16_t red[3] = {0, 0, 255 * 256};
    calls = 0;
    jitter_colour(red, 0, 0, 0, highest_random);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(red[2], 255 * 256);

    // The highest random value moves the hue up by half the amount: red becomes yellow.
    jitter_colour(red, 120, 0, 0, highest_random);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(red[2], 255 * 256);
    EXPECT_EQ(red[1], 255 * 256);
    EXPECT_EQ(red[0], 0);

    // The lowest moves it down, wrapping below 0; value and saturation stop at 0.
    uint16_t grey[3] = {100 * 256, 100 * 256, 100 * 256};
    jitter_colour(grey, 0, 0, 400, lowest_random);
    EXPECT_EQ(grey[0], 0);
    uint16_t green[3] = {0, 255 * 256, 0};
    jitter_colour(green, 1000, 0, 0, lowest_random);  // 120 - 500 wraps past a full turn to 340
    const Rgb expected = hsv_to_rgb(Hsv{340, 255, 255});
    EXPECT_EQ(green[2], expected.r * 256);
    EXPECT_EQ(green[0], expected.b * 256);
}

}  // namespace
