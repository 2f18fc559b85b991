#pragma once
// Per-tile compositing of a picture's layer tree. A folder's composite is cached in its header's
// base grid and a clipping group's in its base layer's clip_tiles grid; both are refreshed for a
// tile only when the tile's revision has moved past what was last composed. The pixel rows of a
// tile are blended on the worker threads, as batches named "blend", when there are any.
//
// A tile of the composite. Pic::update_tile, Pic::update_tiles (a list: the tiles of one visible
// tile row of a view update) or recomposite_all builds the LayerNode tree from the flat list when
// it is missing (pic_tree.cpp). For each tile the GUI thread prepares its layer stack (tile_stack:
// folder and clipping-group caches refreshed in the layers' own grids, floating objects and masks
// applied); reading it leaves out transparent layer tiles and stops under an opaque normal one, and
// blending only reads prepared pixels, so both run on the "blend" workers of c_task_mgr: whole
// tiles per task, the tiles of an update in batches of up to 256 and at most 4 MB of held tile
// buffers (queued four tile columns apart, so that the tasks running side by side never share a
// cache line of the composite or the reduced copies), each task writing its own area of the
// bordered 24-bit composite; an update too small to repay waking the workers stays on the GUI
// thread. The workers are woken while a batch is being prepared; once the tiles prepared so far are
// worth sharing the batch begins (c_task_mgr::begin_batch), and the workers blend each tile as soon
// as it is queued while the GUI thread prepares the next. A worker out of tasks looks for more for
// half a millisecond before it waits on the event again, so that the batches of one update find
// them running. A stack blends a piece of pixels of one layer at a time, prefetching the layer
// pixels it reads a few pieces later, through row kernels that weigh each alpha by the layer's
// opacity as they go. Each tile is then written into the composite, its version raised and the 1/2,
// 1/4 and 1/8 copies fed (dib_cache.h, through the row kernels of dib_rows.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/base/fixed_array.h"
#include "paint/base/task_mgr.h"
#include "paint/tiles/tile.h"

namespace paint {

class Layer;
class LayerNode;
class Pic;
class FloatObject;
class c_tile_rgba_read;

// The layer stack of one tile under a node, prepared on the calling thread: the caches under the
// node are brought up to date and every visible child's contribution (the floating objects on its
// layer composed over it, masked by its mask) is made. Reading the stack and blending it only
// read the contributions and write the stack's own buffers and the destination's pixels, so
// they may run on any thread; the stack is read once, then blended a run of pixels or a whole
// tile at a time.
class tile_stack {
public:
    tile_stack(LayerNode* node, Pic* pic, int col, int row);
    ~tile_stack();
    tile_stack(const tile_stack&) = delete;
    tile_stack& operator=(const tile_stack&) = delete;

    // Reads every contribution as BGRA (unpacking what is packed or compressed) from the top
    // down: one that changes nothing (all transparent) is left out, and one that hides
    // everything below (opaque, normal, at full opacity) ends the stack.
    void read();
    // Starts the destination's 4096 BGRA pixels from the backdrop's (the destination itself
    // may be the backdrop): a copy of the backdrop, or, when the bottom contribution hides
    // everything below, its colours over the backdrop's alpha, which is what blending it gives.
    void start(uint8_t* dst, const uint8_t* backdrop) const;
    // Then blends pixels begin .. begin + count - 1 of every contribution that start left,
    // bottom first, onto the destination's pixels (dst points at pixel 0).
    void blend(uint8_t* dst, int begin, int count) const;
    // Layer pixels the stack blends over a whole tile at most: the measure of its work.
    int64_t blended_pixels() const;
    // Bytes of scratch tiles the stack holds for its contributions (layers under floating
    // objects or masks) until it goes.
    int64_t held_bytes() const;

private:
    // The stack blends a piece of pixels of one layer at a time, after asking for the pixels
    // kPrefetchAhead further along the stack (8 KB: far enough to arrive in time, near enough
    // to stay in the first-level cache).
    static constexpr int kPrefetchPiece = 512;
    static constexpr int kPrefetchAhead = 2048;
    // Prefetches n pixels from pixel `at` of the layer at shown_[layer], continuing in the
    // layers above past the end of the range begin .. end - 1; nothing past the top layer.
    void prefetch_ahead(size_t layer, int at, int n, int begin, int end) const;

    class part;
    // A part that reading kept, with its pixels.
    struct shown_part {
        const part* owner;
        const uint8_t* pixels;
    };
    fixed_array<part> parts_;             // every visible child with pixels, bottom first
    std::vector<shown_part> shown_;       // those that reading kept, bottom first
    std::vector<std::unique_ptr<c_tile_rgba_read>> unpacked_;  // what reading unpacked
    size_t first_blended_ = 0;            // the first of shown_ that blend() blends: 1 when start() did shown_[0]
};

// One piece of a blended tile: a run of its pixels through the tile's whole layer stack, so that
// a tile costs one batch however many layers it has.
class c_blend_tile : public c_task {
public:
    c_blend_tile(const tile_stack* stack, uint8_t* dst, int begin, int count)
        : stack(stack), dst(dst), begin(begin), count(count) {}
    void run() override { stack->blend(dst, begin, count); }

    const tile_stack* stack;
    uint8_t* dst;
    int32_t begin;
    int32_t count;
};

// Below this many layer pixels to blend (about 40 layers of one tile), an update stays on the
// calling thread: waking the workers and sharing the work with them costs more than it saves
// (one tile under 20 layers takes some 50 microseconds alone, and took twice that when its rows
// were shared out).
constexpr int64_t kPixelsWorthSplitting = int64_t{40} * Tile::kPixels;

// The manager compositing blends through: the process-wide "blend" manager unless the seam
// below has set another; null blends on the calling thread.
c_task_mgr* blend_task_mgr();

// Test and benchmark seam: compositing blends through this manager instead of the process-wide
// "blend" manager; null blends on the calling thread. reset_blend_task_mgr restores the default.
void set_blend_task_mgr(c_task_mgr* mgr);
void reset_blend_task_mgr();

// The picture's floating objects (of its two slots) whose target is the layer; returns how many.
int floating_objects_on(const Pic* pic, const Layer* layer, FloatObject* out[2]);

// Composites the children of a node, bottom first, over the backdrop's 4096 BGRA pixels into dst,
// after bringing their caches up to date. Without a backdrop dst holds it already.
void compose_node_children(LayerNode* node, Pic* pic, Tile* dst, int col, int row, const uint8_t* backdrop = nullptr);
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
