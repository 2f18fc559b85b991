/*
 * Copies 64 x 64 blocks between flat bitmaps and tiles, one row at a time through tile views. The
 * selection mask goes through block_row(), which demands that the whole block lies inside, while
 * plain bitmaps go through block_part(), which clips. max_sctiles_into() works between two tile
 * grids and needs no bitmap.
 */
#include "paint/picture/selection_blocks.h"

#include <algorithm>
#include <cstring>

#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

// Throws unless all 64 columns and rows of the block fit, because callers copy full rows without
// clipping: in a mask 100 wide, column 1 would need 128 and throws.
unsigned char* block_row(const c_bitmap_shift<unsigned char>& mask, int col, int row, int i)
{
    if (col < 0 || row < 0 || int64_t(col + 1) * kTileSide > mask.width || int64_t(row + 1) * kTileSide > mask.height)
        throw "error";
    return mask.row(row * kTileSide + i) + col * kTileSide;
}

// The part of the block (col, row) that lies inside a w x h bitmap: columns [x0, x0 + w) and
// rows [y0, y0 + h) of it, empty when none does.
struct BlockPart {
    int64_t x0, y0;
    int w, h;
};

BlockPart block_part(int col, int row, int width, int height)
{
    const int64_t x0 = int64_t{col} * kTileSide, y0 = int64_t{row} * kTileSide;
    // For a bitmap 100 wide, column 1 starts at 64 and gets w = 36; column 2 starts at 128, and
    // 100 - 128 is clamped to 0.
    const int64_t w = std::clamp<int64_t>(width - x0, 0, kTileSide), h = std::clamp<int64_t>(height - y0, 0, kTileSide);
    // A negative column or row would come out of the clamp as a full 64, so it is set to 0 here.
    return {x0, y0, col < 0 ? 0 : int(w), row < 0 ? 0 : int(h)};
}

}  // namespace

void copy_block_to_tile(const c_bitmap_shift<unsigned char>& mask, int col, int row, ScTile* tile)
{
    c_tile8_view view(tile);
    if (view.empty())
        return;
    for (int i = 0; i < kTileSide; ++i)
        std::memcpy(view.pixels() + i * kTileSide, block_row(mask, col, row, i), kTileSide);
}

void copy_block_from_tile(c_bitmap_shift<unsigned char>& mask, int col, int row, const ScTile* tile)
{
    const c_tile8_read view(tile);
    for (int i = 0; i < kTileSide; ++i) {
        // Called before the tile's data is looked at, so a block outside the mask throws for an
        // empty tile too.
        unsigned char* dst = block_row(mask, col, row, i);
        if (view.empty())
            std::memset(dst, 0, kTileSide);
        else
            std::memcpy(dst, view.pixels() + i * kTileSide, kTileSide);
    }
}

void sctiles_tile_to_bitmap(const ScTile* tile, int col, int row, c_bitmap<unsigned char>& bitmap, uint8_t fill)
{
    const BlockPart part = block_part(col, row, bitmap.width, bitmap.height);
    // Leaves before a row pointer is formed, as x0 and y0 may lie outside the bitmap here.
    if (part.w == 0 || part.h == 0)
        return;
    // A tile without data is read as null, giving the empty view that the fill branch tests for.
    const c_tile8_read view(tile_has_data(tile) ? tile : nullptr);
    for (int i = 0; i < part.h; ++i) {
        unsigned char* dst = bitmap.row(int(part.y0 + i)) + part.x0;
        if (view.empty())
            std::memset(dst, fill, size_t(part.w));
        else
            std::memcpy(dst, view.pixels() + i * kTileSide, size_t(part.w));
    }
}

void sctiles_to_bitmap(const Pic* pic, const ScTiles* grid, c_bitmap<unsigned char>* bitmap, uint8_t fill)
{
    if (!pic || !grid || !bitmap)
        return;
    // The bounds come from the picture's tile counts, so bitmap pixels beyond its last tile keep
    // their values.
    for (int row = 0; row < pic->rows; ++row)
        for (int col = 0; col < pic->cols; ++col)
            sctiles_tile_to_bitmap(grid->tile(col, row), col, row, *bitmap, fill);
}

void copy_bitmap_block_to_tile(const Pic& pic, ScTile* tile, int col, int row, const c_bitmap<unsigned char>& bitmap)
{
    // Read before the allocation, after which the tile has data either way. A tile that already
    // had data is not cleared: where the bitmap covers only 36 columns, columns 36 to 63 keep
    // their old bytes.
    const bool fresh = !tile->has_data();
    pic.sc_tile_mgr->alloc_tile_data(tile);
    c_tile8_view view(tile);
    const BlockPart part = block_part(col, row, bitmap.width, bitmap.height);
    // A fresh buffer holds whatever its last user left: what the bitmap does not cover is 0.
    if (fresh && (part.w < kTileSide || part.h < kTileSide))
        std::memset(view.pixels(), 0, ScTile::kPixels);
    for (int i = 0; i < part.h; ++i)
        std::memcpy(view.pixels() + i * kTileSide, bitmap.row(int(part.y0 + i)) + part.x0, size_t(part.w));
}

void copy_mask_block_to_tile(const Pic& pic, ScTile* tile, int col, int row, const c_bitmap_shift<unsigned char>& mask)
{
    pic.sc_tile_mgr->alloc_tile_data(tile);
    copy_block_to_tile(mask, col, row, tile);
}

void max_sctiles_into(ScTiles& dst, const ScTiles& src)
{
    // The smaller of both sizes keeps the indexes inside either grid.
    const int cols = std::min(dst.cols(), src.cols()), rows = std::min(dst.rows(), src.rows());
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const ScTile* from = src.tile(col, row);
            if (!from->has_data())
                continue;
            ScTile* to = dst.tile(col, row);
            if (!to->has_data()) {
                // The stored bytes are copied as they are below, so the tile has to take the
                // source's kind first for them to be read the same way.
                to->kind = from->kind;
                to->state = from->state;
                dst.mgr()->alloc_tile_data(to);
                std::memcpy(to->data, from->data, std::min(to->size, from->size));
                // The copy above goes around c_tile8_view, so the revision is raised by hand.
                to->revision += 1;
                continue;
            }
            const c_tile8_read in(from);
            // Both tiles have data but may differ in kind, so the maximum is taken over unpacked
            // bytes: 200 and 90 give 200.
            c_tile8_view out(to);
            for (int i = 0; i < ScTile::kPixels; ++i)
                out.pixels()[i] = std::max(out.pixels()[i], in.pixels()[i]);
        }
}

}  // namespace paint
