/*
 * Checks the conversions between RGB and HSV, with hue in degrees and saturation and value from 0
 * to 255. The exact integer results are pinned, including their rounding, so a change of one step
 * in a channel fails.
 */
#include "paint/base/hsv.h"

#include <gtest/gtest.h>

namespace {

using namespace paint;

TEST(HsvTest, ConversionsGiveTheirExamples) {
    struct rgb_case {
        Rgb rgb;
        int hue, saturation, value;
    };
    // For (10, 20, 30) the largest is 30 and the spread 20: saturation is 20 * 255 / 30 = 170 and
    // hue 240 - 60 * 10 / 20 = 210. The hue of (255, 0, 1) lies just under 360 and comes out as 0.
    const rgb_case to_hsv[] = {{{255, 128, 0}, 30, 255, 255}, {{255, 255, 0}, 60, 255, 255},
                               {{255, 0, 1}, 0, 255, 255},    {{10, 20, 30}, 210, 170, 30},
                               {{9, 9, 9}, 0, 0, 9}};
    for (const rgb_case& c : to_hsv) {
        const Hsv hsv = rgb_to_hsv(c.rgb);
        EXPECT_EQ(hsv.hue, c.hue);
        EXPECT_EQ(hsv.saturation, c.saturation);
        EXPECT_EQ(hsv.value, c.value);
    }
    struct hsv_case {
        Hsv hsv;
        int r, g, b;
    };
    const hsv_case to_rgb[] = {{{30, 255, 255}, 255, 127, 0}, {{359, 255, 255}, 255, 0, 4},
                               {{200, 128, 200}, 99, 166, 200}, {{100, 0, 77}, 77, 77, 77}};
    for (const hsv_case& c : to_rgb) {
        const Rgb rgb = hsv_to_rgb(c.hsv);
        EXPECT_EQ(rgb.r, c.r);
        EXPECT_EQ(rgb.g, c.g);
        EXPECT_EQ(rgb.b, c.b);
    }
}

TEST(HsvTest, TheApproximateConversionUsesSixtyDegreeSectorsOf256Steps) {
    struct hsv_case {
        Hsv hsv;
        int r, g, b;
    };
    // Hue 30 is half a sector, step 128 of 256, so green is 128 here where hsv_to_rgb gives 127.
    // Without saturation the hue has no effect.
    const hsv_case cases[] = {{{0, 255, 255}, 255, 0, 0},    {{120, 255, 255}, 0, 255, 0},
                              {{30, 255, 255}, 255, 128, 0}, {{359, 255, 255}, 255, 0, 4},
                              {{60, 100, 50}, 49, 50, 30},   {{200, 0, 77}, 77, 77, 77}};
    for (const hsv_case& c : cases) {
        const Rgb rgb = hsv_to_rgb_approx(c.hsv);
        EXPECT_EQ(rgb.r, c.r) << c.hsv.hue;
        EXPECT_EQ(rgb.g, c.g) << c.hsv.hue;
        EXPECT_EQ(rgb.b, c.b) << c.hsv.hue;
    }
}

}  // namespace
