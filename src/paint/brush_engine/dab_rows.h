#pragma once
// The rows of one dab, drawn on the calling thread or, for dabs taller than 18 rows, one row
// per task on the "drawbitmap2" workers; and the blur pass over a drawn dab.
#include <cstdint>
#include <functional>

#include "paint/base/task_mgr.h"
#include "paint/bitmap/be_bitmap.h"

namespace paint {

class BrushBitmap;

// Dabs up to this many rows high are drawn on the calling thread.
constexpr int kSerialDabRows = 18;

// One row of one dab, handed to a worker. The row function writes only the cells, coverage
// row and colour-buffer row of its own row.
class c_draw_bitmap2 : public c_task {
public:
    c_draw_bitmap2(int32_t row, const std::function<void(int32_t)>& draw_row) : row(row), draw_row(draw_row) {}
    // Draws the row; a task run twice or after it was destroyed throws "error".
    void run() override;

    int32_t row;

private:
    const std::function<void(int32_t)>& draw_row;
};

// Draws rows first_row to last_row - 1 of a dab of the given side with draw_row: one task per
// row on the manager (the "drawbitmap2" one) when there is one and side exceeds kSerialDabRows,
// else in order on the calling thread. Returns after every row is drawn; the first exception a
// row threw is rethrown.
void draw_dab_rows(c_task_mgr* manager, int32_t first_row, int32_t last_row, int32_t side,
                   const std::function<void(int32_t)>& draw_row);

// The blur pass of a dab whose coverage square (side cells of coverage, its top-left at picture
// cell (left, top)) was just drawn: b is the brush's n18 (0 to 256 of 1024; 0 does nothing).
// Every covered cell inside the picture (width x height) is mixed with its four neighbours that
// lie inside, in place, left to right and top to bottom.
void blur_dab(be_bitmap& sheet, const BrushBitmap& coverage, int32_t left, int32_t top, int32_t side, int32_t b,
              int32_t width, int32_t height);

}  // namespace paint
