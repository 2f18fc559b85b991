// Mask bitmaps: growing and shrinking by a disc over 64-pixel blocks, expanding into another
// bitmap, and merging masks into the picture's selection.
#include <gtest/gtest.h>

#include <cstring>

#include "paint/fill/mask_ops.h"
#include "paint/picture/pic_fixture.h"
#include "paint/seams/paint_kinds.h"

namespace {

using namespace paint;
using mask = c_bitmap<unsigned char>;

int count_value(const mask& m, unsigned char v)
{
    int n = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            n += m.row(y)[x] == v;
    return n;
}

class MaskOpsTest : public testing::Test {
protected:
    // The scratch bitmap starts at 77, neither empty nor full, so a result that leans on its old
    // bytes would stand out.
    void SetUp() override
    {
        a.fill_rect(0, 0, a.width, a.height, 0);
        work.fill_rect(0, 0, work.width, work.height, 77);
    }
    mask a{200, 140};
    mask work{200, 140};
};

// A pixel is in the disc when dx*dx + dy*dy is at most 9. Its rows hold 1, 5, 5, 7, 5, 5 and 1
// pixels, 29 in all; the offset (2, 2) is in with 8, and (1, 3) is out with 10.
TEST_F(MaskOpsTest, GrowingOnePixelByThreeGivesTheDisc)
{
    a.row(70)[100] = 255;
    grow_mask(a, 3, work, 0, 0, a.width, a.height);
    EXPECT_EQ(count_value(a, 255), 29);
    EXPECT_EQ(a.row(73)[100], 255);
    EXPECT_EQ(a.row(72)[102], 255);
    EXPECT_EQ(a.row(73)[101], 0);
    EXPECT_EQ(count_value(work, 255), 29);
}

TEST_F(MaskOpsTest, RadiusZeroKeepsTheBitmapAndShrinkClearsBlocksWithoutContentNearby)
{
    a.fill_rect(10, 10, 20, 20, 200);
    a.row(5)[5] = 40;
    mask before(200, 140);
    std::memcpy(before.data, a.data, size_t(a.width) * a.height);
    // Radius 0 must keep the partial values 200 and 40 byte for byte, not raise them to 255.
    grow_mask(a, 0, work, 0, 0, a.width, a.height);
    EXPECT_EQ(std::memcmp(before.data, a.data, size_t(a.width) * a.height), 0);

    a.fill_rect(150, 100, 50, 40, 255);   // block (2, 1) is full, but far from any content
    a.fill_rect(0, 0, 200, 140, 0);
    a.fill_rect(0, 0, 64, 64, 255);
    a.fill_rect(192, 128, 8, 12, 255);    // block (3, 2): its neighbourhood has content
    shrink_mask(a, 0, work, 0, 0, a.width, a.height);
    EXPECT_EQ(a.row(10)[10], 255);
    EXPECT_EQ(a.row(130)[195], 255);
    EXPECT_EQ(a.row(100)[150], 0) << "no content around block (2, 1) once cleared";
}

// Only block (0, 0) is in the range, and the rest is replaced, not kept: 0 after growing over 255,
// and 255 after shrinking over 0. A caller's range has to cover all the content it wants to keep.
TEST_F(MaskOpsTest, OutsideTheBlockRangeGrowLeavesZeroAndShrinkLeaves255)
{
    a.fill_rect(0, 0, 200, 140, 255);
    mask b(200, 140);
    std::memcpy(b.data, a.data, size_t(a.width) * a.height);
    grow_mask(a, 2, work, 0, 0, 64, 64);
    EXPECT_EQ(a.row(10)[10], 255);
    EXPECT_EQ(a.row(100)[150], 0);
    b.fill_rect(0, 0, 200, 140, 0);
    shrink_mask(b, 2, work, 0, 0, 64, 64);
    EXPECT_EQ(b.row(100)[150], 255);
    // A radius one above the side of a block is refused by throwing a string, so a handler has to
    // catch const char*.
    EXPECT_THROW(grow_mask(a, 65, work, 0, 0, 1, 1), const char*);
}

TEST_F(MaskOpsTest, ShrinkErodesByTheDiscAndExpandLeavesItsSource)
{
    a.fill_rect(20, 20, 40, 40, 255);
    // The square covers 20..59. Column 24 is 5 from the empty column 19 and goes, while column 25
    // is 6 away and stays; on the right, 54 stays and 55 goes in the same way.
    shrink_mask(a, 5, work, 0, 0, a.width, a.height);
    EXPECT_EQ(a.row(25)[25], 255);
    EXPECT_EQ(a.row(24)[40], 0);
    EXPECT_EQ(a.row(40)[54], 255);
    EXPECT_EQ(a.row(40)[55], 0);

    mask in(200, 140), out(200, 140);
    in.fill_rect(0, 0, 200, 140, 0);
    out.fill_rect(0, 0, 200, 140, 9);
    in.row(30)[30] = 255;
    // The rectangle ends at 100 but whole blocks are written, up to pixel 127, so (190, 130) in
    // block (2, 2) keeps its 9.
    expand_mask(out, in, 3, 0, 0, 100, 100);
    EXPECT_EQ(count_value(out, 255), 29);
    EXPECT_EQ(count_value(in, 255), 1);
    EXPECT_EQ(out.row(130)[190], 9) << "outside the blocks of the rectangle";
}

// Bitmaps of 60 by 60 have only block 0 in each direction, and both rectangles start at 64, in a
// block that doesn't exist, so no 9 may change.
TEST_F(MaskOpsTest, ExpandWithARectangleBesideTheBitmapWritesNothing)
{
    mask in(60, 60), out(60, 60);
    in.fill_rect(0, 0, 60, 60, 255);
    out.fill_rect(0, 0, 60, 60, 9);
    expand_mask(out, in, 3, 64, 0, 100, 60);
    expand_mask(out, in, 3, 0, 64, 60, 100);
    EXPECT_EQ(count_value(out, 9), 60 * 60);
    mask small(30, 30);
    EXPECT_THROW(expand_mask(small, in, 3, 0, 0, 60, 60), const char*) << "an output smaller than its source";
}

class SelectionMergeTest : public PicTest {
protected:
    unsigned char sel(int x, int y) const { return pic.selection_mask()->row(y)[x]; }
    void set_sel(int x, int y, unsigned char v) { pic.selection_mask()->row(y)[x] = v; }
    void merge(int opacity, selection_merge mode)
    {
        pic.begin_paint(nullptr, PAINT_SELECTION);
        const c_bitmap_shift<unsigned char> view(&m, 0, 0, pic.width, pic.height, false);
        selection_merge_mask(&pic, &view, 0, 0, pic.width, pic.height, opacity, mode);
        pic.end_paint();
    }
    mask m{150, 100};
};

// The mask byte is weighted by opacity / 256 first: 100 at 128 counts as 50, so adding to 10 gives
// 60 and replacing gives 50, whatever was there. Sums stop at 255, as with 200 + 100. The flag
// stays 1 even where subtracting leaves 0.
TEST_F(SelectionMergeTest, ReplaceAddAndSubtractAtFullAndPartialWeight)
{
    struct Case {
        selection_merge mode;
        int opacity;
        unsigned char s, m, expected;
    };
    const Case cases[] = {
        {selection_merge::add, 256, 200, 100, 255},      {selection_merge::add, 256, 10, 20, 30},
        {selection_merge::add, 128, 10, 100, 60},        {selection_merge::replace, 256, 10, 100, 100},
        {selection_merge::replace, 128, 10, 100, 50},    {selection_merge::subtract, 256, 100, 100, 0},
        {selection_merge::subtract, 256, 100, 30, 70},   {selection_merge::subtract, 128, 100, 100, 50},
    };
    for (const Case& c : cases) {
        m.fill_rect(0, 0, m.width, m.height, 0);
        m.row(70)[70] = c.m;
        set_sel(70, 70, c.s);
        merge(c.opacity, c.mode);
        EXPECT_EQ(sel(70, 70), c.expected) << int(c.mode) << " at " << c.opacity;
        EXPECT_EQ(pic.has_selection, 1);
    }
}

// The flag follows the tiles that are visited and the pixels follow the exact range, so columns 10
// to 10 set the flag without changing a byte.
TEST_F(SelectionMergeTest, AnEmptyRangeStillVisitsItsTilesAndMarksTheSelection)
{
    m.fill_rect(0, 0, m.width, m.height, 0);
    m.fill_rect(0, 0, 20, 20, 255);
    pic.has_selection = 0;
    pic.begin_paint(nullptr, PAINT_SELECTION);
    const c_bitmap_shift<unsigned char> view(&m, 0, 0, pic.width, pic.height, false);
    selection_merge_mask(&pic, &view, 10, 0, 10, 50, 256, selection_merge::add);
    EXPECT_EQ(pic.has_selection, 1) << "the mask has content in the tile the range names";
    pic.end_paint();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(sel(x, y), 0) << "no pixel lies inside an empty range";
}

// The two pixels lie in tiles (0, 0) and (2, 1), so replacing has to clear tiles where the mask is
// empty, and undo has to restore both, including the partial 128.
TEST_F(SelectionMergeTest, ReplaceWithAnEmptyMaskClearsTheSelectionAndUndoBringsItBack)
{
    set_sel(5, 5, 255);
    set_sel(140, 90, 128);
    m.fill_rect(0, 0, m.width, m.height, 0);
    merge(256, selection_merge::replace);
    EXPECT_EQ(sel(5, 5), 0);
    EXPECT_EQ(sel(140, 90), 0);
    pic.undo();
    EXPECT_EQ(sel(5, 5), 255);
    EXPECT_EQ(sel(140, 90), 128);
}

// In the first block 200 less 255 stops at 0 and doesn't wrap. Pixel (100, 80) is in block (1, 1),
// where the mask is empty, and keeps its value.
TEST_F(SelectionMergeTest, SubtractingAWholeBitmapTouchesOnlyBlocksWithContent)
{
    m.fill_rect(0, 0, m.width, m.height, 0);
    m.fill_rect(0, 0, 10, 10, 255);
    set_sel(5, 5, 200);
    set_sel(100, 80, 200);
    pic.begin_paint(nullptr, PAINT_SELECTION);
    selection_subtract_bitmap(&pic, &m);
    pic.end_paint();
    EXPECT_EQ(sel(5, 5), 0);
    EXPECT_EQ(sel(100, 80), 200);
}

}  // namespace
