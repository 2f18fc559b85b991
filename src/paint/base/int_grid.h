#pragma once
// One 32-bit integer per tile: undo records mark their saved tiles in it, the reduced picture
// cache keeps its tile stamps in it and the fill tools their per-tile state.
#include <cstdint>

class c_int_grid {
public:
    int32_t cols = 0;
    int32_t rows = 0;
    int32_t* data = nullptr;

    // Sets the size and gives every cell 0. A grid that held cells releases them first; on a
    // failed allocation the grid keeps its old cells and kv_bad_alloc is thrown.
    void init(int32_t cols, int32_t rows);
    // The owner calls this instead of a destructor: frees the cells.
    void release();

    // Neither checks its arguments.
    int32_t get(int32_t col, int32_t row) const { return data[index(col, row)]; }
    void set(int32_t col, int32_t row, int32_t value) { data[index(col, row)] = value; }

    void fill(int32_t value);

private:
    int64_t index(int32_t col, int32_t row) const { return col + static_cast<int64_t>(row) * cols; }
};
