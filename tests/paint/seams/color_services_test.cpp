#include "paint/seams/color_services.h"

#include <gtest/gtest.h>

namespace {

using namespace paint;

TEST(ColorServicesTest, HsvConversionsGiveTheirExamples) {
    struct rgb_case {
        Rgb rgb;
        int hue, saturation, value;
    };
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

TEST(ColorServicesTest, RampRunsFromBackToSelectAndEndsInZero) {
    set_color_ramp(Rgb{0, 0, 0}, Rgb{255, 255, 255});
    EXPECT_EQ(color_ramp()[0][0], 0);
    EXPECT_EQ(color_ramp()[128][1], 128 * 65280 / 256);
    EXPECT_EQ(color_ramp()[255][2], 255 * 65280 / 256);
    EXPECT_EQ(color_ramp()[256][0], 0);
    set_color_ramp(Rgb{}, Rgb{});
}

}  // namespace
