#pragma once
// A layer's pixels as the command tests compare them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

// Every pixel of the layer's tiles, tile by tile (BGRA words; 0 for tiles without data).
inline std::vector<uint32_t> layer_pixels(const paint::Pic& pic, const paint::Layer* layer)
{
    std::vector<uint32_t> out;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            const paint::c_tile_rgba_read view(layer->base_tile(col, row));
            for (int p = 0; p < paint::Tile::kPixels; ++p) {
                uint32_t v = 0;
                if (!view.empty())
                    std::memcpy(&v, view.pixels() + 4 * p, 4);
                out.push_back(v);
            }
        }
    return out;
}
