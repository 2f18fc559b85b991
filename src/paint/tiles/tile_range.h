#pragma once
// An inclusive range of 64 x 64 tile columns and rows.

namespace paint {

struct tile_range {
    int col0 = 0, col1 = -1, row0 = 0, row1 = -1;  // empty when a last lies below its first

    bool empty() const { return col0 > col1 || row0 > row1; }
    // Every tile of other lies in this range (an empty other always does).
    bool contains(const tile_range& other) const {
        return other.empty() ||
               (other.col0 >= col0 && other.col1 <= col1 && other.row0 >= row0 && other.row1 <= row1);
    }
};

}  // namespace paint
