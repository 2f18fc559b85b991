/*
 * Produces the tile to composite for a masked layer: the layer's own tile where the mask changes
 * nothing, otherwise scratch. The result may therefore be scratch itself, which the next call
 * using it overwrites.
 */
#include "paint/blend/masked_tile.h"

#include "paint/blend/blend_arith.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

#include <cstring>

namespace paint {

namespace {

// Colours from the layer, alpha scaled by the mask.
void apply_mask(uint8_t* out, const uint8_t* pixels, const uint8_t* mask, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t p = load_pixel(pixels + 4 * i);
        // The product is divided by 255 and truncated: alpha 200 under mask 128 gives 25600 / 255
        // = 100.
        const uint32_t alpha = static_cast<uint32_t>(div255(static_cast<int>(p >> 24) * mask[i]));
        store_pixel(out + 4 * i, (p & 0x00ffffffu) | alpha << 24);
    }
}

}  // namespace

Tile* masked_tile(Tile* tile, const ScTiles* mask, uint8_t mask_default, int col, int row, Tile* scratch,
                  TileMgr& mgr) {
    if (!mask || !tile) return tile;
    c_tile_rgba_read layer(tile);
    if (layer.empty()) return tile;
    c_tile8_read mask_view(mask->tile(col, row));
    if (mask_view.empty() && mask_default != 0) return tile;
    // Scratch must have its buffer before the view below takes its pixels.
    mgr.alloc_tile_buffer(scratch);
    c_tile_rgba_view out(scratch);
    if (mask_view.empty())
        std::memset(out.pixels(), 0, Tile::kFullBytes);
    else
        apply_mask(out.pixels(), layer.pixels(), mask_view.pixels(), Tile::kPixels);
    return scratch;
}

}  // namespace paint
