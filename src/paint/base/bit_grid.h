#pragma once
// One flag per cell of a cols x rows grid, kept as bits: the marks of a record that flags a few
// cells of a large grid take an eighth of a byte per cell.
#include <cstddef>
#include <cstdint>
#include <vector>

class c_bit_grid {
public:
    int32_t cols = 0;
    int32_t rows = 0;

    // Sets the size and clears every flag; throws "error" for a negative size and
    // kv_bad_alloc when the bits cannot be allocated (the grid then keeps its old flags).
    void init(int32_t cols, int32_t rows);
    // Frees the bits; the grid then has no cells.
    void release();

    // 1 when the flag is set, else 0. Neither checks its arguments.
    int32_t get(int32_t col, int32_t row) const
    {
        const int64_t i = index(col, row);
        return static_cast<int32_t>((words_[static_cast<size_t>(i >> 6)] >> (i & 63)) & 1);
    }
    void set(int32_t col, int32_t row, int32_t value)
    {
        const int64_t i = index(col, row);
        const uint64_t bit = uint64_t{1} << (i & 63);
        uint64_t& word = words_[static_cast<size_t>(i >> 6)];
        word = value ? word | bit : word & ~bit;
    }

private:
    int64_t index(int32_t col, int32_t row) const { return col + static_cast<int64_t>(row) * cols; }

    std::vector<uint64_t> words_;
};
