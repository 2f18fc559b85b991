/*
 * Manages a zeroed block of cells, replaced only once its successor has been allocated.
 */
#include "paint/base/int_grid.h"

#include <algorithm>
#include <cstdlib>

#include "paint/base/kv_bad_alloc.h"

void c_int_grid::init(int32_t new_cols, int32_t new_rows)
{
    if (new_cols < 0 || new_rows < 0)
        throw "error";
    const size_t count = static_cast<size_t>(new_cols) * static_cast<size_t>(new_rows);
    // At least one cell is requested, so an empty grid also gets a block and null can only mean
    // failure.
    auto* cells = static_cast<int32_t*>(std::calloc(std::max<size_t>(count, 1), sizeof(int32_t)));
    if (!cells)
        throw paint::kv_bad_alloc();
    release();
    cols = new_cols;
    rows = new_rows;
    data = cells;
}

void c_int_grid::release()
{
    std::free(data);
    // A second release is then harmless, and fill does nothing.
    data = nullptr;
}

void c_int_grid::fill(int32_t value)
{
    if (rows <= 0 || !data)
        return;
    std::fill_n(data, static_cast<size_t>(cols) * static_cast<size_t>(rows), value);
}
