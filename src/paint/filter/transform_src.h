#pragma once
// The content of one layer lifted out for the free transform. Lifting copies the layer's pixels
// (with a selection: the selected share of each pixel's alpha) into a bordered bitmap, leaves
// the rest in the layer and keeps the layer's previous tiles in a stroke record; `build` renders
// the content moved, scaled and turned about the picture centre into the picture's floating
// object, tile by tile where the source has content.
//
// A free transform. run_free_transform_form opens TModalForm, whose begin lifts the current layer
// (c_transform_src: the pixels, or their selected share, into a bordered bitmap; the layer's
// previous tiles into a stroke record; a failure puts back what was lifted). While the dialog runs
// the application's idle step serves TModalCtrl::idle_step, which rebuilds the floating object over
// the layer from the bitmap after every drag (build: only result tiles that can show lifted
// content, nearest or bilinear between pixel centres) and renders the view until it is complete. OK
// pushes the record and drops the object into the layer with it (Pic::commit_float_pending, which
// adds every tile the drop replaces), or for a folder transforms each layer inside it into one
// UndoSet; Cancel moves the lifted tiles back and drops the object, pushing nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/tiles/tile.h"

namespace paint {

class FloatObject;
class Layer;
class Pic;
class PicView;
class UndoPaintData;

// The parameters of a transform: the source point shown at the picture centre, the scale and
// the angle in radians.
struct transform_params {
    double offset_x, offset_y, scale, angle;
};

// The source point shown at result point (x, y) of a width x height picture: the point taken
// about the picture centre, divided by the scale, turned by the angle and moved to the offset.
// A scale of 0 maps every point to (0, 0).
void map_transform_point(int width, int height, const transform_params& params, double x, double y, double out[2]);

class c_transform_src {
public:
    // Lifts the layer's content; the view is the dialog's (not owned). Throws "error" when the
    // bitmap cannot be allocated and kv_bad_alloc when a tile buffer cannot: in both cases the
    // layer is left as it was.
    c_transform_src(Layer* layer, PicView* view);
    // Deletes neither the record (handed to the picture on apply) nor anything of the layer.
    virtual ~c_transform_src();
    c_transform_src(const c_transform_src&) = delete;
    c_transform_src& operator=(const c_transform_src&) = delete;

    // Stores the parameters and renders the content into the floating object (a new one on
    // the picture when null), whose tiles it replaces; returns the object.
    FloatObject* build(double offset_x, double offset_y, double scale, double angle, FloatObject* object);
    // Whether result tile (col, row) can show a flagged source tile.
    bool tile_visible(int col, int row) const;
    // The source point shown at result point (x, y) with the stored parameters.
    void map_point(double x, double y, double out[2]) const;
    // Puts the lifted tiles back from the record: the layer is as it was before the lift. The
    // record stays the source's.
    void put_back();
    // Renders the object's tiles of one tile row that have buffers (a task of `build`).
    void render_row(FloatObject& object, int row) const;

    double offset_x = 0, offset_y = 0;
    double scale = 1;
    double angle = 0;
    PicView* view = nullptr;
    int32_t anti_alias = 1;
    Layer* layer = nullptr;
    // First byte 1 where the tile gave a pixel with alpha.
    std::vector<uint8_t> tile_flags;
    // The bordered BGRA bitmap: (cols x 64 + 2) x (rows x 64 + 2) words, layer pixel (x, y) at
    // (x + 1, y + 1); the border and everything beyond the picture stay 0.
    std::unique_ptr<uint32_t[]> bitmap;
    int64_t bitmap_stride = 0;
    int32_t cols = 0, rows = 0;
    UndoPaintData* undo_record = nullptr;
    // Tile rows render on the calling thread even where workers exist (tests and benchmarks
    // compare).
    uint8_t inline_render = 0;

private:
    void lift();
    void lift_tile(int col, int row, bool selected);
    bool flagged(int col, int row) const { return tile_flags[2 * (col + static_cast<int64_t>(row) * cols)] != 0; }
    void render_tile(Tile& tile, int col, int row) const;

    Pic* pic_ = nullptr;
};

}  // namespace paint
