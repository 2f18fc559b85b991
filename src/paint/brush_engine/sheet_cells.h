#pragma once
// Reads of working-sheet cells that the brush types make beside the rectangles their stroke
// prepared: probes ahead of particles, under kept points, around and under a dab. A block no
// rectangle of the stroke prepared still holds what an earlier operation left in it (another
// layer, an undone stroke), so a read through the picture first brings the cell's block in.
#include <cstdint>

#include "paint/bitmap/be_bitmap.h"
#include "paint/picture/paper.h"

namespace paint {

class Pic;

class sheet_cells {
public:
    // A sheet without a picture behind it, read as it stands.
    sheet_cells(const be_bitmap& sheet) : sheet(sheet) {}  // NOLINT(google-explicit-constructor)
    // The picture's working sheet: every read brings its block in first
    // (Pic::load_sheet_block_for_reading).
    sheet_cells(const be_bitmap& sheet, Pic& pic);

    bool inside(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < int64_t{sheet.width} && y < sheet.height;
    }
    // The cell at (x, y), which lies inside.
    const be_cell& at(int64_t x, int64_t y) const {
        if (pic) bring_in_block(static_cast<int>(x / 64), static_cast<int>(y / 64));
        return sheet.row(static_cast<int32_t>(y))[x];
    }
    // Brings the rectangle's blocks in ahead of reads made straight from the sheet.
    void bring_in(int x, int y, int w, int h) const;

private:
    // Most reads fall in a block the stroke opened (a dab's own square), which stays as it
    // stands: that case costs no call.
    void bring_in_block(int col, int row) const {
        if ((col == last_col && row == last_row) || paper->tile_info(col, row).state == SHEET_TILE_MODIFIED) return;
        load_block(col, row);
    }
    void load_block(int col, int row) const;

    const be_bitmap& sheet;
    Pic* pic = nullptr;
    const c_paper* paper = nullptr;
    // The block brought in last: once in, a block stays in while the reader lives (one probe or
    // dab).
    mutable int last_col = -1, last_row = -1;
};

}  // namespace paint
