#pragma once
// A 64 x 64 block of sheet cells kept compactly while the sheet's memory under it is given
// back: every byte of every cell, so that the block comes back exactly as it was.
#include <cstdint>
#include <vector>

#include "paint/bitmap/be_bitmap.h"

namespace paint {

// The block at `cells` (row stride in cells) packed; empty when every byte is 0.
std::vector<uint8_t> pack_sheet_block(const be_cell* cells, int32_t stride);
// Writes the packed block back: every byte of every cell (all 0 for an empty record).
void unpack_sheet_block(be_cell* cells, int32_t stride, const std::vector<uint8_t>& packed);

}  // namespace paint
