#pragma once
// The tone-curve filters of a layer with a live preview. The filter keeps a copy of every layer
// tile that had content when it was made and remembers per tile whether the layer holds the
// result of the current curves; the idle step filters the remaining tiles from those copies,
// whole tile rows at a time within a budget, so that the picture follows the curves while
// their dialog stays responsive. Commit makes the result one undo step; restore puts the
// copies back. `c_filter_hsv` maps hue, saturation and value instead of the channels.
//
// The filter area holds the tone-curve filters of a layer with their live preview (Filter,
// c_filter_hsv: saved copies, tiles filtered in budgeted idle steps, restore, commit as one stroke
// record) and the free transform's lifted source (c_transform_src: the lift into a bordered bitmap
// with its record, nearest and bilinear resampling into the floating object in 16.16 steps held in
// 64 bits, tile rows on the view's workers, the drop on OK as one step and the put-back on Cancel);
// their row kernels beside plain twins (the HSV rows with an AVX2 copy chosen at run time).
//
// A tone curve with its preview. Filter (or c_filter_hsv) copies every layer tile with content when
// it is made; the curves' dialog writes the tables and calls invalidate, and each idle step filters
// the tiles not yet filtered with the current curves from those copies, whole tile rows from the
// top until 30 of its 40 ms are used, marks them (Pic::invalidate_layer_tile) and re-composites
// what changed (update_changed_tiles). OK filters the rest and moves the copies into one stroke
// record on the undo stack; Cancel, or a dialog that throws, copies them back into the tiles it
// wrote (run_tone_curve_filter, run_hsv_filter, which set the application's filter_preview while
// the dialog runs).
#include <cstdint>
#include <memory>

#include "paint/tiles/tile.h"
#include "paint/tiles/tiles.h"

namespace paint {

class Layer;
class Pic;

struct c_filter_tile_info {
    uint8_t filtered = 0;   // the layer tile holds the result of the current curves
    uint8_t changed = 0;    // the filter has written the layer tile
};

class c_filter_tiles_info : public t_tile_info<c_filter_tile_info> {
public:
    using t_tile_info::t_tile_info;
};

class Filter {
public:
    // Copies every layer tile with data from the picture's tile pools; all curves are the
    // identity. Throws kv_bad_alloc when the copies cannot be had, "error" without a layer.
    explicit Filter(Layer* layer);
    // The layer keeps whatever it holds now.
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Writes the source tile (a saved copy) filtered into the destination (the layer tile).
    // Nothing without data in either; with a selection, nothing for a tile whose selection
    // block is empty.
    virtual void filter_tile(Tile* dst, const Tile* src, int col, int row);

    // The curves changed: every tile is to be filtered again from its copy.
    void invalidate();
    // Filters pending tiles, whole tile rows from the top, re-composited in batches as they
    // gather, until more than budget - 10 milliseconds have passed; then `more` (the application's idle
    // flag) becomes false and the budget 0. The changed tiles are re-composited in any case.
    void idle_step(int& budget, bool& more);
    // Puts the copies back into every tile the filter has written.
    void restore();
    // Filters what remains and pushes one undo record holding the unfiltered content of every
    // tile that had content.
    void commit();

    std::unique_ptr<c_filter_tiles_info> tiles_info;
    std::unique_ptr<Tiles> saved_tiles;
    Pic* picture = nullptr;
    Layer* layer = nullptr;
    uint8_t master[256], red[256], green[256], blue[256], alpha[256];
    uint8_t saturation[256], value[256];
    int32_t hue[360];

protected:
    // The selection weights of tile (col, row) when a selection is active (null without one);
    // `skip` when the tile's selection block is empty.
    const uint8_t* selection_block(int col, int row, int& stride, bool& skip) const;

private:
    // Filters the tile when it is pending and marks it; true when it wrote the layer tile.
    bool filter_pending(int col, int row);
};

class c_filter_hsv : public Filter {
public:
    using Filter::Filter;
    void filter_tile(Tile* dst, const Tile* src, int col, int row) override;
};

}  // namespace paint
