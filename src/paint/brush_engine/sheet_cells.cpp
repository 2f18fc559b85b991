#include "paint/brush_engine/sheet_cells.h"

#include "paint/picture/pic.h"

namespace paint {

const be_cell& sheet_cells::at(int64_t x, int64_t y) const {
    if (x / 64 != last_col || y / 64 != last_row) {
        bring_in(static_cast<int>(x), static_cast<int>(y), 1, 1);
        last_col = x / 64, last_row = y / 64;
    }
    return sheet.row(static_cast<int32_t>(y))[x];
}

void sheet_cells::bring_in(int x, int y, int w, int h) const {
    if (pic) pic->load_sheet_for_reading(x, y, w, h);
}

}  // namespace paint
