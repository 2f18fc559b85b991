#include "paint/bitmap/bitmap.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

using paint::c_bitmap;
using paint::c_bitmap_shift;

namespace {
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
    b.fill_rect(3, -2, 10, 4, 2);
    EXPECT_EQ(rows_of(b), "00022\n00022\n00000\n00000\n00000\n");
    b.fill_disc(2);
    EXPECT_EQ(rows_of(b), "00100\n01110\n11111\n01110\n00100\n");
    EXPECT_THROW(b.fill_disc(1), const char*);
}

TEST(Bitmap8, BlockEmptinessIsClippedToTheBitmap) {
    c_bitmap<unsigned char> b(100, 70);
    b.fill_rect(0, 0, 100, 70, 0);
    EXPECT_TRUE(b.is_block_empty(1, 1));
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
    EXPECT_EQ(mask.data, base->data + 9);
    mask.row(0)[0] = 5;
    mask.row(5)[5] = 7;
    EXPECT_FALSE(mask.is_block_empty(0, 0));
    EXPECT_TRUE(mask.is_block_empty(1, 0));

    c_bitmap<unsigned char> small(4, 3);
    small.fill_rect(0, 0, 4, 3, 6);
    mask.max_into(small);
    EXPECT_EQ(rows_of(small), "6666\n6666\n6666\n");
    small.fill_rect(0, 0, 4, 3, 1);
    mask.max_into(small);
    EXPECT_EQ(rows_of(small), "5111\n1111\n1111\n");
    mask.copy_into(small);
    EXPECT_EQ(rows_of(small), "5000\n0000\n0000\n");
    c_bitmap<unsigned char> big(7, 7);
    big.fill_rect(0, 0, 7, 7, 9);
    mask.copy_into(big);
    EXPECT_EQ(big.row(5)[5], 7);
    EXPECT_EQ(big.row(6)[6], 9) << "outside the mask's size";

    EXPECT_THROW(c_bitmap_shift<unsigned char>(new c_bitmap<unsigned char>(4, 4), 1, 1, 4, 4, true), const char*);
}

TEST(Bitmap8, ContentBoundsLookOnlyInsideTheGivenArea) {
    auto base = new c_bitmap<unsigned char>(12, 10);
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
    EXPECT_EQ(mask.content_top(6, 5), 2);
    EXPECT_EQ(mask.content_bottom(6, 5), 4);
    EXPECT_EQ(mask.content_left(6, 5), 1);
    EXPECT_EQ(mask.content_right(6, 5), 3);
    EXPECT_TRUE(mask.is_block_set(0, 0));
}
