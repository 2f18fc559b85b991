#pragma once
// Pools of tile buffers. Released buffers wait in a last-in, first-out free list per tile kind
// and are handed out again; the C allocator is asked only when a list is empty, and gets the
// memory back only when the manager is destroyed.
#include <cstdint>

#include "paint/base/ptrvector.h"
#include "paint/tiles/tile.h"

namespace paint {

template <int N, int BPP>
class t_tile_mgr {
public:
    using tile_type = t_tile<N, BPP>;

    t_tile_mgr() = default;
    // Frees every pooled buffer; buffers still attached to tiles are not touched.
    virtual ~t_tile_mgr();
    t_tile_mgr(const t_tile_mgr&) = delete;
    t_tile_mgr& operator=(const t_tile_mgr&) = delete;

    // Buffers ever obtained from the C allocator.
    int32_t alloc_count() const { return alloc_count_; }
    // Buffers waiting in the free list of a kind.
    int free_count(int kind) const { return pool(kind).size(); }

    // Buffer size for a tile of the given kind.
    static int buffer_size(int kind);

    // Gives a tile without a buffer one of its kind (contents undefined) and sets its size;
    // throws kv_bad_alloc with the tile unchanged. A tile with a buffer is left alone.
    void attach(tile_type* t);
    // Makes sure at least count buffers of a kind wait in its free list, taking the missing ones
    // from the C allocator together and having their pages mapped at once; throws kv_bad_alloc
    // when memory runs out (the buffers had so far stay pooled).
    void reserve(int kind, int count);
    // Takes a tile's buffer back: pooled when it is a buffer of its kind's size, otherwise
    // (an encoded buffer) freed. The tile is left with state 0, no data and size 0.
    void detach(tile_type* t);

private:
    ptrvector<uint8_t>& pool(int kind);
    const ptrvector<uint8_t>& pool(int kind) const;
    ptrvector<uint8_t>* pool_for_buffer(const tile_type* t);

    ptrvector<uint8_t> full_;
    ptrvector<uint8_t> bits_;
    ptrvector<uint8_t> alpha_;
    int32_t alloc_count_ = 0;
};

class Tiles;
class c_dib24_base;
class c_dib32b_base;
class c_dib8b_base;

// The pool of every RGBA grid.
class TileMgr : public t_tile_mgr<64, 4> {
public:
    void alloc_tile_buffer(Tile* t) { attach(t); }
    void free_tile_buffer(Tile* t) { detach(t); }

    // Bitmap rectangles into a grid: the w x h block at (sx, sy) of the bitmap lands at picture
    // position (x, y), opaque unless a 32-bit bitmap brings its alpha (tile_exchange.cpp).
    void import_dib24(Tiles& grid, int x, int y, int w, int h, const c_dib24_base& bitmap, int sx, int sy);
    void import_dib32(Tiles& grid, int x, int y, int w, int h, const c_dib32b_base& bitmap, int sx, int sy,
                      bool with_alpha);
    void import_dib8(Tiles& grid, int x, int y, int w, int h, const c_dib8b_base& bitmap, int sx, int sy);
};

// The pool of every 8-bit grid (masks, selections, alpha channels).
class ScTileMgr : public t_tile_mgr<64, 1> {
public:
    void alloc_tile_data(ScTile* t) { attach(t); }
    void free_tile_data(ScTile* t) { detach(t); }
};

}  // namespace paint

// The process-wide pools, which the application core will own; until then plain statics.
paint::TileMgr* get_tile_mgr();
paint::ScTileMgr* get_sc_tile_mgr();
