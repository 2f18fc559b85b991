/*
 * Builds brush tips from an image or a side length and checks their layout: a square of cells with
 * a one-cell border all round. Rows and columns count from the first inner cell, so index -1
 * reaches the border.
 */
#include "paint/brush/brush_bitmap.h"

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/dib.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using paint::BrushBitmap;

TEST(BrushBitmapTest, FromImageTakesTheShorterSideAndInvertsBlue) {
    paint::c_dib24 image;
    ASSERT_TRUE(image.create(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            unsigned char* p = image.pixel_ptr(x, y);
            // Blue is 0, 10, 100 and 110 in the 2 by 2 part that is kept, and 255 minus that gives
            // the expected cells.
            p[0] = static_cast<unsigned char>(10 * x + 100 * y);  // blue
            p[1] = 7;
            p[2] = 9;
        }
    const BrushBitmap tip(image);
    ASSERT_EQ(tip.side, 2);
    EXPECT_EQ(tip.stride, 4);
    // One border row of four cells and one border cell come first.
    EXPECT_EQ(tip.data, tip.cells + 5);
    EXPECT_EQ(tip.row(0)[0], 255);
    EXPECT_EQ(tip.row(0)[1], 245);
    EXPECT_EQ(tip.row(1)[0], 155);
    EXPECT_EQ(tip.row(1)[1], 145);
    // The border stays zero all round.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tip.cells[i], 0);
        EXPECT_EQ(tip.cells[12 + i], 0);
        EXPECT_EQ(tip.cells[4 * i], 0);
        EXPECT_EQ(tip.cells[4 * i + 3], 0);
    }
    EXPECT_EQ(tip.border_clean, 0);
}

TEST(BrushBitmapTest, SizedTipIsZeroAndRefusesBadSides) {
    const BrushBitmap tip(5);
    EXPECT_EQ(tip.stride, 7);
    for (int i = 0; i < 49; ++i) EXPECT_EQ(tip.cells[i], 0);
    EXPECT_THROW(BrushBitmap(-1), const char*);
    // Squared, this side would overflow a 32-bit int.
    EXPECT_THROW(BrushBitmap(1 << 20), const char*);
}

TEST(BrushBitmapTest, CopyKeepsCellsBorderAndSide) {
    BrushBitmap tip(4);
    tip.row(-1)[-1] = 7;  // border cells travel too
    tip.row(3)[3] = 200;
    // Shrinking side leaves the stored cells alone, so the copy must go by capacity.
    tip.side = 2;
    const std::unique_ptr<BrushBitmap> copy(tip.copy());
    EXPECT_EQ(copy->side, 2);
    EXPECT_EQ(copy->capacity(), 4);
    EXPECT_EQ(copy->row(-1)[-1], 7);
    EXPECT_EQ(copy->row(3)[3], 200);
}

}  // namespace
