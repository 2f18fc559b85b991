#pragma once
// 64 x 64 blocks between the working sheet's selection mask (whole tiles wide and high) and
// 8-bit tiles; a one-bit tile is unpacked on reading and packed on writing.
#include "paint/bitmap/bitmap.h"
#include "paint/tiles/tile.h"

namespace paint {

// The mask's block (col, row) into a tile that has a buffer; nothing for one without.
void copy_block_to_tile(const c_bitmap_shift<unsigned char>& mask, int col, int row, ScTile* tile);
// The tile into the mask's block (col, row); a tile without data clears the block.
void copy_block_from_tile(c_bitmap_shift<unsigned char>& mask, int col, int row, const ScTile* tile);

}  // namespace paint
