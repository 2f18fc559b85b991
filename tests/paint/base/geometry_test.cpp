/*
 * Checks the line, vector and integer point and rectangle helpers against values worked out by
 * hand. A line is either a slope with an intercept or, when vertical, an x position, so most line
 * operations are tried on both forms.
 */
#include "paint/base/geometry.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

void expect_line(const line2d& l, double slope, double intercept) {
    EXPECT_FALSE(l.vertical);
    EXPECT_DOUBLE_EQ(l.slope, slope);
    EXPECT_DOUBLE_EQ(l.intercept, intercept);
}
// A vertical line must also carry zero slope and intercept, not leftovers of a division by zero.
void expect_vertical(const line2d& l, double x) {
    EXPECT_TRUE(l.vertical);
    EXPECT_DOUBLE_EQ(l.x, x);
    EXPECT_EQ(l.slope, 0.0);
    EXPECT_EQ(l.intercept, 0.0);
}
// The tolerance is needed because turning by M_PI / 2 leaves a tiny rest where the exact result is
// 0.
void expect_pos(pos2d p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
}
}  // namespace

TEST(Line2d, FromPoints) {
    expect_line(line2d_from_points({1, 1}, {3, 5}), 2, -1);
    expect_vertical(line2d_from_points({2, 0}, {2, 7}), 2);
}

TEST(Line2d, ParallelAndPerpendicular) {
    const line2d vertical = line2d_from_points({2, 0}, {2, 7});
    const line2d flat = line2d_from_points({0, 3}, {5, 3});
    const line2d y2x = line2d_from_points({0, 0}, {1, 2});
    expect_vertical(line2d_parallel_through(vertical, {4, 9}), 4);
    expect_line(line2d_parallel_through(flat, {4, 9}), 0, 9);
    expect_line(line2d_parallel_through(y2x, {1, 1}), 2, -1);
    expect_line(line2d_perpendicular_through(vertical, {4, 9}), 0, 9);
    expect_vertical(line2d_perpendicular_through(flat, {4, 9}), 4);
    // Slope 2 turns into -1/2, and passing through (2, 4) gives the intercept 4 + 0.5 * 2 = 5.
    expect_line(line2d_perpendicular_through(y2x, {2, 4}), -0.5, 5);
}

TEST(Line2d, Intersect) {
    const line2d diag = line2d_from_points({0, 0}, {1, 1});
    const line2d anti = line2d_from_points({0, 4}, {4, 0});
    const line2d x3 = line2d_from_points({3, 0}, {3, 1});
    const line2d y2x = line2d_from_points({0, 0}, {1, 2});
    expect_pos(line2d_intersect(diag, anti), 2, 2);
    // Parallel lines never meet; the result is then x = 0 with the first line's intercept. Two
    // vertical lines give (0, 0), so callers cannot tell from the result that there was no
    // crossing.
    expect_pos(line2d_intersect(line2d_from_points({0, 1}, {1, 2}), line2d_from_points({0, 5}, {1, 6})), 0, 1);
    expect_pos(line2d_intersect(x3, y2x), 3, 6);
    expect_pos(line2d_intersect(y2x, x3), 3, 6);
    expect_pos(line2d_intersect(x3, line2d_from_points({7, 0}, {7, 1})), 0, 0);
}

TEST(Vec2d, AngleRotateNormalize) {
    struct Case { double x, y, angle; };
    // Zero length and NaN both give angle 0, and the negative x axis gives plus pi, not minus pi.
    const Case cases[] = {{0, 1, M_PI / 2}, {0, -1, -M_PI / 2}, {-1, 0, M_PI}, {0, 0, 0}, {1, 0, 0},
                          {NAN, 1, 0}, {1, 1, M_PI / 4}};
    for (const Case& c : cases) EXPECT_NEAR(vector_angle(c.x, c.y), c.angle, 1e-12) << c.x << "," << c.y;

    expect_pos(vec_rotate({1, 0}, M_PI / 2), 0, 1);
    expect_pos(vec_normalize({3, 4}), 0.6, 0.8);
    // A zero vector stays zero and is not divided by its length.
    expect_pos(vec_normalize({0, 0}), 0, 0);
    EXPECT_DOUBLE_EQ(vec_length({3, 4}), 5);
    expect_pos(vec_between({1, 2}, {4, 6}), 3, 4);
    expect_pos(pos2d_add({1, 2}, {4, 6}), 5, 8);
}

TEST(Vec2d, IntegerRecordsPackXLowYHigh) {
    const POINT p = make_point(-3, 7);
    static_assert(sizeof(POINT) == 8, "point is 64 bits");
    uint64_t packed;
    // Copying the bytes shows the layout: on a little-endian machine x lands in the low half and y
    // in the high half, with the sign of -3 kept.
    std::memcpy(&packed, &p, 8);
    EXPECT_EQ(static_cast<int32_t>(packed & 0xFFFFFFFFu), -3);
    EXPECT_EQ(static_cast<int32_t>(packed >> 32), 7);
    const RECT r = make_rect(5, 6, 1, 2);  // no normalisation
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.bottom, 2);
}
