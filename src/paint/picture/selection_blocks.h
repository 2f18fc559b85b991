#pragma once
// 64 x 64 blocks between flat 8-bit bitmaps (the working sheet's selection mask, whole-picture
// bitmaps) and 8-bit tiles; a one-bit tile is unpacked on reading and packed on writing.
#include <cstdint>

#include "paint/bitmap/bitmap.h"
#include "paint/tiles/tile.h"

namespace paint {

class Pic;
class ScTiles;

// The mask's block (col, row) into a tile that has a buffer; nothing for one without.
void copy_block_to_tile(const c_bitmap_shift<unsigned char>& mask, int col, int row, ScTile* tile);
// The tile into the mask's block (col, row); a tile without data clears the block.
void copy_block_from_tile(c_bitmap_shift<unsigned char>& mask, int col, int row, const ScTile* tile);

// The tile's bytes into the bitmap's block (col, row), clipped to the bitmap; a null tile or one
// without data fills the block with `fill`.
void sctiles_tile_to_bitmap(const ScTile* tile, int col, int row, c_bitmap<unsigned char>& bitmap, uint8_t fill);
// sctiles_tile_to_bitmap for every tile of the picture; nothing when an argument is null.
void sctiles_to_bitmap(const Pic* pic, const ScTiles* grid, c_bitmap<unsigned char>* bitmap, uint8_t fill);
// The bitmap's (or the selection mask's) block (col, row) into the tile, which gets a buffer
// from the picture's 8-bit manager when it has none; the tile's revision + 1.
void copy_bitmap_block_to_tile(const Pic& pic, ScTile* tile, int col, int row, const c_bitmap<unsigned char>& bitmap);
void copy_mask_block_to_tile(const Pic& pic, ScTile* tile, int col, int row, const c_bitmap_shift<unsigned char>& mask);
// Where the source tile has data: a destination tile with data becomes the per-byte maximum of
// both, one without gets a copy of the source tile (a buffer from the destination's manager);
// the destination tile's revision + 1. Both grids have the same size.
void max_sctiles_into(ScTiles& dst, const ScTiles& src);

}  // namespace paint
