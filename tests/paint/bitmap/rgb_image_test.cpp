/*
 * Checks pixel addressing and Bezier drawing on an image backed by a QImage. The fixture blackens
 * a 20 x 10 image, tests draw curves on it, and inked counts what was set.
 */
#include "paint/bitmap/rgb_image.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Looking at byte 0 is enough: the background has 0 there and the test colour, stored in reverse,
// has 3.
int inked(const kv2::RgbImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel_ptr(x, y)[0] != 0;
    return n;
}
struct RgbImageTest : testing::Test {
    kv2::RgbImage img{20, 10};
    const unsigned char colour[3] = {1, 2, 3};
    // A new QImage has undefined contents, so the counts depend on this fill.
    void SetUp() override { rgb_image_qimage(&img)->fill(Qt::black); }
};
}  // namespace

TEST_F(RgbImageTest, SizeAndPixelAddress) {
    EXPECT_EQ(img.width(), 20);
    EXPECT_EQ(img.height(), 10);
    EXPECT_EQ(rgb_image_qimage(&img)->format(), QImage::Format_RGB888);
    EXPECT_EQ(img.pixel_ptr(2, 3), rgb_image_qimage(&img)->scanLine(3) + 6);
    EXPECT_EQ(kv2::rgb_image_qimage(nullptr), nullptr);
}

TEST_F(RgbImageTest, FourEqualPointsSetOnePixelInReversedByteOrder) {
    // Coordinates are cut, not rounded: 4.7 lands in column 4.
    img.draw_bezier(4.7, 5.2, 4.7, 5.2, 4.7, 5.2, 4.7, 5.2, colour);
    EXPECT_EQ(inked(img), 1);
    const unsigned char* p = img.pixel_ptr(4, 5);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 1);
}

TEST_F(RgbImageTest, CurvesOutsideDrawNothingAndPartlyInsideDrawTheirInsidePart) {
    img.draw_bezier(21, 0, 30, 5, 40, 2, 25, 9, colour);
    img.draw_bezier(-5, -1, -3, -8, -1, -2, -9, -9, colour);
    EXPECT_EQ(inked(img), 0);
    img.draw_bezier(-10, 5, -5, 5, 0, 5, 5, 5, colour);  // a straight line ending inside
    EXPECT_GT(inked(img), 3);
    // Each final piece plots its start, so the end point (5, 5) itself stays unset.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(img.pixel_ptr(x, 5)[0], 3) << x;
    EXPECT_EQ(img.pixel_ptr(6, 5)[0], 0);
}

TEST_F(RgbImageTest, NonFiniteControlPointsDrawNothingAndReturn) {
    // Returning at all is part of the check, since curve splitting that waits for a distance to
    // become small could go on forever with NaN.
    img.draw_bezier(0, 0, NAN, 3, 5, 5, 9, 9, colour);
    img.draw_bezier(0, 0, 3, 3, INFINITY, 5, 9, 9, colour);
    EXPECT_EQ(inked(img), 0);
}
