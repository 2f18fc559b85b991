/*
 * Loads working-sheet blocks through the Pic ahead of reads, one block or a whole rectangle.
 */
#include "paint/brush_engine/sheet_cells.h"

#include "paint/picture/pic.h"

namespace paint {

sheet_cells::sheet_cells(const be_bitmap& sheet, Pic& pic) : sheet(sheet), pic(&pic), paper(pic.paper.get()) {}

void sheet_cells::load_block(int col, int row) const {
    pic->load_sheet_block_for_reading(col, row);
    // Noted after the load, so a load that throws is tried again.
    last_col = col, last_row = row;
}

void sheet_cells::bring_in(int x, int y, int w, int h) const {
    if (pic) pic->load_sheet_for_reading(x, y, w, h);
}

}  // namespace paint
