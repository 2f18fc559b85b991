#include "paint/picture/pic_flip.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "paint/bitmap/bitmap.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_records.h"

namespace paint {

namespace {

// What a colour tile without data reads as: white, transparent.
constexpr uint32_t kEmptyPixel = 0x00ffffff;

// The colour grid or the mask grid of a layer, as the flips see them: a strip element per
// pixel, what a tile without data reads as, and what a block reads as when nothing shows.
struct ColourTiles {
    using Element = uint32_t;
    using TileT = Tile;
    using ReadView = c_tile_rgba_read;
    using WriteView = c_tile_rgba_view;
    static bool shows(Element e, Element) { return e >> 24 != 0; }

    Tile* tile(int col, int row) const { return grid->tile(col, row); }
    void alloc(Tile* t) const { mgr->alloc_tile_buffer(t); }
    void release(Tile* t) const { mgr->free_tile_buffer(t); }

    const Tiles* grid;
    TileMgr* mgr;
    Element empty = kEmptyPixel;
};

struct MaskTiles {
    using Element = uint8_t;
    using TileT = ScTile;
    using ReadView = c_tile8_read;
    using WriteView = c_tile8_view;
    // A mask block equal to the default everywhere reads the same without data.
    static bool shows(Element e, Element empty) { return e != empty; }

    ScTile* tile(int col, int row) const { return grid->tile(col, row); }
    // A byte per pixel: a one-bit tile would turn the mirrored values into 0 and 255.
    void alloc(ScTile* t) const
    {
        if (t->kind != TILE_FULL)
            grid->mgr()->free_tile_data(t);
        t->kind = TILE_FULL;
        grid->mgr()->alloc_tile_data(t);
    }
    void release(ScTile* t) const { grid->mgr()->free_tile_data(t); }

    const ScTiles* grid;
    Element empty;
};

// The tile's 64 x 64 elements into the strip with their top-left corner at (x, y).
template <class Grid>
void load_tile(c_bitmap<typename Grid::Element>& strip, const Grid& grid, int col, int row, int x, int y)
{
    using Element = typename Grid::Element;
    const typename Grid::ReadView view(grid.tile(col, row));
    for (int r = 0; r < kTileSide; ++r) {
        Element* dst = strip.row(y + r) + x;
        if (view.empty())
            std::fill(dst, dst + kTileSide, grid.empty);
        else
            std::memcpy(dst, view.pixels() + r * kTileSide * sizeof(Element), kTileSide * sizeof(Element));
    }
}

template <class Grid>
bool block_shows(const c_bitmap<typename Grid::Element>& strip, const Grid& grid, int x, int y)
{
    for (int r = 0; r < kTileSide; ++r) {
        const typename Grid::Element* src = strip.row(y + r) + x;
        for (int i = 0; i < kTileSide; ++i)
            if (Grid::shows(src[i], grid.empty))
                return true;
    }
    return false;
}

// The strip's block at (x, y) back into the tile: written when something shows, the buffer
// given back when nothing does; either way the tile counts as changed.
template <class Grid>
void store_tile(Pic& pic, Layer* layer, const c_bitmap<typename Grid::Element>& strip, const Grid& grid, int col,
                int row, int x, int y)
{
    using Element = typename Grid::Element;
    auto* tile = grid.tile(col, row);
    if (!block_shows(strip, grid, x, y)) {
        if (tile->has_data())
            grid.release(tile);
    } else {
        grid.alloc(tile);
        typename Grid::WriteView view(tile);
        for (int r = 0; r < kTileSide; ++r)
            std::memcpy(view.pixels() + r * kTileSide * sizeof(Element), strip.row(y + r) + x, kTileSide * sizeof(Element));
    }
    pic.mark_tile_changed(layer, col, row);
}

template <class Grid>
void flip_rows(Pic& pic, Layer* layer, const Grid& grid)
{
    c_bitmap<typename Grid::Element> strip(pic.cols * kTileSide, kTileSide);
    for (int row = 0; row < pic.rows; ++row) {
        for (int col = 0; col < pic.cols; ++col)
            load_tile(strip, grid, col, row, col * kTileSide, 0);
        for (int y = 0; y < kTileSide; ++y)
            std::reverse(strip.row(y), strip.row(y) + pic.width);
        for (int col = 0; col < pic.cols; ++col)
            store_tile(pic, layer, strip, grid, col, row, col * kTileSide, 0);
    }
}

template <class Grid>
void flip_columns(Pic& pic, Layer* layer, const Grid& grid)
{
    c_bitmap<typename Grid::Element> strip(kTileSide, pic.rows * kTileSide);
    for (int col = 0; col < pic.cols; ++col) {
        for (int row = 0; row < pic.rows; ++row)
            load_tile(strip, grid, col, row, 0, row * kTileSide);
        for (int top = 0, bottom = pic.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(strip.row(top), strip.row(top) + kTileSide, strip.row(bottom));
        for (int row = 0; row < pic.rows; ++row)
            store_tile(pic, layer, strip, grid, col, row, 0, row * kTileSide);
    }
}

// The layer's pixels and, so that the two stay in line, its mask.
template <template <class> class Flip>
void flip_layer(Pic& pic, Layer* layer)
{
    Flip<ColourTiles>::run(pic, layer, ColourTiles{layer->image->base, pic.tile_mgr});
    if (layer->mask)
        Flip<MaskTiles>::run(pic, layer, MaskTiles{layer->mask->tiles, layer->mask->default_value});
}

template <class Grid>
struct Horizontal {
    static void run(Pic& pic, Layer* layer, const Grid& grid) { flip_rows(pic, layer, grid); }
};

template <class Grid>
struct Vertical {
    static void run(Pic& pic, Layer* layer, const Grid& grid) { flip_columns(pic, layer, grid); }
};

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
    // A float left out would drop into the flipped layer when undone.
    pic.commit_float();
    pic.push_undo(flip(pic, layer));
    pic.flush_sheet();
}

}  // namespace

UndoData* flip_layer_horizontal_record(Pic& pic, Layer* layer)
{
    return flip_record<UndoHReverseLayer>(pic, layer, flip_layer<Horizontal>);
}

UndoData* flip_layer_vertical_record(Pic& pic, Layer* layer)
{
    return flip_record<UndoVReverseLayer>(pic, layer, flip_layer<Vertical>);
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
