#pragma once
// Per-tile compositing of a picture's layer tree. A folder's composite is cached in its header's
// base grid and a clipping group's in its base layer's clip_tiles grid; both are refreshed for a
// tile only when the tile's revision has moved past what was last composed. The pixel rows of a
// tile are blended on the worker threads, as batches named "blend", when there are any.
#include <cstdint>

#include "paint/task_mgr.h"
#include "paint/tile.h"

namespace paint {

class Layer;
class LayerNode;
class Pic;
class FloatObject;

// One run of a blended pixel row: blend_layer_row over its own pixels.
class c_blend_tile : public c_task {
public:
    c_blend_tile(uint8_t* dst, const uint8_t* src, const uint8_t* coverage, int stride, int count,
                 const Layer* layer)
        : dst(dst), src(src), coverage(coverage), stride(stride), count(count), layer(layer) {}
    void run() override;

    uint8_t* dst;
    const uint8_t* src;
    const uint8_t* coverage;
    int32_t stride;
    int32_t count;
    const Layer* layer;
};

// Blends a row in runs of at most chunk pixels, one task per run, and returns once the whole
// row is done. Each task lives in a frame of this call that is still active while the batch runs.
void queue_blend_row(c_task_mgr* mgr, uint8_t* dst, const uint8_t* src, const uint8_t* coverage, int stride,
                     int count, const Layer* layer, int chunk);

// Test and benchmark seam: compositing blends through this manager instead of the process-wide
// "blend" manager; null blends on the calling thread. reset_blend_task_mgr restores the default.
void set_blend_task_mgr(c_task_mgr* mgr);
void reset_blend_task_mgr();

// The picture's floating objects (of its two slots) whose target is the layer; returns how many.
int floating_objects_on(const Pic* pic, const Layer* layer, FloatObject* out[2]);

// Composites the children of a node, bottom first, onto dst (a tile already holding the
// backdrop), after bringing their caches up to date.
void compose_node_children(LayerNode* node, Pic* pic, Tile* dst, int col, int row);
// Brings the caches under one node up to date for one tile.
void update_layer_node(LayerNode* node, Pic* pic, int col, int row);
// The tile that stands for the node in its parent's composite.
Tile* layer_node_tile(const LayerNode* node, int col, int row);
// Whether the node shows anything on the tile: a floating object on its layer, its own pixels
// (a node without children) or the content of a child.
bool layer_node_has_content(const LayerNode* node, const Pic* pic, int col, int row);
// Refreshes the cached composite of a layer with the layers clipped to it for one tile.
void compose_clip_group(LayerNode* node, Pic* pic, int col, int row);

}  // namespace paint
