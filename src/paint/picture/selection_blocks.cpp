#include "paint/picture/selection_blocks.h"

#include <cstring>

#include "paint/tiles/tile_views.h"

namespace paint {

namespace {

constexpr int kSide = 64;

unsigned char* block_row(const c_bitmap_shift<unsigned char>& mask, int col, int row, int i)
{
    if (col < 0 || row < 0 || int64_t(col + 1) * kSide > mask.width || int64_t(row + 1) * kSide > mask.height)
        throw "error";
    return mask.row(row * kSide + i) + col * kSide;
}

}  // namespace

void copy_block_to_tile(const c_bitmap_shift<unsigned char>& mask, int col, int row, ScTile* tile)
{
    c_tile8_view view(tile);
    if (view.empty())
        return;
    for (int i = 0; i < kSide; ++i)
        std::memcpy(view.pixels() + i * kSide, block_row(mask, col, row, i), kSide);
}

void copy_block_from_tile(c_bitmap_shift<unsigned char>& mask, int col, int row, const ScTile* tile)
{
    const c_tile8_read view(tile);
    for (int i = 0; i < kSide; ++i) {
        unsigned char* dst = block_row(mask, col, row, i);
        if (view.empty())
            std::memset(dst, 0, kSide);
        else
            std::memcpy(dst, view.pixels() + i * kSide, kSide);
    }
}

}  // namespace paint
