/*
 * Pins down the arithmetic helpers for dab size, pressure lookup, texture ramp and mirroring,
 * chiefly at inputs that could leave a table's range or divide by zero.
 */
#include "paint/brush_engine/dab_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace paint;

TEST(DabHelpersTest, SizeForPressure) {
    EXPECT_EQ(brush_size_for_pressure(20, 0, 0, false), 0.5);
    // The last argument lifts the 0.5 floor, so zero pressure can give size 0.
    EXPECT_EQ(brush_size_for_pressure(20, 0, 0, true), 0.0);
    EXPECT_EQ(brush_size_for_pressure(20, 4096, 0, false), 20);
    // The third argument is a percentage kept at zero pressure: 20 * 50 / 100 = 10.
    EXPECT_EQ(brush_size_for_pressure(20, 0, 50, false), 10);
    EXPECT_EQ(brush_size_for_pressure(20, 2048, 0, false), 10);
    // Table values past the table's range are held to it.
    EXPECT_EQ(brush_size_for_pressure(20, 9000, 0, false), 20);
    EXPECT_EQ(brush_size_for_pressure(20, std::numeric_limits<double>::quiet_NaN(), 0, false), 0.5);
}

TEST(DabHelpersTest, PressureIndexStaysInTheTables) {
    EXPECT_EQ(pressure_index(-3), 0);
    EXPECT_EQ(pressure_index(2048.7), 2048);
    EXPECT_EQ(pressure_index(4096.5), 4096);
    // Converting a huge or NaN double to an integer is undefined in C++, so the limits must apply
    // before the conversion.
    EXPECT_EQ(pressure_index(1e300), 4096);
    EXPECT_EQ(pressure_index(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(DabHelpersTest, TextureRampEntryStaysInTheRamp) {
    EXPECT_EQ(texture_ramp_entry(255, 256), 255);
    EXPECT_EQ(texture_ramp_entry(0, 256), 0);
    EXPECT_EQ(texture_ramp_entry(0, 128), 128);
    EXPECT_EQ(texture_ramp_entry(100, 0), 255);
    // A strength past 256 would push the entry below 0; it stops there.
    EXPECT_EQ(texture_ramp_entry(0, 1000), 0);
}

TEST(DabHelpersTest, MirrorAcrossTheBisector) {
    // The bisector is x = 5, so x = 2 lands on 8 and y stays.
    const pos2d m = mirror_point_across_bisector({0, 0}, {10, 0}, {2, 3});
    EXPECT_NEAR(m.x, 8, 1e-12);
    EXPECT_NEAR(m.y, 3, 1e-12);
    const pos2d up = mirror_point_across_bisector({0, 0}, {0, -10}, {1, -2});
    EXPECT_NEAR(up.x, 1, 1e-12);
    EXPECT_NEAR(up.y, -8, 1e-12);
    // Without a segment there is no bisector: the point stays, finite.
    const pos2d same = mirror_point_across_bisector({4, 4}, {4, 4}, {1, 2});
    EXPECT_EQ(same.x, 1);
    EXPECT_EQ(same.y, 2);
}

}  // namespace
