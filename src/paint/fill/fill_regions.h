#pragma once
// The bucket fill's and the magic wand's regions: a click becomes an 8-bit mask of the region
// around the seed (colour tolerance against the composite or the current layer, a size square,
// contiguous or global, the selection or an alpha channel as boundary, closing of small gaps in
// the line art, edge anti-aliasing and expansion), or goes straight into the selection.
//
// The fill area: bezier geometry, the path fill rasteriser (path_fill.h), mask growing and
// shrinking over 64-pixel blocks and the selection merges, edge anti-aliasing, the scanline seed
// fill with its busy-cursor scope, and these regions. The drivers (bucket_fill_at, magic_wand_at,
// fill_view_path, stroke_view_path, c_fill_path_data) take the canvas view they act for and reach
// its picture through seams/canvas_view_services.h. Their brush-engine operations go through the
// fill_engine seam, which the brush engine fills (c_engine_fill_bridge); without one a stand-in
// brackets the picture's paint operation and paints nothing.
//
// A fill. The bucket (bucket_fill_at) opens a stroke through the fill_engine seam and asks
// seed_fill_mask for the region: a boundary map (or the composite, or the working sheet's copy of
// the layer) is searched span by span into visited, written into the mask only when the search has
// completed, then anti-aliased and expanded over its box; the mask goes to the engine's
// fill_with_mask. The path tools rasterise their sub-paths with c_fill_path_data into a bordered
// picture-sized mask, which goes to the engine, into the selection (selection_add_mask, block by
// block with undo) or into a tile grid.
#include <cstdint>

#include "paint/bitmap/bitmap.h"
#include "paint/fill/seed_fill.h"

namespace paint {

class AlphaChannel;
class CanvasView;
class Layer;
class Pic;

struct seed_fill_options {
    int32_t expand = 0;
    int32_t tolerance = 32;
    bool use_all_layers = true;
    bool antialias = true;
    bool use_size = false;
    int32_t size = 30;
    bool contiguous = true;
    bool close_gaps = false;
    int32_t gap_size = 10;
    int32_t target = 0;   // 1: the boundary comes from the picture's alpha channel
    bool use_select = false;
    // Written by the drivers: the fill bounds, and the result's box grown by the margin.
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// The bucket's and the wand's options from their numbered parameters.
seed_fill_options bucket_fill_options();
seed_fill_options wand_fill_options();

// The boundary-map fill from the map into the target (255 on the region) with the options' size
// limit and contiguity; the box goes to the options. False when the seed lies outside.
bool run_bitmap_seed_fill(c_set_cursor* cursor, const c_bitmap<unsigned char>& source, c_bitmap<unsigned char>& target,
                          int x, int y, seed_fill_options& options);

// Boundary maps of the picture's size: 255 marks a boundary, 0 a fillable pixel.
void boundary_from_composite(c_bitmap<unsigned char>& map, const Pic& pic, const uint8_t seed_rgb[3],
                             const seed_fill_options& options);
void boundary_from_channel(c_bitmap<unsigned char>& map, const Pic& pic, const AlphaChannel& channel,
                           const seed_fill_options& options);
void boundary_from_layer(c_bitmap<unsigned char>& map, const Pic& pic, const Layer& layer, const uint8_t seed[4],
                         const seed_fill_options& options);

// The region's mask: the bitmap holding it (mask or work, both of the picture's size and
// overwritten inside the bounds grown by the margin), or null when there is no region (no
// picture, working sheet or current layer; a seed outside the picture). With close_gaps, or
// while Shift is held, the gap-closing fill.
c_bitmap<unsigned char>* seed_fill_mask(c_set_cursor* cursor, Pic* pic, int x, int y, c_bitmap<unsigned char>& mask,
                                        c_bitmap<unsigned char>& work, seed_fill_options& options);
c_bitmap<unsigned char>* seed_fill_mask_close_gaps(c_set_cursor* cursor, Pic* pic, int x, int y,
                                                   c_bitmap<unsigned char>& mask, c_bitmap<unsigned char>& work,
                                                   seed_fill_options& options);
// The wand's plain region straight into the selection: 255, or 0 while Alt is held.
void magic_wand_select(Pic* pic, int x, int y);

// The commands at a point, each one stroke on the picture: the bucket paints the region's mask
// at the bucket opacity (erasing while Alt is held); the wand selects the region (deselecting
// while Alt is held), through the mask when any of its anti-alias, expand, close-gaps,
// use-selection and target options is set.
// Both act on the picture the canvas view shows; nothing without one.
void bucket_fill_at(CanvasView* view, int x, int y);
void magic_wand_at(CanvasView* view, int x, int y);

}  // namespace paint
