// Edge anti-aliasing of a hard fill: the ring ramps, the tent, the hole, and the rectangle the
// work is bounded by.
#include <gtest/gtest.h>

#include <vector>

#include "paint/fill/edge_antialias.h"

namespace {

using namespace paint;
using mask = c_bitmap<unsigned char>;

class EdgeAntialiasTest : public testing::Test {
protected:
    void SetUp() override
    {
        f.fill_rect(0, 0, f.width, f.height, 0);
        r.fill_rect(0, 0, r.width, r.height, 0);
    }
    std::vector<int> row_of(int y, int x0, int x1) const
    {
        std::vector<int> out;
        for (int x = x0; x < x1; ++x)
            out.push_back(r.row(y)[x]);
        return out;
    }
    mask f{40, 30};
    mask r{40, 30};
};

TEST_F(EdgeAntialiasTest, RectangleGetsTentsOnItsSidesAndKeepsItsCornersOut)
{
    f.fill_rect(10, 10, 3, 5, 255);
    antialias_edges(r, f, 0, 0, 40, 30);
    EXPECT_EQ(row_of(9, 9, 14), (std::vector<int>{0, 127, 254, 127, 0}));
    EXPECT_EQ(row_of(15, 9, 14), (std::vector<int>{0, 127, 254, 127, 0}));
    EXPECT_EQ(r.row(12)[11], 255);
    // The side columns: height 5, inc = 510 / 6 = 85.
    std::vector<int> left;
    for (int y = 10; y < 15; ++y)
        left.push_back(r.row(y)[9]);
    EXPECT_EQ(left, (std::vector<int>{85, 170, 255, 170, 85}));
}

TEST_F(EdgeAntialiasTest, AHoleGets127AndAStairStepALinearRamp)
{
    f.fill_rect(20, 20, 3, 3, 255);
    f.row(21)[21] = 0;
    // A step: row 11 filled over columns 0..8, row 10 over 0..4. The ring row 10 from column 5
    // runs between the step's fill and the open end at column 9.
    f.fill_rect(0, 11, 9, 1, 255);
    f.fill_rect(0, 10, 5, 1, 255);
    antialias_edges(r, f, 0, 0, 40, 30);
    EXPECT_EQ(r.row(21)[21], 127);
    EXPECT_EQ(row_of(10, 5, 9), (std::vector<int>{204, 153, 102, 51}));
}

TEST_F(EdgeAntialiasTest, RampsOnlyLower)
{
    r.fill_rect(0, 5, 40, 1, 100);
    antialias_ramp(r.row(5) + 1, 4, 255, 0, 1);
    EXPECT_EQ(row_of(5, 1, 5), (std::vector<int>{100, 100, 100, 51}));
}

TEST_F(EdgeAntialiasTest, WideRectanglesGetAZeroTentFrom510)
{
    mask wf{600, 5}, wr{600, 5};
    wf.fill_rect(0, 0, 600, 5, 0);
    wf.fill_rect(10, 2, 510, 3, 255);
    antialias_edges(wr, wf, 0, 0, 600, 5);
    EXPECT_EQ(wr.row(1)[11], 0);
    EXPECT_EQ(wr.row(1)[300], 0);
}

TEST_F(EdgeAntialiasTest, OnlyTheRectangleIsReadAndWritten)
{
    f.fill_rect(10, 10, 3, 3, 255);
    antialias_edges(r, f, 0, 0, 40, 30);
    const std::vector<int> clean = row_of(9, 0, 40);
    // Junk in both bitmaps outside the rectangle changes nothing inside it, and is kept.
    mask f2{40, 30}, r2{40, 30};
    f2.fill_rect(0, 0, 40, 30, 255);
    r2.fill_rect(0, 0, 40, 30, 200);
    f2.fill_rect(8, 8, 7, 7, 0);
    f2.fill_rect(10, 10, 3, 3, 255);
    antialias_edges(r2, f2, 8, 8, 15, 15);
    EXPECT_EQ(row_of(9, 8, 15), (std::vector<int>(clean.begin() + 8, clean.begin() + 15)));
    EXPECT_EQ(r2.row(7)[10], 200);
    EXPECT_EQ(r2.row(20)[20], 200);
}

}  // namespace
