#pragma once
// Operations on single tiles, all through tile views: copies, fills, compositing a window of
// four neighbouring tiles, and emptiness tests.
#include <cstdint>

#include "paint/tiles/tile.h"
#include "paint/tiles/tile_mgr.h"

namespace paint {

// Copies the source's BGRA pixels (any kind or state) into the destination through a write
// view (revision + 1). A destination without a buffer receives nothing; a source without
// pixels copies nothing.
void copy_tile_rgba(Tile* dst, const Tile* src);
// As copy_tile_rgba, but a source that is null or has no buffer clears the destination.
void copy_tile_rgba_or_clear(Tile* dst, const Tile* src);
// copy_tile_rgba for 8-bit tiles.
void copy_tile8(ScTile* dst, const ScTile* src);
// dst, without a buffer, becomes a copy of src: a buffer of src's kind from the manager, src's
// colour and its pixels (a compressed source is copied raw). Nothing for a source without data.
void duplicate_tile(TileMgr& mgr, const Tile& src, Tile& dst);
void duplicate_tile8(ScTileMgr& mgr, const ScTile& src, ScTile& dst);

// Sets every pixel to blue b, green g, red r, alpha a (a one-bit or alpha tile keeps only the
// alpha part). A tile without a buffer is not filled, but its revision rises.
void fill_tile_rgba(Tile* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void fill_tile8(ScTile* t, uint8_t value);

// Composites a 64 x 64 window of the 128 x 128 block formed by four source tiles (each may be
// null or empty) over dst with the normal rule. With c = ox (ox + 64 when negative) and r = oy
// (likewise), destination pixel (x, y) receives block pixel (x + 64 - c, y + 64 - r). c and r
// must lie in 0..64, else "error" is thrown. Parts without a source leave dst unchanged.
void composite_tiles_at_offset(Tile* dst, const Tile* top_left, const Tile* top_right, const Tile* bottom_left,
                               const Tile* bottom_right, int ox, int oy);

// True when every alpha byte is 0, and for a null tile or one without a buffer.
bool tile_rgba_is_clear(const Tile* t);
// True when all bytes equal value; false for a null tile or one without a buffer.
bool tile8_is_uniform(const ScTile* t, uint8_t value);

// Destroys an owned object through its virtual destructor when the pointer is set.
template <class T>
void delete_if_set(T* object) {
    if (object) delete object;
}

}  // namespace paint
