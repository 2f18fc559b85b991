// The picture's selection: its edits as paint operations of the selection kind, its bounds
// inside the picture, and growing and shrinking it.
#include "paint/picture/pic_selection.h"

#include <algorithm>
#include <cstring>

#include "paint/bitmap/disc_filter.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/selection_blocks.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_select_data.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

// The selection's block (col, row) byte by byte against the layer tile's alpha: every mask
// byte m becomes combine(m, alpha).
template <class Combine>
void combine_block_with_alpha(c_bitmap_shift<unsigned char>& mask, int col, int row, const Tile* tile,
                              Combine combine)
{
    // Pixels are four bytes with alpha at offset 3, so only every fourth byte, starting at src[3],
    // reaches the mask.
    const c_tile_rgba_read pixels(tile);
    for (int i = 0; i < kTileSide; ++i) {
        // Block (2, 1) starts at mask row 64, byte 128: the block's row picks the lines and its
        // column the offset within each line.
        unsigned char* dst = mask.row(row * kTileSide + i) + col * kTileSide;
        const uint8_t* src = pixels.pixels() + i * kTileSide * 4;
        for (int j = 0; j < kTileSide; ++j)
            dst[j] = combine(dst[j], src[j * 4 + 3]);
    }
}

void clear_block(c_bitmap_shift<unsigned char>& mask, int col, int row)
{
    for (int i = 0; i < kTileSide; ++i)
        std::memset(mask.row(row * kTileSide + i) + col * kTileSide, 0, kTileSide);
}

// Writes the bitmap's block into the mask when it differs, saving the block first.
void replace_block(Pic& pic, c_bitmap_shift<unsigned char>& mask, const c_bitmap<unsigned char>& bitmap, int col,
                   int row)
{
    // Finds the first line that differs. A block that matches throughout returns before the save,
    // so an unchanged tile adds nothing to the operation.
    int first = 0;
    while (first < kTileSide && std::memcmp(mask.row(row * kTileSide + first) + col * kTileSide,
                                        bitmap.row(row * kTileSide + first) + col * kTileSide, kTileSide) == 0)
        ++first;
    if (first == kTileSide)
        return;
    // The save must come before the first write, because it has to capture the old bytes. Copying
    // can then start at the first differing line, as those above it are already equal.
    pic.save_selection_tile(col, row);
    for (int i = first; i < kTileSide; ++i)
        std::memcpy(mask.row(row * kTileSide + i) + col * kTileSide, bitmap.row(row * kTileSide + i) + col * kTileSide, kTileSide);
}

// A selection edit over every tile: where the layer has pixels, each byte of the block becomes
// combine(byte, alpha); where it has none, a block with content is cleared when asked. A null
// layer changes nothing.
template <class Combine>
void edit_with_layer_alpha(Pic& pic, Layer* layer, bool clear_where_empty, Combine combine)
{
    // Returning before the bracket means a null layer neither opens an operation nor sets
    // has_selection.
    if (!layer)
        return;
    c_bitmap_shift<unsigned char>& mask = *pic.selection_mask();
    selection_edit(pic, [&] {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                const Tile* tile = layer->base_tile(col, row);
                if (tile_has_data(tile)) {
                    pic.save_selection_tile(col, row);
                    combine_block_with_alpha(mask, col, row, tile, combine);
                } else if (clear_where_empty && mask.is_block_set(col, row)) {
                    // Only blocks with content get here, so blocks that are already empty are not
                    // saved.
                    pic.save_selection_tile(col, row);
                    clear_block(mask, col, row);
                }
            }
    });
}

void filter_selection(Pic& pic, int radius, DiscMorph op)
{
    if (radius < 0)
        throw "error";
    // Without a selection there is nothing to grow or shrink, and no operation is opened.
    if (!pic.has_selection)
        return;
    const c_bitmap_shift<unsigned char>& mask = *pic.selection_mask();
    // The filter reads the live mask while writing, so its output goes to a separate bitmap. The
    // mask changes only in set_selection_mask, which saves and rewrites just the blocks that
    // differ.
    auto result = whole_picture_bitmap(pic);
    // Only the picture takes part; the margin up to whole tiles is cleared, never left as it was
    // allocated.
    result->fill_rect(0, 0, result->width, result->height, 0);
    disc_filter(mask.data, mask.stride, result->data, result->stride, pic.width, pic.height, radius, op);
    pic.set_selection_mask(*result);
}

}  // namespace

std::unique_ptr<c_bitmap<unsigned char>> whole_picture_bitmap(const Pic& pic)
{
    return std::make_unique<c_bitmap<unsigned char>>(pic.cols * kTileSide, pic.rows * kTileSide);
}

std::unique_ptr<c_bitmap<unsigned char>> grid_bitmap(const Pic& pic, const ScTiles* grid, uint8_t fill)
{
    auto bitmap = whole_picture_bitmap(pic);
    sctiles_to_bitmap(&pic, grid, bitmap.get(), fill);
    return bitmap;
}

void Pic::begin_selection_edit()
{
    // The floating object is committed before begin_paint, which keeps that commit outside the
    // selection operation.
    commit_float();
    begin_paint(get_current_canvas_view(), PAINT_SELECTION);
}

void Pic::end_selection_edit()
{
    // Set after every completed edit, even one that leaves the mask all zero, such as subtracting
    // a layer that covers the whole selection.
    has_selection = 1;
    end_paint();
}

void Pic::set_selection_mask(const c_bitmap<unsigned char>& bitmap)
{
    c_bitmap_shift<unsigned char>& mask = *paper->selection;
    // Every block is compared with the bitmap, so a smaller one would be read past its end. The
    // check precedes the bracket, so a refusal leaves no operation open.
    if (bitmap.width < mask.width || bitmap.height < mask.height)
        throw "error";
    selection_edit(*this, [&] {
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
                replace_block(*this, mask, bitmap, col, row);
    });
}

void Pic::select_all()
{
    auto bitmap = whole_picture_bitmap(*this);
    bitmap->fill_rect(0, 0, bitmap->width, bitmap->height, 255);
    set_selection_mask(*bitmap);
}

void Pic::selection_from_layer(Layer* layer, bool add)
{
    // Replacing also has to clear blocks where the layer has no pixels, hence !add. For a mask
    // byte of 200 and alpha 90, adding keeps 200 and replacing gives 90.
    edit_with_layer_alpha(*this, layer, !add, [add](uint8_t m, uint8_t alpha) {
        return add ? std::max(m, alpha) : alpha;
    });
}

void Pic::subtract_layer_from_selection(Layer* layer)
{
    edit_with_layer_alpha(*this, layer, false, [](uint8_t m, uint8_t alpha) {
        // Stops at 0 instead of wrapping: 200 less 50 gives 150, 100 less 180 gives 0.
        return static_cast<uint8_t>(m > alpha ? m - alpha : 0);
    });
}

void Pic::selection_from_clayer(CLayer* layer, bool add)
{
    // An object that is not a Layer casts to null, which makes the edit do nothing.
    selection_from_layer(dynamic_cast<Layer*>(layer), add);
}

void Pic::subtract_clayer_from_selection(CLayer* layer)
{
    subtract_layer_from_selection(dynamic_cast<Layer*>(layer));
}

void Pic::deselect()
{
    commit_float();
    c_bitmap_shift<unsigned char>& mask = *paper->selection;
    // Deselecting builds its own undo record instead of using the edit bracket. The record takes
    // has_selection now, before it is reset below.
    auto record = std::make_unique<UndoSelectData>(sc_tile_mgr, cols, rows, has_selection);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // Empty blocks are skipped, so the record holds, and the version rises for, only tiles
            // whose selection bytes are about to go.
            if (!mask.is_block_set(col, row))
                continue;
            ScTile* tile = record->tiles->tile(col, row);
            sc_tile_mgr->alloc_tile_data(tile);
            copy_block_to_tile(mask, col, row, tile);
            record->marks.set(col, row, 1);
            tile_info(col, row).version += 1;
        }
    // The copies are complete before the mask is cleared, so an exception while copying leaves the
    // mask bytes and has_selection as they were.
    push_undo(record.release());
    for (int y = 0; y < mask.height; ++y)
        std::memset(mask.row(y), 0, size_t(mask.width));
    has_selection = 0;
    flush_sheet();
}

void Pic::invert_selection()
{
    push_undo(invert_selection_record());
}

int Pic::selection_left() const
{
    // The search is limited to the picture's width and height, so selected bytes in the margin up
    // to whole tiles, which select_all also fills, don't count.
    return paper->selection->content_left(width, height);
}

int Pic::selection_top() const
{
    return paper->selection->content_top(width, height);
}

int Pic::selection_right() const
{
    const int last = paper->selection->content_right(width, height);
    // The edge is exclusive: a last selected column of 99 gives 100. An empty selection stays -1,
    // since adding one would turn it into a plausible 0.
    return last < 0 ? -1 : last + 1;
}

int Pic::selection_bottom() const
{
    const int last = paper->selection->content_bottom(width, height);
    return last < 0 ? -1 : last + 1;
}

c_bitmap_shift<unsigned char>* Pic::selection_mask() const
{
    // This is the live mask, not a copy. Code writing through it must save each block first,
    // inside the selection bracket, for the edit to be undoable.
    return paper->selection;
}

void Pic::contract_selection(int radius)
{
    filter_selection(*this, radius, DiscMorph::contract);
}

void Pic::expand_selection(int radius)
{
    filter_selection(*this, radius, DiscMorph::expand);
}

}  // namespace paint
