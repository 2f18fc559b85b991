/*
 * Copies layer tiles into one contiguous zeroed bitmap and puts edited blocks back as undoable
 * tile changes. A caller loads the tiles, edits pixels freely across tile borders, then calls
 * write_back, which compares each block with the layer's current tile and replaces just those that
 * differ. The undo record goes to the caller; it is not pushed here.
 */
#include "paint/picture/layer_bitmap.h"

#include <cstring>
#include <new>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/tiles/scratch_tile.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_paint_data.h"

namespace paint {

namespace {

constexpr int kRowBytes = kTileSide * 4;

}  // namespace

c_layer_bitmap::c_layer_bitmap(int w, int h)
    : width(w), height(h), cols(int32_t(tiles_across(w))), rows(int32_t(tiles_across(h))),
      stride(int64_t{cols} * kRowBytes)
{
    // For example, 100 x 70 pixels take 2 x 2 tiles: a stride of 512 and 65536 bytes.
    const int64_t bytes = stride * rows * kTileSide;
    if (w <= 0 || h <= 0 || bytes > PTRDIFF_MAX)
        throw kv_bad_alloc();
    pixels_.reset(new (std::nothrow) uint8_t[size_t(bytes)]());
    if (!pixels_)
        throw kv_bad_alloc();
}

void c_layer_bitmap::load_tile(int col, int row, const Tile* tile)
{
    const c_tile_rgba_read view(tile);
    for (int y = 0; y < kTileSide; ++y) {
        uint8_t* dst = pixel(col * kTileSide, row * kTileSide + y);
        if (view.empty())
            std::memset(dst, 0, kRowBytes);
        else
            std::memcpy(dst, view.pixels() + y * kRowBytes, kRowBytes);
    }
}

// A tile without data compares as zeros, so a block left blank over an empty tile counts as
// unchanged.
bool c_layer_bitmap::block_equals(int col, int row, const Tile* tile) const
{
    const c_tile_rgba_read view(tile);
    static const uint8_t zeros[kRowBytes] = {};
    for (int y = 0; y < kTileSide; ++y) {
        const uint8_t* expected = view.empty() ? zeros : view.pixels() + y * kRowBytes;
        if (std::memcmp(pixel(col * kTileSide, row * kTileSide + y), expected, kRowBytes) != 0)
            return false;
    }
    return true;
}

// Has no branch for an empty view: the tile must already own a buffer, which write_back gives it
// first.
void c_layer_bitmap::write_block(int col, int row, Tile* tile) const
{
    c_tile_rgba_view view(tile);
    for (int y = 0; y < kTileSide; ++y)
        std::memcpy(view.pixels() + y * kRowBytes, pixel(col * kTileSide, row * kTileSide + y), kRowBytes);
}

std::unique_ptr<UndoPaintData> c_layer_bitmap::write_back(Pic& pic, Layer* layer) const
{
    auto record = std::make_unique<UndoPaintData>(layer, pic.tile_mgr, pic.cols, pic.rows);
    // Every buffer first, so that a failure leaves the layer as it was.
    struct Changed {
        int col, row;
        std::unique_ptr<scratch_tile> fresh;
    };
    std::vector<Changed> changed;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // Positions where the layer has no tile object are skipped, whatever the bitmap holds
            // there.
            Tile* tile = layer->base_tile(col, row);
            if (!tile || block_equals(col, row, tile))
                continue;
            auto fresh = std::make_unique<scratch_tile>(pic.tile_mgr);
            fresh->get()->kind = tile->kind;
            fresh->get()->r = tile->r;
            fresh->get()->g = tile->g;
            fresh->get()->b = tile->b;
            pic.tile_mgr->alloc_tile_buffer(fresh->get());
            changed.push_back({col, row, std::move(fresh)});
        }
    for (Changed& c : changed) {
        Tile* tile = layer->base_tile(c.col, c.row);
        // The order matters: the old content must reach the record before the new buffer takes its
        // place, and the pixels are written once the tile has that buffer.
        record->save_tile(*tile, c.col, c.row);
        move_tile_content(*c.fresh->get(), *tile);
        write_block(c.col, c.row, tile);
        pic.mark_tile_changed(layer, c.col, c.row);
    }
    return record;
}

}  // namespace paint
