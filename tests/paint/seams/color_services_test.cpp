/*
 * Checks the shared colour ramp between two colours: from 0 to 255, entry i is i * 65280 / 256, so
 * entry 128 holds 32640.
 */
#include "paint/seams/color_services.h"

#include <gtest/gtest.h>

namespace {

using namespace paint;

TEST(ColorServicesTest, RampRunsFromBackToSelectAndEndsInZero) {
    set_color_ramp(Rgb{0, 0, 0}, Rgb{255, 255, 255});
    EXPECT_EQ(color_ramp()[0][0], 0);
    EXPECT_EQ(color_ramp()[128][1], 128 * 65280 / 256);
    EXPECT_EQ(color_ramp()[255][2], 255 * 65280 / 256);
    EXPECT_EQ(color_ramp()[256][0], 0);
    set_color_ramp(Rgb{}, Rgb{});
}

}  // namespace
