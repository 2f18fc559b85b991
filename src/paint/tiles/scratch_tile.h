#pragma once
// A stand-alone RGBA tile for intermediate results whose buffer comes from a tile manager's
// pool and goes back to it when the scratch tile goes out of scope, also on an exception.
#include "paint/tiles/tile.h"
#include "paint/tiles/tile_mgr.h"

namespace paint {

class scratch_tile {
public:
    explicit scratch_tile(TileMgr* mgr) : mgr_(mgr) {}
    ~scratch_tile() { mgr_->free_tile_buffer(&tile_); }
    scratch_tile(const scratch_tile&) = delete;
    scratch_tile& operator=(const scratch_tile&) = delete;

    Tile* get() { return &tile_; }
    // Bytes of buffer the scratch tile holds.
    uint32_t held_bytes() const { return tile_.data ? tile_.size : 0; }

private:
    TileMgr* mgr_;
    Tile tile_;
};

}  // namespace paint
