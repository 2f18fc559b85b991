#include "paint/brush_engine/brush_type_patterns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace paint;

TEST(BrushTypePatternsTest, CrossLineTwiceAcrossTheMotion) {
    EXPECT_TRUE(cross_line_positions({5, 5}, {5, 5}, 10).empty());  // a pen that does not move
    // Moving right along y = 50: the line runs vertically, 4 pixels apart for radius 10.
    const auto line = cross_line_positions({0, 50}, {10, 50}, 10);
    ASSERT_EQ(line.size(), 26u);
    for (int k = 0; k < 13; ++k) {
        EXPECT_NEAR(line[k].x, 10, 1e-9);
        EXPECT_NEAR(std::fabs(line[k].y - 50), std::fabs((k - 6) * 4.0), 1e-9);
        EXPECT_NEAR(line[k].y, line[25 - k].y, 1e-9);  // the way back repeats each position
    }
}

TEST(BrushTypePatternsTest, RingOfTheBrushSize) {
    const auto ring = ring_positions({0, 0}, {100, 100}, 10);
    ASSERT_EQ(ring.size(), 13u);
    for (const pos2d& p : ring) EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 10, 1e-9);
    EXPECT_NEAR(ring.front().x, ring.back().x, 1e-9);
    EXPECT_NEAR(ring.front().y, ring.back().y, 1e-9);
    EXPECT_NEAR(ring.front().x, 100 - 10 / std::sqrt(2.0), 1e-9);  // toward the last point
}

TEST(BrushTypePatternsTest, ParallelCopiesOfAStroke) {
    std::vector<pattern_dab> stroke;
    for (int x = 0; x <= 100; x += 10) stroke.push_back({double(x), 50, 5, 200});
    const auto copies = parallel_copies(stroke, 10);
    ASSERT_EQ(copies.size(), 6 * stroke.size());
    const double offsets[] = {-21, -14, -7, 7, 14, 21};
    for (size_t c = 0; c < 6; ++c)
        for (size_t k = 0; k < stroke.size(); ++k) {
            const pattern_dab& d = copies[c * stroke.size() + k];
            EXPECT_NEAR(d.x, stroke[k].x, 1e-9);
            EXPECT_NEAR(std::fabs(d.y - 50), std::fabs(offsets[c]), 1e-9);
            EXPECT_EQ(d.opacity, 200);
        }
    // A stroke that ends where it began, or none, gives no copies.
    EXPECT_TRUE(parallel_copies({{3, 4, 5, 6}, {9, 9, 5, 6}, {3, 4, 5, 6}}, 10).empty());
    EXPECT_TRUE(parallel_copies({}, 10).empty());
}

TEST(BrushTypePatternsTest, LeastPaintedPoint) {
    be_bitmap sheet(100, 100);
    const pos2d empty = least_painted_point(sheet, 50, 50, 20);
    EXPECT_EQ(empty.x, 50);
    EXPECT_EQ(empty.y, 50);
    // Paint on the centre's column pushes the dab to the nearest clean searched point.
    for (int y = 0; y < 100; ++y) sheet.row(y)[50].alpha = 65280;
    const pos2d moved = least_painted_point(sheet, 50, 50, 20);
    EXPECT_EQ(std::fabs(moved.x - 50), 2);
    EXPECT_EQ(moved.y, 50);
    // Outside the sheet nothing is searched.
    const pos2d outside = least_painted_point(sheet, -500, 30, 20);
    EXPECT_EQ(outside.x, -500);
}

TEST(BrushTypePatternsTest, ChainLayout) {
    const auto nodes = chain_layout(10, 20);
    ASSERT_EQ(nodes.size(), 55u);
    EXPECT_EQ(nodes[0].x, 10);
    EXPECT_EQ(nodes[11 * 2 + 3].x, 10 + 10 * 2 * 3);
    EXPECT_EQ(nodes[11 * 2 + 3].y, 20 + 10 * 3);
}

}  // namespace
