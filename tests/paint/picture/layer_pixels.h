#pragma once
// Layer pixels for tests: writing and reading single pixels, reading a whole layer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

// Opaque colours as the BGRA words put_pixel writes.
inline constexpr uint32_t kRed = 0xffff0000u;    // bytes 00 00 ff ff
inline constexpr uint32_t kBlue = 0xff0000ffu;

// A layer's pixels as (x, y) -> BGRA over every tile column and row, beyond the picture too.
// Transparent pixels read as 0 whatever colour they carry (a flip loads an empty tile as
// transparent white).
inline std::vector<uint32_t> layer_pixels(const paint::Pic& pic, const paint::Layer* layer)
{
    std::vector<uint32_t> out(size_t(pic.cols) * 64 * pic.rows * 64, 0);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            paint::c_tile_rgba_read view(layer->base_tile(col, row));
            for (int y = 0; !view.empty() && y < 64; ++y)
                std::memcpy(&out[(size_t(row) * 64 + y) * pic.cols * 64 + col * 64], view.pixels() + y * 256, 256);
        }
    for (uint32_t& p : out)
        p = p >> 24 ? p : 0;
    return out;
}

// The pixel (x, y) of the layer as stored (BGRA; 0 where its tile has no data).
inline uint32_t layer_pixel(const paint::Layer* layer, int x, int y)
{
    const paint::c_tile_rgba_read view(layer->base_tile(x / 64, y / 64));
    uint32_t v = 0;
    if (!view.empty())
        std::memcpy(&v, view.pixels() + ((y % 64) * 64 + x % 64) * 4, 4);
    return v;
}

// Writes one BGRA pixel into a raw full-colour tile, giving the tile a cleared buffer first.
inline void put_pixel(paint::Pic& pic, paint::Layer* layer, int x, int y, uint32_t bgra)
{
    paint::Tile* tile = layer->base_tile(x / 64, y / 64);
    if (!tile->has_data()) {
        pic.tile_mgr->alloc_tile_buffer(tile);
        std::memset(tile->data, 0, paint::Tile::kFullBytes);
    }
    std::memcpy(tile->data + ((y % 64) * 64 + x % 64) * 4, &bgra, 4);
}

inline uint32_t pixel(const std::vector<uint32_t>& pixels, const paint::Pic& pic, int x, int y)
{
    return pixels[size_t(y) * pic.cols * 64 + x];
}

// A layer's mask byte for byte: its default, then per tile whether it has data and its bytes
// as read; empty without a mask.
inline std::vector<uint8_t> mask_bytes(const paint::Layer* layer)
{
    std::vector<uint8_t> out;
    if (!layer->mask)
        return out;
    out.push_back(layer->mask->default_value);
    const paint::ScTiles& mask = *layer->mask->tiles;
    for (int64_t i = 0; i < mask.tile_count(); ++i) {
        const paint::c_tile8_read view(mask.tile_at(i));
        out.push_back(uint8_t(!view.empty()));
        if (!view.empty())
            out.insert(out.end(), view.pixels(), view.pixels() + paint::ScTile::kFullBytes);
    }
    return out;
}

// Everything a layer holds in its tiles and mask, byte for byte: per tile whether it has data,
// its kind and colour and its pixels as read; then its mask.
inline std::vector<uint8_t> layer_bytes(const paint::Layer* layer)
{
    std::vector<uint8_t> out;
    const paint::Tiles& grid = *layer->image->base;
    for (int64_t i = 0; i < grid.tile_count(); ++i) {
        const paint::Tile* tile = grid.tile_at(i);
        out.insert(out.end(), {uint8_t(tile->has_data()), tile->kind, tile->r, tile->g, tile->b});
        const paint::c_tile_rgba_read view(tile);
        if (!view.empty())
            out.insert(out.end(), view.pixels(), view.pixels() + paint::Tile::kFullBytes);
    }
    const std::vector<uint8_t> mask = mask_bytes(layer);
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}
