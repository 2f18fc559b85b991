/*
 * Tests bitmaps and the shifted views laid over them: memory layout, clipped fills, block checks,
 * copying and content bounds. Small bitmaps are compared as text through rows_of, one digit per
 * pixel, so a misplaced pixel shows in the failure message. A view shares its base's pixels at an
 * offset, and its copies, maxima and bounds stop at the smaller of the two sizes involved.
 */
#include "paint/bitmap/bitmap.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

using paint::c_bitmap;
using paint::c_bitmap_shift;

namespace {
// Only values 0 to 9 come out as digits, so tests that use this keep their pixels in that range.
std::string rows_of(const c_bitmap<unsigned char>& b) {
    std::string out;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) out += static_cast<char>('0' + b.row(y)[x]);
        out += '\n';
    }
    return out;
}
}  // namespace

TEST(Bitmap8, LayoutHasOneSpareRowBeforeTheData) {
    c_bitmap<unsigned char> b(5, 3);
    // The data starts one stride into the buffer, so code that clears the whole allocation must
    // count height + 1 rows.
    EXPECT_EQ(b.data, b.buffer + 5);
    EXPECT_EQ(b.stride, 5);
    EXPECT_EQ(b.stride2, 5);
    EXPECT_THROW(c_bitmap<unsigned char>(-1, 3), const char*);
    c_bitmap<unsigned char> empty(0, 0);
    EXPECT_TRUE(empty.is_block_empty(0, 0));
}

TEST(Bitmap8, FillRectClipsAndFillDiscIsTheStructuringElement) {
    c_bitmap<unsigned char> b(5, 5);
    b.fill_rect(0, 0, 5, 5, 0);
    // Columns 3 to 12 clip to 3 and 4, and rows -2 to 1 clip to 0 and 1.
    b.fill_rect(3, -2, 10, 4, 2);
    EXPECT_EQ(rows_of(b), "00022\n00022\n00000\n00000\n00000\n");
    b.fill_disc(2);
    // The shape is a diamond: a pixel is set where its column and row distances from the centre
    // add up to at most 2. Pixels outside it are cleared, as the earlier 2s in the corner show.
    EXPECT_EQ(rows_of(b), "00100\n01110\n11111\n01110\n00100\n");
    EXPECT_THROW(b.fill_disc(1), const char*);
}

// A rectangle that clips to nothing sets nothing and writes nowhere: beside the bitmap on any
// side, or inside out (a negative width or height), on byte and 16-bit bitmaps alike.
template <class T>
void expect_empty_rects_set_nothing() {
    c_bitmap<T> b(60, 60);
    // The background is 7 and not 0, so a stray write of 1 shows up anywhere in the bitmap.
    b.fill_rect(0, 0, 60, 60, 7);
    // In {30, 30, -40, -40} both sizes are negative, so their product is positive and a check of
    // the area alone would let it through. {70, 10, -5, 5} lies beyond the right edge at both
    // ends.
    const int cases[][4] = {{64, 0, 10, 10}, {0, 64, 10, 10},  {-20, 0, 10, 10}, {0, -20, 10, 10},
                            {60, 60, 5, 5},  {10, 10, -5, 5},  {10, 10, 5, -5},  {30, 30, -40, -40},
                            {70, 10, -5, 5}, {10, 70, 5, -20}, {0, 0, 0, 60},    {0, 0, 60, 0}};
    for (const auto& c : cases) {
        b.fill_rect(c[0], c[1], c[2], c[3], 1);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(b.row(y)[x], T(7)) << c[0] << "," << c[1] << " " << c[2] << "x" << c[3];
    }
    // The counterpart to the empty cases: 58 + 10 clips to 60, so rows and columns 58 and 59 are
    // set while row 57 keeps its 7.
    b.fill_rect(58, 58, 10, 10, 1);
    EXPECT_EQ(b.row(59)[59], T(1));
    EXPECT_EQ(b.row(57)[59], T(7));
}

// The corner form: (x0, y0) inclusive, (x1, y1) exclusive; corners at the ends of the int range
// cover the whole bitmap, and swapped corners set nothing.
TEST(Bitmap8, FillRectCornersTakesTwoCorners) {
    c_bitmap<unsigned char> b(5, 5);
    b.fill_rect(0, 0, 5, 5, 0);
    b.fill_rect_corners(1, 2, 3, 4, 5);
    EXPECT_EQ(rows_of(b), "00000\n00000\n05500\n05500\n00000\n");
    b.fill_rect_corners(3, 4, 1, 2, 9);
    EXPECT_EQ(rows_of(b), "00000\n00000\n05500\n05500\n00000\n");
    // The distance between these corners does not fit an int, so the corners have to be clipped
    // before a width or height is computed from them.
    b.fill_rect_corners(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1);
    EXPECT_EQ(rows_of(b), "11111\n11111\n11111\n11111\n11111\n");
}

TEST(Bitmap8, RectanglesBesideTheBitmapOrInsideOutSetNothing) { expect_empty_rects_set_nothing<unsigned char>(); }

TEST(Bitmap16, RectanglesBesideTheBitmapOrInsideOutSetNothing) { expect_empty_rects_set_nothing<unsigned short>(); }

TEST(Bitmap8, BlockEmptinessIsClippedToTheBitmap) {
    c_bitmap<unsigned char> b(100, 70);
    b.fill_rect(0, 0, 100, 70, 0);
    EXPECT_TRUE(b.is_block_empty(1, 1));
    // This last pixel belongs to block (1, 1) and not to its left neighbour (0, 1). Block indices
    // outside the bitmap count as empty.
    b.row(69)[99] = 1;
    EXPECT_FALSE(b.is_block_empty(1, 1));
    EXPECT_TRUE(b.is_block_empty(0, 1));
    EXPECT_TRUE(b.is_block_empty(1, 2)) << "beyond the height";
    EXPECT_TRUE(b.is_block_empty(-1, 0));
}

TEST(BitmapShift, AViewInsideItsBaseCopiesAndTakesMaxima) {
    auto* base = new c_bitmap<unsigned char>(8, 8);
    base->fill_rect(0, 0, 8, 8, 0);
    c_bitmap_shift<unsigned char> mask(base, 1, 1, 6, 6, true);
    // One row down and one column in: 1 * 8 + 1 = 9.
    EXPECT_EQ(mask.data, base->data + 9);
    mask.row(0)[0] = 5;
    mask.row(5)[5] = 7;
    EXPECT_FALSE(mask.is_block_empty(0, 0));
    EXPECT_TRUE(mask.is_block_empty(1, 0));

    c_bitmap<unsigned char> small(4, 3);
    small.fill_rect(0, 0, 4, 3, 6);
    // The target is smaller than the mask, so only 4 x 3 pixels take part. The mask's 5 loses to 6
    // here but wins over 1 in the next round.
    mask.max_into(small);
    EXPECT_EQ(rows_of(small), "6666\n6666\n6666\n");
    small.fill_rect(0, 0, 4, 3, 1);
    mask.max_into(small);
    EXPECT_EQ(rows_of(small), "5111\n1111\n1111\n");
    // Unlike max_into, a copy also carries the zeros over.
    mask.copy_into(small);
    EXPECT_EQ(rows_of(small), "5000\n0000\n0000\n");
    c_bitmap<unsigned char> big(7, 7);
    big.fill_rect(0, 0, 7, 7, 9);
    mask.copy_into(big);
    EXPECT_EQ(big.row(5)[5], 7);
    EXPECT_EQ(big.row(6)[6], 9) << "outside the mask's size";

    // Offset 1 plus size 4 reaches 5, past the 4 x 4 base, so the view is refused.
    EXPECT_THROW(c_bitmap_shift<unsigned char>(new c_bitmap<unsigned char>(4, 4), 1, 1, 4, 4, true), const char*);
}

TEST(Bitmap8, ContentBoundsLookOnlyInsideTheGivenArea) {
    auto base = new c_bitmap<unsigned char>(12, 10);
    // Ten rows plus the spare one make 11, which is why the clearing starts at buffer and not at
    // data.
    std::memset(base->buffer, 0, 12 * 11);
    c_bitmap_shift<unsigned char> mask(base, 1, 1, 10, 8, true);
    EXPECT_EQ(mask.content_top(10, 8), -1);
    EXPECT_EQ(mask.content_bottom(10, 8), -1);
    EXPECT_EQ(mask.content_left(10, 8), -1);
    EXPECT_EQ(mask.content_right(10, 8), -1);
    mask.row(7)[9] = 1;   // outside a 6 x 5 area
    EXPECT_EQ(mask.content_right(6, 5), -1);
    EXPECT_EQ(mask.content_bottom(6, 5), -1);
    EXPECT_EQ(mask.content_right(10, 8), 9);
    EXPECT_EQ(mask.content_bottom(99, 99), 7) << "clipped to the mask";
    mask.row(2)[3] = 200;
    mask.row(4)[1] = 5;
    // Bounds are inclusive positions within the mask. The pixels at column 3, row 2 and column 1,
    // row 4 give top 2, bottom 4, left 1 and right 3; the one at column 9, row 7 stays outside the
    // area.
    EXPECT_EQ(mask.content_top(6, 5), 2);
    EXPECT_EQ(mask.content_bottom(6, 5), 4);
    EXPECT_EQ(mask.content_left(6, 5), 1);
    EXPECT_EQ(mask.content_right(6, 5), 3);
    EXPECT_TRUE(mask.is_block_set(0, 0));
}
