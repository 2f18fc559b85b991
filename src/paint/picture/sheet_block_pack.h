#pragma once
// A 64 x 64 block of sheet cells kept compactly while the sheet's memory under it is given
// back: every byte of every cell, as its difference from a reference block (what loading the
// block's layer tile gives), so that the block comes back exactly as it was and a block that
// differs little from its layer keeps little, whatever the layer holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap/be_bitmap.h"

namespace paint {

constexpr int kPackSide = 64;
constexpr int kPackCells = kPackSide * kPackSide;

// The block at `cells` (row stride in cells) packed against `reference` (kPackCells cells, row
// by row); empty when the two are equal byte for byte.
std::vector<uint8_t> pack_sheet_block(const be_cell* cells, int32_t stride, const be_cell* reference);
// Writes the packed block back: the reference with the kept difference (the reference itself for
// an empty record).
void unpack_sheet_block(be_cell* cells, int32_t stride, const be_cell* reference, const uint8_t* packed, size_t size);

}  // namespace paint
