#include "paint/brush_engine/dab_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using namespace paint;


// Positions rounded to 1e-9 and sorted, for comparing sets of dab positions.
std::vector<std::pair<double, double>> sorted(const std::vector<pos2d>& points) {
    std::vector<std::pair<double, double>> out;
    for (const pos2d& p : points) out.push_back({std::round(p.x * 1e9) / 1e9 + 0.0, std::round(p.y * 1e9) / 1e9 + 0.0});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DabPlacementTest, RotationalSymmetryAndItsMirror) {
    symmetry_settings s;
    s.rot_symmetry = 4;
    s.rot_center = {100, 100};
    const auto plain = symmetry_positions({150, 100}, s);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_NEAR(plain[0].x, 150, 1e-9);  // the dab itself comes first
    EXPECT_EQ(sorted(plain), sorted({{150, 100}, {100, 150}, {50, 100}, {100, 50}}));

    s.mirror_on = true;
    const auto mirrored = symmetry_positions({150, 120}, s);
    ASSERT_EQ(mirrored.size(), 8u);
    for (size_t k = 0; k < 8; k += 2) {
        EXPECT_NEAR(mirrored[k + 1].x, 200 - mirrored[k].x, 1e-9);
        EXPECT_NEAR(mirrored[k + 1].y, mirrored[k].y, 1e-9);
    }
}

TEST(DabPlacementTest, MirrorAcrossTheAxis) {
    symmetry_settings s;
    s.mirror_on = true;
    s.mirror_axis_point = {100, 0};  // the middle of a 200-pixel picture
    EXPECT_EQ(sorted(symmetry_positions({30, 40}, s)), sorted({{30, 40}, {170, 40}}));
    // An axis turned a quarter is horizontal through the axis point.
    s.mirror_axis_point = {0, 50};
    s.mirror_axis_angle = M_PI / 2;
    EXPECT_EQ(sorted(symmetry_positions({10, 60}, s)), sorted({{10, 60}, {10, 40}}));
    s.mirror_on = false;
    EXPECT_EQ(symmetry_positions({10, 60}, s).size(), 1u);
}

TEST(DabPlacementTest, DivisionModes) {
    const std::vector<pos2d> two = {{30, 20}, {130, 20}, {30, 70}, {130, 70}};
    EXPECT_EQ(sorted(division_positions({30, 20}, 1, 200, 100)), sorted(two));
    EXPECT_EQ(sorted(division_positions({130, 70}, 1, 200, 100)), sorted(two));
    EXPECT_EQ(sorted(division_positions({30, 20}, 0, 200, 100)), sorted({{30, 20}}));

    // The brick pattern: each row of cells shifted by half a cell, wrapping at the width.
    std::vector<pos2d> brick;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) brick.push_back({std::fmod(i * 100 + 30 + j * 50 - 1, 400) + 1, 20.0 + j * 100});
    EXPECT_EQ(sorted(division_positions({30, 20}, 2, 400, 400)), sorted(brick));

    // Mirrored cells: the second and fourth cell of each axis are turned around.
    std::vector<pos2d> mirrored;
    for (double y : {20, 180, 220, 380})
        for (double x : {30, 170, 230, 370}) mirrored.push_back({x, y});
    EXPECT_EQ(sorted(division_positions({30, 20}, 3, 400, 400)), sorted(mirrored));
    // A dab in an odd cell is turned around before it is repeated.
    EXPECT_EQ(sorted(division_positions({170, 20}, 3, 400, 400)), sorted(mirrored));
}

TEST(DabPlacementTest, DivisionWithoutCellsKeepsTheDabAlone) {
    // Cells of half or a quarter of such pictures are empty: stepping by them never ends.
    const struct {
        int mode;
        int32_t width, height;
    } cases[] = {{1, 1, 100}, {1, 100, 1}, {2, 3, 100}, {2, 100, 3}, {3, 3, 100}, {3, 100, 3}, {1, 0, 0}, {7, 100, 100}};
    for (const auto& c : cases) {
        const auto out = division_positions({50, 50}, c.mode, c.width, c.height);
        ASSERT_EQ(out.size(), 1u) << c.mode << " " << c.width << "x" << c.height;
        EXPECT_EQ(out[0].x, 50);
        EXPECT_EQ(out[0].y, 50);
    }
    // Far-off and non-finite dabs end quickly too.
    EXPECT_EQ(division_positions({1e300, -1e300}, 3, 400, 400).size(), 16u);
    EXPECT_TRUE(division_positions({std::numeric_limits<double>::quiet_NaN(), 5}, 2, 400, 400).empty());
}

TEST(DabPlacementTest, EraseProbesScaleWithZoom) {
    const auto near = erase_probe_points(10, 20, 3);
    EXPECT_EQ(near[0].x, 10);
    EXPECT_EQ(near[1].x, 7);
    EXPECT_EQ(near[8].x, 13);
    EXPECT_EQ(near[8].y, 23);
    EXPECT_NEAR(near[12].y, 21, 1e-12);  // 90 degrees on the unit circle
    const auto small = erase_probe_points(10, 20, 0.25);
    EXPECT_EQ(small[2].x, 11);  // never closer than one pixel
}

TEST(DabPlacementTest, PaintScaledJitter) {
    be_bitmap sheet(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) sheet.row(y)[x].alpha = 65280;
    EXPECT_DOUBLE_EQ(paint_scaled_jitter(2, sheet, 30, 30, 8), 2.0 * 65280 / 65536);
    sheet.row(30)[30].alpha = 0;
    EXPECT_DOUBLE_EQ(paint_scaled_jitter(1, sheet, 30, 30, 8), 65280.0 * 4 / 5 / 65536);
    // Dabs centred just outside every edge have no probe inside the sheet: no paint, no jitter.
    const pos2d outside[] = {{-1.5, 30}, {64.5, 30}, {30, -1.5}, {30, 64.5}, {-3, 30}, {66, 30}, {30, -3}, {30, 66}};
    for (const pos2d& p : outside) {
        const double r = p.x == -1.5 || p.x == 64.5 || p.y == -1.5 || p.y == 64.5 ? 1 : 4;
        EXPECT_EQ(paint_scaled_jitter(1, sheet, p.x, p.y, r), 0) << p.x << "," << p.y;
    }
}

TEST(DabPlacementTest, JitterOffsets) {
    // The jitter position is process-wide: the tests after this one find it where it was.
    const int kept_position = brush_jitter_position();
    // n24 = 1 keeps the centre within one radius; 0 leaves it exactly on the walk.
    for (int k = 0; k < 3000; ++k) {
        const pos2d o = jitter_offset(1, 10);
        EXPECT_LE(o.x * o.x + o.y * o.y, 100.0);
    }
    const pos2d none = jitter_offset(0, 10);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    set_brush_jitter_position(kept_position);
}

TEST(DabPlacementTest, RandomSize) {
    // The jitter position is process-wide: the tests after this one find it where it was.
    const int kept_position = brush_jitter_position();
    set_brush_jitter_position(100);
    EXPECT_EQ(random_dab_radius(7.25, 100), 7.25);
    const int next = brush_jitter_random();
    set_brush_jitter_position(100);
    EXPECT_EQ(brush_jitter_random(), next);  // nothing was drawn
    double low = 1e9, high = 0;
    for (int k = 0; k < 2000; ++k) {
        const double r = random_dab_radius(10, 0);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_GE(low, 0.5);
    EXPECT_LT(low, 0.6);
    EXPECT_LE(high, 10);
    EXPECT_GT(high, 9.9);
    EXPECT_EQ(random_dab_radius(0.2, 50), 0.5);
    set_brush_jitter_position(kept_position);
}

TEST(DabPlacementTest, TipAngle) {
    tip_angle_inputs in;
    in.rotation_mode = 1;
    in.direction = 0.5;
    in.spin_step = 10;
    dab_spin spin;
    // A new spin step restarts the spin; each later dab turns by one step.
    const double expected[] = {0.5, 0.5, 0.5 + 10 * M_PI / 180, 0.5 + 20 * M_PI / 180};
    for (double e : expected) EXPECT_NEAR(dab_tip_angle(in, spin), e, 1e-12);

    in = {};
    in.rotation_mode = 2;
    in.angle = 90;
    in.direction = 0.25;
    in.view_rotation = 0.125;
    dab_spin still;
    EXPECT_NEAR(dab_tip_angle(in, still), M_PI / 2 - 0.25 - 0.125, 1e-12);

    in = {};
    in.rotation_mode = 4;
    in.pen_tilt = 900;
    in.angle = 30;
    EXPECT_NEAR(dab_tip_angle(in, still), -M_PI / 2 + M_PI / 6, 1e-12);
    in.view_mirrored = true;
    EXPECT_NEAR(dab_tip_angle(in, still), 2 * M_PI + M_PI / 2 - M_PI / 6, 1e-12);

    // Oscillation: the sine term adds sin(phase) - sin(phase - step) times the amount times pi.
    in = {};
    in.sin_step = 1;
    in.sin_amount = 1;
    dab_spin wave;
    EXPECT_NEAR(dab_tip_angle(in, wave), (0 - std::sin(-1.0)) * M_PI, 1e-12);
    EXPECT_NEAR(dab_tip_angle(in, wave), (std::sin(1.0) - 0) * M_PI, 1e-12);
}

}  // namespace
