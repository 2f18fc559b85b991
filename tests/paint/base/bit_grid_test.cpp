#include "paint/base/bit_grid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Flags set across word boundaries read back exactly, and clearing one leaves its neighbours.
TEST(BitGrid, FlagsAreIndependentAcrossWords) {
    c_bit_grid grid;
    grid.init(157, 3);   // 471 cells: the last word is partly used
    const std::set<std::pair<int, int>> set = {{0, 0}, {63, 0}, {64, 0}, {156, 0}, {0, 1}, {156, 2}, {100, 2}};
    for (const auto& cell : set)
        grid.set(cell.first, cell.second, 1);
    grid.set(63, 0, 0);
    grid.set(5, 1, 0);   // clearing a clear flag changes nothing
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 157; ++col) {
            const bool expected = set.count({col, row}) && !(col == 63 && row == 0);
            EXPECT_EQ(grid.get(col, row), expected ? 1 : 0) << col << "," << row;
        }
    grid.init(2, 2);   // init again clears
    EXPECT_EQ(grid.get(0, 0), 0);
    EXPECT_EQ(grid.cols, 2);
    grid.release();
    EXPECT_EQ(grid.rows, 0);
    EXPECT_THROW(grid.init(-1, 2), const char*);
}

}  // namespace
