/*
 * Checks a grid of integers that is sized by init, read and written by column and row, and freed
 * by release. Calling init again replaces the cells, and a refused size leaves the grid as it was.
 */
#include "paint/base/int_grid.h"

#include <gtest/gtest.h>

namespace {

struct IntGridTest : testing::Test {
    // Runs after each test, also after one that released the grid itself, so release must accept
    // an empty grid.
    ~IntGridTest() override { grid.release(); }
    c_int_grid grid;
};

TEST_F(IntGridTest, FreshGridIsZeroAndCellsAreRowMajor) {
    grid.init(3, 2);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(grid.get(col, row), 0);
    grid.set(2, 1, 7);
    // Row 1, column 2 in a grid three wide is cell 1 * 3 + 2 = 5.
    EXPECT_EQ(grid.data[5], 7);
    EXPECT_EQ(grid.get(2, 1), 7);
}

TEST_F(IntGridTest, FillSetsEveryCellAndIgnoresAGridWithoutRows) {
    grid.init(4, 3);
    grid.fill(-2);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(grid.data[i], -2);

    c_int_grid empty;
    empty.init(5, 0);
    empty.fill(9);   // nothing to write: must not touch memory
    EXPECT_EQ(empty.rows, 0);
    empty.release();
}

TEST_F(IntGridTest, InitAgainReplacesTheCellsAndReleaseClears) {
    grid.init(2, 2);
    grid.fill(3);
    grid.init(1, 1);
    EXPECT_EQ(grid.cols, 1);
    // The new cell is zero, not the 3 filled in before.
    EXPECT_EQ(grid.get(0, 0), 0);
    grid.release();
    EXPECT_EQ(grid.data, nullptr);
    grid.release();   // twice is harmless
}

TEST_F(IntGridTest, NegativeSizeIsRefusedAndKeepsTheGrid) {
    grid.init(2, 1);
    grid.set(1, 0, 4);
    EXPECT_THROW(grid.init(-1, 3), const char*);
    EXPECT_EQ(grid.cols, 2);
    EXPECT_EQ(grid.get(1, 0), 4);
}

} // namespace
