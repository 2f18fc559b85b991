#include "paint/brush_engine/brush_particles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace paint;

int fixed_random = 0;
int next_fixed() { return fixed_random; }

TEST(BrushParticlesTest, PlacesAndColours) {
    // Moving along +x (direction 0) the particles line up along y.
    const pos2d p = across_stroke(10, 20, 0, 2, 5);
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 30, 1e-9);

    const uint16_t dab[3] = {0, 256 * 100, 256 * 200}, running[3] = {256 * 50, 0, 0};
    uint16_t out[3];
    particle_colour(out, dab, running, 256);
    EXPECT_EQ(out[2], dab[2]);
    particle_colour(out, dab, running, 128);
    EXPECT_EQ(out[0], 256 * 25);
    EXPECT_EQ(out[2], 256 * 100);

    darker_colour(out, dab);
    EXPECT_EQ(out[2], 256 * 195);
    const uint16_t black[3] = {256 * 3, 256 * 3, 256 * 3};
    darker_colour(out, black);
    EXPECT_EQ(out[0], 0);
}

TEST(BrushParticlesTest, DriftingParticles) {
    const uint16_t dab[3] = {256 * 200, 256 * 100, 256 * 40};
    c_particle p;
    start_drifting_particle(p, 50, 60, 4, dab, 128, 0);
    EXPECT_EQ(p.x, 50);
    EXPECT_NEAR(p.offset, 4, 1e-9);  // random 0: straight along +x at one radius a dab
    EXPECT_NEAR(p.vy, 0, 1e-9);
    EXPECT_EQ(p.color[0], 256 * 100);
    EXPECT_FALSE(particle_strayed(p, 50 + 32, 60, 4));
    EXPECT_TRUE(particle_strayed(p, 50 + 33, 60, 4));
}

TEST(BrushParticlesTest, SpreadingParticleStopsAtStamps) {
    be_bitmap sheet(100, 100);
    c_particle p;
    p.x = 10;
    p.y = 50;
    p.radius = 1;  // the probe is the particle's own cell, one step ahead
    advance_particle(p, 40, 50, sheet);
    EXPECT_EQ(p.x, 40);
    sheet.row(50)[60].stamp = 51;
    advance_particle(p, 90, 50, sheet);
    EXPECT_GE(p.x, 59.5);
    EXPECT_LT(p.x, 60);
    // Outside the sheet the first cell answers: a stamped first cell blocks every move out there.
    c_particle outside;
    outside.x = -50;
    outside.y = -50;
    outside.radius = 1;
    sheet.row(0)[0].stamp = 200;
    advance_particle(outside, -10, -50, sheet);
    EXPECT_EQ(outside.x, -50);
    // A target out of reach of the step count is jumped to.
    c_particle far;
    advance_particle(far, 1e12, 0, sheet);
    EXPECT_EQ(far.x, 1e12);
}

TEST(BrushParticlesTest, ConnectingLines) {
    std::vector<line_point> points;
    fixed_random = 0;
    // The first sample connects only to itself (distance 0 is closer than the reach).
    EXPECT_EQ(connect_line_point(points, {100, 100, 4096}, 50, 100, next_fixed), std::vector<size_t>({0}));
    connect_line_point(points, {140, 100, 4096}, 50, 100, next_fixed);
    points.push_back({300, 300, 4096});
    // Full pressure reaches 50 pixels, half pressure 25.
    std::vector<line_point> copy = points;
    EXPECT_EQ(connect_line_point(copy, {120, 100, 4096}, 50, 100, next_fixed), std::vector<size_t>({0, 1, 3}));
    copy = points;
    EXPECT_EQ(connect_line_point(copy, {120, 100, 2048}, 50, 100, next_fixed), std::vector<size_t>({0, 1, 3}));
    copy = points;
    EXPECT_EQ(connect_line_point(copy, {130, 100, 2048}, 50, 100, next_fixed), std::vector<size_t>({1, 3}));
    // With two points near, the highest random value keeps only what density / 10 > 2 allows.
    fixed_random = 32767;
    copy = points;
    EXPECT_TRUE(connect_line_point(copy, {120, 100, 4096}, 50, 20, next_fixed).empty());
    copy = points;
    EXPECT_EQ(connect_line_point(copy, {120, 100, 4096}, 50, 21, next_fixed).size(), 3u);
    // Density 0 draws no connections.
    fixed_random = 0;
    copy = points;
    EXPECT_TRUE(connect_line_point(copy, {120, 100, 4096}, 50, 0, next_fixed).empty());
    EXPECT_EQ(copy.size(), points.size() + 1);

    be_bitmap sheet(10, 10);
    sheet.row(3)[3].alpha = 300;
    sheet.row(4)[4].alpha = 299;
    EXPECT_TRUE(line_point_on_paint(sheet, {3.5, 3.5, 0}));
    EXPECT_FALSE(line_point_on_paint(sheet, {4.5, 4.5, 0}));
    EXPECT_TRUE(line_point_on_paint(sheet, {-5, 4, 0}));
}

}  // namespace
