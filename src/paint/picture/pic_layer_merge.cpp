// Merging a layer into the one below it: a normal merge composites both layers with their
// opacities and masks into the lower one; a clipped merge paints the upper layer's colour onto
// the lower layer's own pixels, keeping their alpha, opacity and mask.
#include <cstring>
#include <memory>

#include "paint/blend/blend_func_data.h"
#include "paint/blend/blend_kernels.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/tiles/scratch_tile.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_layer_records.h"

namespace paint {

namespace {

constexpr int kMergePixels = Tile::kPixels;

// A visible raster layer without vector objects. End markers count as folder parts: pixels
// merged into one would never be composited.
bool mergeable(const Layer* layer)
{
    return layer->visible && layer->image->objects.empty() && !layer->is_folder() && !layer->is_end_marker();
}

bool same_color(const Layer* a, const Layer* b)
{
    return a->color_mode == b->color_mode && a->color[0] == b->color[0] && a->color[1] == b->color[1] &&
           a->color[2] == b->color[2];
}

// A scratch tile of the layer's colour mode and colour.
void take_mode(Tile* tile, const Layer* layer)
{
    tile->kind = layer->color_mode;
    tile->r = layer->color[0];
    tile->g = layer->color[1];
    tile->b = layer->color[2];
}

// The scratch tiles of one merge; their buffers go back to the pool with them.
struct MergeScratch {
    explicit MergeScratch(Pic* pic, const Layer* upper)
        : zero(pic->tile_mgr), upper_masked(pic->tile_mgr), lower_masked(pic->tile_mgr)
    {
        for (Tile* tile : {zero.get(), upper_masked.get(), lower_masked.get()}) {
            take_mode(tile, upper);
            pic->tile_mgr->alloc_tile_buffer(tile);
        }
        std::memset(zero.get()->data, 0, zero.get()->size);
    }

    // The layer's tile with its mask applied; the cleared tile where there are no pixels.
    Tile* masked(const Layer* layer, Tile* tile, int col, int row, scratch_tile& scratch)
    {
        Tile* out = layer->masked_tile(tile, col, row, scratch.get());
        return tile_has_data(out) ? out : zero.get();
    }

    scratch_tile zero;
    scratch_tile upper_masked;
    scratch_tile lower_masked;
};

// The upper layer's colour onto the lower layer's own pixels (already in out), weighed by the
// upper layer's alpha and opacity; out keeps its alpha.
void blend_clipped(uint8_t* out, const uint8_t* upper_pixels, const Layer* upper)
{
    if (upper->eff_opacity == 255) {
        blend_layer_row(out, upper_pixels, upper_pixels + 3, 4, kMergePixels, upper->blend_key, upper->custom_blend);
        return;
    }
    alignas(16) uint8_t weights[kMergePixels];
    map_alpha_row_by_layer(upper, weights, upper_pixels + 3, 4, kMergePixels);
    blend_layer_row(out, upper_pixels, weights, 1, kMergePixels, upper->blend_key, upper->custom_blend);
}

// Both layers, each with its opacity, composited into out.
void blend_normal(uint8_t* out, const uint8_t* lower_pixels, const uint8_t* upper_pixels, const Layer* lower,
                  const Layer* upper)
{
    const c_blend_func_data* custom = upper->custom_blend;
    if (custom && custom->tile) {
        alignas(16) uint8_t upper_weights[kMergePixels];
        alignas(16) uint8_t lower_weights[kMergePixels];
        map_alpha_row_by_layer(upper, upper_weights, upper_pixels + 3, 4, kMergePixels);
        map_alpha_row_by_layer(lower, lower_weights, lower_pixels + 3, 4, kMergePixels);
        custom->tile(out, upper_pixels, lower_pixels, upper_weights, lower_weights, 4, 1, 1, 3, kMergePixels,
                     custom->user);
        return;
    }
    blend_tile_by_key(out, lower_pixels, upper_pixels, kMergePixels, lower->opacity_table, upper->opacity_table,
                      upper->blend_key);
}

// Puts the lower layer's saved tiles back after a merge that failed half-way.
void put_back(Pic* pic, UndoMergeDown& record)
{
    for (int row = 0; row < record.marks.rows; ++row)
        for (int col = 0; col < record.marks.cols; ++col)
            if (record.marks.get(col, row)) {
                swap_tile_content(*record.saved->tile(col, row), *record.lower->base_tile(col, row));
                pic->mark_tile_changed(record.lower, col, row);
            }
}

}  // namespace

bool PicLayerOps::can_merge_down(Layer* layer) const
{
    const int index = pic->index_of(layer);
    if (index < 1 || pic->layer_count() < 2)
        return false;
    const Layer* lower = pic->layer_at(index - 1);
    return mergeable(layer) && mergeable(lower) && same_color(layer, lower);
}

void PicLayerOps::merge_down(Layer* layer)
{
    if (!can_merge_down(layer))
        return;
    pic->push_undo(merge_down_record(layer));
}

UndoData* PicLayerOps::merge_down_record(Layer* upper)
{
    const int index = pic->index_of(upper);
    if (pic->layer_count() < 2 || index <= 0)
        return nullptr;
    pic->end_paint_if_painting();
    Layer* lower = pic->layer_at(index - 1);
    auto record = std::make_unique<UndoMergeDown>(pic->current_layer(), lower, lower->opacity, nullptr, index);
    record->saved = new Tiles(pic->tile_mgr, pic->cols, pic->rows);
    record->marks.init(pic->cols, pic->rows);
    const bool clip = upper->clipping && (index - 1 == 0 || !lower->clipping);
    try {
        merge_tiles(*record, upper, clip);
    } catch (...) {
        put_back(pic, *record);
        throw;
    }
    if (!clip) {
        record->mask = lower->mask;
        lower->mask = nullptr;
        record->mask_taken = true;
        set_opacity(lower, 255);
    }
    pic->set_current_layer(lower);
    pic->layers.layers.remove(upper);
    record->upper = upper;
    pic->listeners.notify(&PicListener::layer_removed, upper);
    pic->rebuild_tree();
    pic->flush_sheet();
    pic->invalidate_layer(lower);
    return record.release();
}

void PicLayerOps::merge_tiles(UndoMergeDown& record, Layer* upper, bool clip)
{
    Layer* lower = record.lower;
    MergeScratch scratch(pic, upper);
    for (int row = 0; row < pic->rows; ++row)
        for (int col = 0; col < pic->cols; ++col) {
            Tile* l = lower->base_tile(col, row);
            Tile* u = upper->base_tile(col, row);
            if (!l->has_data() && (clip || !u->has_data()))
                continue;
            scratch_tile merged(pic->tile_mgr);
            Tile* t = merged.get();
            take_mode(t, upper);
            pic->tile_mgr->alloc_tile_buffer(t);
            const c_tile_rgba_read upper_view(scratch.masked(upper, u, col, row, scratch.upper_masked));
            if (clip) {
                copy_tile_rgba(t, l);
                c_tile_rgba_view out(t);
                blend_clipped(out.pixels(), upper_view.pixels(), upper);
            } else {
                const c_tile_rgba_read lower_view(scratch.masked(lower, l, col, row, scratch.lower_masked));
                c_tile_rgba_view out(t);
                blend_normal(out.pixels(), lower_view.pixels(), upper_view.pixels(), lower, upper);
            }
            move_tile_content(*l, *record.saved->tile(col, row));
            move_tile_content(*t, *l);
            record.marks.set(col, row, 1);
            pic->mark_tile_changed(lower, col, row);
        }
}

}  // namespace paint
