#include "paint/picture/pic_flip.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "paint/bitmap/bitmap.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_records.h"

namespace paint {

namespace {

constexpr int kSide = Tile::kSide;
// What a tile without data reads as: white, transparent.
constexpr uint32_t kEmptyPixel = 0x00ffffff;

using Strip = c_bitmap<uint32_t>;

// The tile's 64 x 64 pixels into the strip with their top-left corner at (x, y).
void load_tile(Strip& strip, const Tile* tile, int x, int y)
{
    c_tile_rgba_read view(tile);
    for (int row = 0; row < kSide; ++row) {
        uint32_t* dst = strip.row(y + row) + x;
        if (view.empty())
            std::fill(dst, dst + kSide, kEmptyPixel);
        else
            std::memcpy(dst, view.pixels() + row * kSide * 4, kSide * 4);
    }
}

bool block_is_transparent(const Strip& strip, int x, int y)
{
    for (int row = 0; row < kSide; ++row) {
        const uint32_t* src = strip.row(y + row) + x;
        for (int i = 0; i < kSide; ++i)
            if (src[i] >> 24)
                return false;
    }
    return true;
}

// The strip's block at (x, y) back into the layer tile: written when some pixel shows, the
// buffer given back when none does; either way the tile counts as changed.
void store_tile(Pic& pic, Layer* layer, const Strip& strip, int col, int row, int x, int y)
{
    Tile* tile = layer->base_tile(col, row);
    if (block_is_transparent(strip, x, y)) {
        if (tile->has_data())
            pic.tile_mgr->free_tile_buffer(tile);
    } else {
        pic.tile_mgr->alloc_tile_buffer(tile);
        c_tile_rgba_view view(tile);
        for (int r = 0; r < kSide; ++r)
            std::memcpy(view.pixels() + r * kSide * 4, strip.row(y + r) + x, kSide * 4);
    }
    pic.mark_tile_changed(layer, col, row);
}

void flip_rows(Pic& pic, Layer* layer)
{
    Strip strip(pic.cols * kSide, kSide);
    const Tiles& grid = *layer->image->base;
    for (int row = 0; row < pic.rows; ++row) {
        for (int col = 0; col < pic.cols; ++col)
            load_tile(strip, grid.tile(col, row), col * kSide, 0);
        for (int y = 0; y < kSide; ++y)
            std::reverse(strip.row(y), strip.row(y) + pic.width);
        for (int col = 0; col < pic.cols; ++col)
            store_tile(pic, layer, strip, col, row, col * kSide, 0);
    }
}

void flip_columns(Pic& pic, Layer* layer)
{
    Strip strip(kSide, pic.rows * kSide);
    const Tiles& grid = *layer->image->base;
    for (int col = 0; col < pic.cols; ++col) {
        for (int row = 0; row < pic.rows; ++row)
            load_tile(strip, grid.tile(col, row), 0, row * kSide);
        for (int top = 0, bottom = pic.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(strip.row(top), strip.row(top) + kSide, strip.row(bottom));
        for (int row = 0; row < pic.rows; ++row)
            store_tile(pic, layer, strip, col, row, 0, row * kSide);
    }
}

template <class Record>
UndoData* flip_record(Pic& pic, Layer* layer, void (*flip)(Pic&, Layer*))
{
    auto record = std::make_unique<Record>(layer);
    pic.invalidate_layer(layer);
    flip(pic, layer);
    pic.invalidate_layer(layer);
    return record.release();
}

void flip_and_push(Pic& pic, Layer* layer, UndoData* (*flip)(Pic&, Layer*))
{
    if (pic.paint_kind != 0 || pic.index_of(layer) < 0)
        return;
    pic.push_undo(flip(pic, layer));
    pic.flush_sheet();
}

}  // namespace

UndoData* flip_layer_horizontal_record(Pic& pic, Layer* layer)
{
    return flip_record<UndoHReverseLayer>(pic, layer, flip_rows);
}

UndoData* flip_layer_vertical_record(Pic& pic, Layer* layer)
{
    return flip_record<UndoVReverseLayer>(pic, layer, flip_columns);
}

void flip_layer_horizontal(Pic& pic, Layer* layer)
{
    flip_and_push(pic, layer, flip_layer_horizontal_record);
}

void flip_layer_vertical(Pic& pic, Layer* layer)
{
    flip_and_push(pic, layer, flip_layer_vertical_record);
}

}  // namespace paint
