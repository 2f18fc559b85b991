#pragma once
// Painting plain rectangles into layers, masks and alpha channels for the format tests.
#include <cstdint>
#include <cstring>

#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

// Fills the rectangle of the layer with one BGRA value, whatever the kind of its tiles.
inline void fill_layer_rect(paint::Pic& pic, paint::Layer* layer, int x0, int y0, int x1, int y1, uint32_t bgra)
{
    paint::Tiles& grid = *layer->image->base;
    for (int row = y0 / 64; row <= (y1 - 1) / 64; ++row)
        for (int col = x0 / 64; col <= (x1 - 1) / 64; ++col) {
            paint::Tile* tile = grid.tile(col, row);
            if (!tile->has_data()) {
                pic.tile_mgr->alloc_tile_buffer(tile);
                std::memset(tile->data, 0, tile->size);
            }
            paint::c_tile_rgba_view view(tile);
            for (int y = std::max(y0, row * 64); y < std::min(y1, row * 64 + 64); ++y)
                for (int x = std::max(x0, col * 64); x < std::min(x1, col * 64 + 64); ++x)
                    std::memcpy(view.pixels() + ((y - row * 64) * 64 + x - col * 64) * 4, &bgra, 4);
        }
    pic.invalidate_layer(layer);
}

// Fills the rectangle of an 8-bit grid with a value; new tiles start at fill.
inline void fill_sc_rect(paint::Pic& pic, paint::ScTiles& grid, int x0, int y0, int x1, int y1, uint8_t value,
                         uint8_t fill)
{
    for (int row = y0 / 64; row <= (y1 - 1) / 64; ++row)
        for (int col = x0 / 64; col <= (x1 - 1) / 64; ++col) {
            paint::ScTile* tile = grid.tile(col, row);
            if (!tile->has_data()) {
                pic.sc_tile_mgr->alloc_tile_data(tile);
                std::memset(tile->data, fill, paint::ScTile::kFullBytes);
            }
            for (int y = std::max(y0, row * 64); y < std::min(y1, row * 64 + 64); ++y)
                for (int x = std::max(x0, col * 64); x < std::min(x1, col * 64 + 64); ++x)
                    tile->data[(y - row * 64) * 64 + x - col * 64] = value;
        }
}

// The bytes of an 8-bit grid: per tile whether it has data, then its pixels.
inline std::vector<uint8_t> sc_bytes(const paint::ScTiles& grid)
{
    std::vector<uint8_t> out;
    for (int64_t i = 0; i < grid.tile_count(); ++i) {
        const paint::c_tile8_read view(grid.tile_at(i));
        out.push_back(uint8_t(!view.empty()));
        if (!view.empty())
            out.insert(out.end(), view.pixels(), view.pixels() + paint::ScTile::kFullBytes);
    }
    return out;
}
