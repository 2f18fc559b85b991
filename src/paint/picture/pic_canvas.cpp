// The canvas size: growing or cropping the picture on its four sides. Everything the new size
// needs is made first, so that a failure leaves the picture as it was; then the layers, masks,
// alpha channels and the selection move by the left and top amounts, the size-dependent
// buffers are exchanged, and the record keeps exactly what the crop cut away.
#include <algorithm>
#include <memory>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/bitmap.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_select_records.h"

namespace paint {

namespace {

// The size-dependent buffers of one picture size; after the exchange, those of the old size.
struct CanvasBuffers {
    CanvasBuffers(Pic* pic, int w, int h)
        : width(w), height(h), sheet(std::make_unique<c_paper>(pic, w, h)), composite(make_composite_dib(w, h)),
          tiles_info(std::make_unique<PicTilesInfo>(tiles_for(w), tiles_for(h)))
    {
        for (int i = 0; i < 3; ++i)
            caches[i] = std::make_unique<c_dib_cache>(pic, w, h, 2 << i);
    }

    int32_t width, height;
    std::unique_ptr<c_paper> sheet;
    std::unique_ptr<c_dib24> composite;
    std::unique_ptr<c_dib_cache> caches[3];
    std::unique_ptr<PicTilesInfo> tiles_info;
};

// A grid whose empty tiles take the layer's colour mode and colour, with every tile of `from`
// pasted at (dx + col x 64, dy + row x 64).
std::unique_ptr<Tiles> moved_base(const Pic& pic, const Layer& layer, const Tiles& from, int cols, int rows, int dx,
                                  int dy)
{
    auto grid = std::make_unique<Tiles>(pic.tile_mgr, cols, rows);
    for (int64_t i = 0; i < grid->tile_count(); ++i) {
        Tile* tile = grid->tile_at(i);
        tile->kind = layer.color_mode;
        tile->r = layer.color[0];
        tile->g = layer.color[1];
        tile->b = layer.color[2];
    }
    for (int row = 0; row < from.rows(); ++row)
        for (int col = 0; col < from.cols(); ++col)
            grid->paste_tile(from.tile(col, row), dx + col * kTileSide, dy + row * kTileSide);
    return grid;
}

std::unique_ptr<ScTiles> moved_mask(const Pic& pic, const ScTiles& from, int cols, int rows, int dx, int dy,
                                    uint8_t fill)
{
    auto grid = std::make_unique<ScTiles>(pic.sc_tile_mgr, cols, rows);
    for (int row = 0; row < from.rows(); ++row)
        for (int col = 0; col < from.cols(); ++col)
            grid->paste_tile(from.tile(col, row), dx + col * kTileSide, dy + row * kTileSide, fill);
    return grid;
}

// Whether the crop cuts the old tile (col, row) wholly or partly.
bool cut_by_crop(const Pic& pic, const UndoCanvasSize& r, int col, int row)
{
    const int64_t x0 = int64_t{col} * kTileSide, y0 = int64_t{row} * kTileSide;
    return (r.left < 0 && x0 < -int64_t{r.left}) || (r.right < 0 && x0 + kTileSide > int64_t{pic.width} + r.right) ||
           (r.top < 0 && y0 < -int64_t{r.top}) || (r.bottom < 0 && y0 + kTileSide > int64_t{pic.height} + r.bottom);
}

// Copies of the tiles the crop cuts, then the layer's grids for the new size.
void prepare_layer(const Pic& pic, const UndoCanvasSize& record, UndoCanvasSize::c_layer_data& data, int cols,
                   int rows)
{
    const Layer& layer = *data.layer;
    const Tiles& base = *layer.image->base;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            if (!cut_by_crop(pic, record, col, row))
                continue;
            if (base.tile(col, row)->has_data()) {
                if (!data.cut)
                    data.cut = new Tiles(pic.tile_mgr, pic.cols, pic.rows);
                duplicate_tile(*pic.tile_mgr, *base.tile(col, row), *data.cut->tile(col, row));
            }
            if (layer.mask && layer.mask->tiles->tile(col, row)->has_data()) {
                if (!data.cut_mask)
                    data.cut_mask = new ScTiles(pic.sc_tile_mgr, pic.cols, pic.rows);
                duplicate_tile8(*pic.sc_tile_mgr, *layer.mask->tiles->tile(col, row), *data.cut_mask->tile(col, row));
            }
        }
    data.new_base = moved_base(pic, layer, base, cols, rows, record.left, record.top).release();
    if (layer.mask)
        data.new_mask =
            moved_mask(pic, *layer.mask->tiles, cols, rows, record.left, record.top, layer.mask->default_value)
                .release();
    data.new_info = new LayerTilesInfo(cols, rows);
}

// Grids of the old size with the current tiles pasted back. Made again on a retry after a
// failure.
void prepare_layer_undo(const Pic& pic, const UndoCanvasSize& record, UndoCanvasSize::c_layer_data& data, int cols,
                        int rows)
{
    const Layer& layer = *data.layer;
    delete data.new_base;
    delete data.new_mask;
    delete data.new_info;
    data.new_base = nullptr;
    data.new_mask = nullptr;
    data.new_info = nullptr;
    data.new_base = moved_base(pic, layer, *layer.image->base, cols, rows, -record.left, -record.top).release();
    if (layer.mask)
        data.new_mask = moved_mask(pic, *layer.mask->tiles, cols, rows, -record.left, -record.top,
                                   layer.mask->default_value)
                            .release();
    data.new_info = new LayerTilesInfo(cols, rows);
}

// The tiles the crop cut, exactly as they were, in place of their pasted-back remains.
template <class Grid>
void swap_in_cut(Grid* cut, Grid* grid)
{
    for (int64_t i = 0; cut && grid && i < cut->tile_count(); ++i)
        if (cut->tile_at(i)->has_data())
            swap_tile_content(*cut->tile_at(i), *grid->tile_at(i));
}

// The layer takes the grids made for the new size; its caches of the old size go.
void apply_layer(UndoCanvasSize::c_layer_data& data, std::unique_ptr<Tiles> composite)
{
    Layer& layer = *data.layer;
    delete layer.image->base;
    layer.image->base = data.new_base;
    data.new_base = nullptr;
    delete layer.image->composite;
    layer.image->composite = composite.release();
    delete layer.tiles_info;
    layer.tiles_info = data.new_info;
    data.new_info = nullptr;
    if (layer.mask) {
        delete layer.mask->tiles;
        layer.mask->tiles = data.new_mask;
        data.new_mask = nullptr;
    }
    delete layer.clip_tiles;
    layer.clip_tiles = nullptr;
}

// The selection mask copied into another with its top-left corner at (dx, dy), clipped to both.
void copy_selection_at(const c_bitmap_shift<unsigned char>& from, c_bitmap_shift<unsigned char>& to, int dx, int dy)
{
    const int x0 = std::max(0, dx), x1 = std::min(to.width, from.width + dx);
    const int y0 = std::max(0, dy), y1 = std::min(to.height, from.height + dy);
    for (int y = y0; y < y1; ++y)
        std::copy(from.row(y - dy) + (x0 - dx), from.row(y - dy) + (x1 - dx), to.row(y) + x0);
}

// What the picture needs for a new size beside the record's layer grids, all made before
// anything changes.
struct CanvasChange {
    CanvasChange(Pic* pic, int w, int h, int layers) : buffers(pic, w, h)
    {
        for (int i = 0; i < layers; ++i)
            composites.push_back(std::make_unique<Tiles>(pic->tile_mgr, tiles_for(w), tiles_for(h)));
    }

    CanvasBuffers buffers;
    std::vector<std::unique_ptr<Tiles>> composites;   // each layer's object composite
    std::vector<std::unique_ptr<ScTiles>> channels;   // each alpha channel's grid
};

// The picture takes the new size and buffers (the change keeps the old ones) and every layer of
// the record its new grids.
void adopt_size(Pic& pic, CanvasChange& change, UndoCanvasSize& record)
{
    CanvasBuffers& buffers = change.buffers;
    std::swap(pic.width, buffers.width);
    std::swap(pic.height, buffers.height);
    pic.cols = tiles_for(pic.width);
    pic.rows = tiles_for(pic.height);
    std::swap(pic.paper, buffers.sheet);
    std::swap(pic.composite, buffers.composite);
    for (int i = 0; i < 3; ++i)
        std::swap(pic.reduced_caches[i], buffers.caches[i]);
    std::swap(pic.tiles_info, buffers.tiles_info);
    // The transform object's mask goes with the old sheet.
    pic.transform_object.reset();
    for (int i = 0; i < record.layers.size(); ++i)
        apply_layer(*record.layers[i], std::move(change.composites[size_t(i)]));
}

// The tree built again for the new size and every tile to be composited again.
void after_resize(Pic& pic)
{
    pic.drop_tree();
    pic.rebuild_tree();
    pic.layers.resize_composites(pic.width, pic.height);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            pic.mark_tile_changed(nullptr, col, row);
}

}  // namespace

bool Pic::resize_canvas(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int64_t l = left, t = top, r = right, b = bottom;
    if (l == 0 && t == 0 && r == 0 && b == 0)
        return false;
    for (int64_t amount : {l, t, r, b})
        if (amount < -kMaxPictureSide || amount > kMaxPictureSide)
            return false;
    if (-l >= width || -r >= width || -(l + r) >= width || -t >= height || -b >= height || -(t + b) >= height)
        return false;
    if (width + l + r > kMaxPictureSide || height + t + b > kMaxPictureSide)
        return false;
    try {
        push_undo(canvas_size_record(left, top, right, bottom));
    } catch (const kv_bad_alloc&) {
        return false;
    }
    return true;
}

UndoData* Pic::canvas_size_record(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    end_paint_if_painting();
    auto record = std::make_unique<UndoCanvasSize>(left, top, right, bottom);
    const int new_width = width + left + right, new_height = height + top + bottom;
    const int new_cols = tiles_for(new_width), new_rows = tiles_for(new_height);
    for (int i = 0; i < layer_count(); ++i) {
        record->layers.push_back(new UndoCanvasSize::c_layer_data(layer_at(i)));
        prepare_layer(*this, *record, *record->layers[i], new_cols, new_rows);
    }
    CanvasChange change(this, new_width, new_height, record->layers.size());
    for (int i = 0; i < alpha_channels.size(); ++i)
        change.channels.push_back(moved_mask(*this, *alpha_channels[i]->tiles, new_cols, new_rows, left, top, 0));
    listeners.notify(&PicListener::resizing, this, new_width, new_height);

    copy_selection_at(*paper->selection, *change.buffers.sheet->selection, left, top);
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        std::swap(record->selection, paper->selection);
    adopt_size(*this, change, *record);
    for (int i = 0; i < alpha_channels.size(); ++i) {
        record->alpha_grids.push_back(alpha_channels[i]->tiles);
        alpha_channels[i]->tiles = change.channels[size_t(i)].release();
    }
    listeners.notify(&PicListener::resized, this);
    after_resize(*this);
    return record.release();
}

UndoData* Pic::undo_canvas_size_record(UndoCanvasSize& record)
{
    auto redo = std::make_unique<RedoCanvasSize>(record.left, record.top, record.right, record.bottom);
    const int old_width = width - record.left - record.right, old_height = height - record.top - record.bottom;
    const int old_cols = tiles_for(old_width), old_rows = tiles_for(old_height);
    for (int i = 0; i < record.layers.size(); ++i)
        prepare_layer_undo(*this, record, *record.layers[i], old_cols, old_rows);
    CanvasChange change(this, old_width, old_height, record.layers.size());
    for (int i = 0; i < record.layers.size(); ++i) {
        swap_in_cut(record.layers[i]->cut, record.layers[i]->new_base);
        swap_in_cut(record.layers[i]->cut_mask, record.layers[i]->new_mask);
    }
    listeners.notify(&PicListener::resizing, this, old_width, old_height);

    if (record.selection)
        std::swap(record.selection, change.buffers.sheet->selection);
    else
        copy_selection_at(*paper->selection, *change.buffers.sheet->selection, -record.left, -record.top);
    adopt_size(*this, change, record);
    const int channels = std::min(alpha_channels.size(), record.alpha_grids.size());
    for (int i = 0; i < channels; ++i) {
        delete alpha_channels[i]->tiles;
        alpha_channels[i]->tiles = record.alpha_grids[i];
    }
    for (int i = channels; i < record.alpha_grids.size(); ++i)
        delete record.alpha_grids[i];
    record.alpha_grids.resize(0);
    listeners.notify(&PicListener::resized, this);
    after_resize(*this);
    return redo.release();
}

}  // namespace paint
