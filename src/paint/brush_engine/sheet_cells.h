#pragma once
// Reads of working-sheet cells that the brush types make beside the rectangles their stroke
// prepared: probes ahead of particles, under kept points, around and under a dab. A block no
// rectangle of the stroke prepared still holds what an earlier operation left in it (another
// layer, an undone stroke), so a read through the picture first brings the cell's block in.
#include <cstdint>

#include "paint/bitmap/be_bitmap.h"

namespace paint {

class Pic;

class sheet_cells {
public:
    // A sheet without a picture behind it, read as it stands.
    sheet_cells(const be_bitmap& sheet) : sheet(sheet) {}  // NOLINT(google-explicit-constructor)
    // The picture's working sheet: every read brings its block in first
    // (Pic::load_sheet_for_reading).
    sheet_cells(const be_bitmap& sheet, Pic& pic) : sheet(sheet), pic(&pic) {}

    bool inside(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < int64_t{sheet.width} && y < sheet.height;
    }
    // The cell at (x, y), which lies inside.
    const be_cell& at(int64_t x, int64_t y) const;
    // Brings the rectangle's blocks in ahead of reads made straight from the sheet.
    void bring_in(int x, int y, int w, int h) const;

private:
    const be_bitmap& sheet;
    Pic* pic = nullptr;
    // The block read last: once in, a block stays in while the reader lives (one probe or dab).
    mutable int64_t last_col = -1, last_row = -1;
};

}  // namespace paint
