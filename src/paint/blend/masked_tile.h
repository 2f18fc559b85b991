#pragma once
// A layer tile with the layer's mask applied, ready to composite. Layers call this with their
// mask grid and the mask's default value (the value of mask tiles that hold no pixels).
#include <cstdint>

namespace paint {

template <int N, int BPP>
class t_tile;
using Tile = t_tile<64, 4>;
class ScTiles;
class TileMgr;

// The tile to composite for tile (col, row):
// - no mask: the tile itself; no tile (or a tile without pixels): the tile itself;
// - a mask tile with pixels: scratch (a full-colour tile, given a buffer from mgr when it has
//   none) holding the tile's colours and alpha R(alpha * mask);
// - otherwise the tile itself when the mask's default is not 0, else scratch cleared to 0 (the
//   layer is hidden there).
Tile* masked_tile(Tile* tile, const ScTiles* mask, uint8_t mask_default, int col, int row, Tile* scratch,
                  TileMgr& mgr);

}  // namespace paint
