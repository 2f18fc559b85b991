#pragma once
// A whole layer as one BGRA bitmap of whole tiles, for edits that move pixels across tiles.
#include <cstdint>
#include <memory>

#include "paint/tiles/tile.h"

namespace paint {

class Layer;
class Pic;
class UndoPaintData;

class c_layer_bitmap {
public:
    // Room for the tiles covering width x height pixels, all zero. Throws kv_bad_alloc when the
    // pixels cannot be had.
    c_layer_bitmap(int width, int height);

    // Pixel (x, y) of the bitmap.
    uint8_t* pixel(int x, int y) const { return pixels_.get() + y * stride + int64_t{x} * 4; }
    // The tile's 64 rows into its block; a tile without data gives zeros.
    void load_tile(int col, int row, const Tile* tile);
    // Every block that differs from the layer's base tile there replaces it; the replaced tiles
    // (and tiles that had no data) go into the record returned, each marked changed. Throws
    // kv_bad_alloc, the layer left as it was, when the new buffers cannot be had.
    std::unique_ptr<UndoPaintData> write_back(Pic& pic, Layer* layer) const;

    int32_t width;
    int32_t height;
    int32_t cols;
    int32_t rows;
    int64_t stride;   // bytes: cols x 256

private:
    bool block_equals(int col, int row, const Tile* tile) const;
    void write_block(int col, int row, Tile* tile) const;

    std::unique_ptr<uint8_t[]> pixels_;
};

}  // namespace paint
