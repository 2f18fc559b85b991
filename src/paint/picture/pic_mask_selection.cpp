// The selection against layer masks and alpha channels, both ways: a mask or channel becomes
// (or joins, or leaves) the selection through set_selection_mask; the selection is written into
// a layer mask as a record of only the tiles that change, or into a channel as a new grid.
#include <algorithm>
#include <cstring>
#include <memory>

#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_selection.h"
#include "paint/picture/selection_blocks.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_select_records.h"

namespace paint {

namespace {

// b := combine(b, s) for every byte of the bitmap the selection also covers.
template <class Combine>
void combine_with_selection(c_bitmap<unsigned char>& b, const c_bitmap_shift<unsigned char>& s, Combine combine)
{
    const int w = std::min(b.width, s.width), h = std::min(b.height, s.height);
    for (int y = 0; y < h; ++y) {
        unsigned char* dst = b.row(y);
        const unsigned char* sel = s.row(y);
        for (int x = 0; x < w; ++x)
            dst[x] = combine(dst[x], sel[x]);
    }
}

uint8_t minus(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>(a > b ? a - b : 0);
}

std::unique_ptr<c_bitmap<unsigned char>> layer_mask_bitmap(const Pic& pic, const LayerMask& mask)
{
    return grid_bitmap(pic, mask.tiles, mask.default_value);
}

void ensure_mask(Layer* layer)
{
    if (!layer->mask)
        layer->mask = new LayerMask(layer);
}

bool same_content(const ScTile& a, const ScTile& b)
{
    return a.has_data() && b.has_data() && a.kind == b.kind && a.size == b.size &&
           std::memcmp(a.data, b.data, a.size) == 0;
}

// The recorded write of a whole layer mask: fill(tile, col, row) fills every tile of a grid of
// new mask tiles; each that differs from the mask's tile takes its place, and the record keeps
// the old one. Equal tiles go back to the pool.
template <class Fill>
void write_layer_mask(Pic& pic, Layer* layer, Fill fill)
{
    ensure_mask(layer);
    auto record = std::make_unique<UndoPaintData>(layer, pic.tile_mgr, pic.cols, pic.rows);
    record->ensure_mask_grids(pic.sc_tile_mgr);
    ScTiles& fresh = *record->mask_tiles;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            fill(fresh.tile(col, row), col, row);
    ScTiles& tiles = *layer->mask->tiles;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            ScTile& now = *tiles.tile(col, row);
            ScTile& next = *fresh.tile(col, row);
            if (!now.has_data() && !next.has_data())
                continue;
            if (same_content(now, next)) {
                fresh.mgr()->free_tile_data(&next);
                continue;
            }
            swap_tile_content(now, next);
            record->mask_marks.set(col, row, 1);
            pic.mark_tile_changed(layer, col, row);
        }
    pic.push_undo(record.release());
}

// The selection (or the selection joined with the channel's old content) as the channel's new
// grid; the old grid goes into the record.
void write_channel(Pic& pic, AlphaChannel* channel, bool keep_old)
{
    if (!channel)
        return;
    auto grid = std::make_unique<ScTiles>(pic.sc_tile_mgr, pic.cols, pic.rows);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            copy_mask_block_to_tile(pic, grid->tile(col, row), col, row, *pic.selection_mask());
    if (keep_old)
        max_sctiles_into(*grid, *channel->tiles);
    auto record = std::make_unique<UndoAlphaSaveSelect>(channel, channel->tiles);
    channel->tiles = grid.release();
    pic.push_undo(record.release());
}

}  // namespace

void Pic::selection_from_layer_mask(Layer* layer)
{
    if (!layer || !layer->mask)
        return;
    set_selection_mask(*layer_mask_bitmap(*this, *layer->mask));
}

void Pic::add_layer_mask_to_selection(Layer* layer)
{
    if (!layer || !layer->mask)
        return;
    auto bitmap = layer_mask_bitmap(*this, *layer->mask);
    if (has_selection)
        paper->selection->max_into(*bitmap);
    set_selection_mask(*bitmap);
}

void Pic::subtract_layer_mask_from_selection(Layer* layer)
{
    if (!layer || !layer->mask)
        return;
    auto bitmap = layer_mask_bitmap(*this, *layer->mask);
    combine_with_selection(*bitmap, *paper->selection, [](uint8_t mask, uint8_t sel) { return minus(sel, mask); });
    set_selection_mask(*bitmap);
}

void Pic::set_layer_mask_from_bitmap(Layer* layer, const c_bitmap<unsigned char>& bitmap)
{
    if (!layer)
        return;
    write_layer_mask(*this, layer, [&](ScTile* tile, int col, int row) {
        copy_bitmap_block_to_tile(*this, tile, col, row, bitmap);
    });
}

void Pic::set_layer_mask_from_selection(Layer* layer)
{
    if (!layer)
        return;
    write_layer_mask(*this, layer, [&](ScTile* tile, int col, int row) {
        copy_mask_block_to_tile(*this, tile, col, row, *paper->selection);
    });
}

void Pic::add_selection_to_layer_mask(Layer* layer)
{
    if (!layer || !has_selection)
        return;
    ensure_mask(layer);
    auto bitmap = layer_mask_bitmap(*this, *layer->mask);
    paper->selection->max_into(*bitmap);
    set_layer_mask_from_bitmap(layer, *bitmap);
}

void Pic::subtract_selection_from_layer_mask(Layer* layer)
{
    if (!layer || !has_selection)
        return;
    ensure_mask(layer);
    auto bitmap = layer_mask_bitmap(*this, *layer->mask);
    combine_with_selection(*bitmap, *paper->selection, minus);
    set_layer_mask_from_bitmap(layer, *bitmap);
}

void Pic::load_selection_from_channel(AlphaChannel* channel)
{
    if (!channel)
        return;
    set_selection_mask(*grid_bitmap(*this, channel->tiles, 0));
}

void Pic::add_channel_to_selection(AlphaChannel* channel)
{
    if (!channel)
        return;
    auto bitmap = grid_bitmap(*this, channel->tiles, 0);
    paper->selection->max_into(*bitmap);
    set_selection_mask(*bitmap);
}

void Pic::save_selection_to_channel(AlphaChannel* channel)
{
    write_channel(*this, channel, false);
}

void Pic::add_selection_to_channel(AlphaChannel* channel)
{
    write_channel(*this, channel, true);
}

}  // namespace paint
