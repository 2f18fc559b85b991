#pragma once
// Scoped views through which all code reads and writes tile pixels. A view hides the tile's
// kind and compressed state: readers and writers always see a plain 64 x 64 array (BGRA for
// RGBA tiles, one byte per pixel for 8-bit tiles). Raw tiles are seen in place; packed kinds
// and encoded states are unpacked into the view's own buffer. Closing a write view raises the
// tile's revision, even when nothing was written.
#include <cstdint>

#include "paint/tiles/tile.h"

namespace paint {

// The BGRA pixels of a tile for reading, the tile unchanged: a raw tile's own buffer; a packed
// kind or an encoded state unpacked into buffer (Tile::kFullBytes); null for a tile without data,
// a packed one too short for its kind, or a state no tile has.
const uint8_t* read_tile_rgba(const Tile* t, uint8_t* buffer);

// Read-only view of an RGBA tile; never changes the tile (a compressed tile stays compressed).
class c_tile_rgba_read {
public:
    explicit c_tile_rgba_read(const Tile* t);
    c_tile_rgba_read(const c_tile_rgba_read&) = delete;
    c_tile_rgba_read& operator=(const c_tile_rgba_read&) = delete;

    const Tile* tile() const { return tile_; }
    const uint8_t* pixels() const { return pixels_; }
    uint32_t length() const { return length_; }
    bool empty() const { return pixels_ == nullptr; }

private:
    const Tile* tile_;
    const uint8_t* pixels_ = nullptr;
    uint32_t length_ = 0;
    alignas(16) uint8_t buffer_[Tile::kFullBytes];
};

// Read-write view of an RGBA tile. Opening expands a compressed full-colour tile to raw
// pixels; closing packs one-bit and alpha kinds back and raises the revision.
class c_tile_rgba_view {
public:
    c_tile_rgba_view() = default;
    explicit c_tile_rgba_view(Tile* t) { open(t); }
    ~c_tile_rgba_view() { commit(); }
    c_tile_rgba_view(const c_tile_rgba_view&) = delete;
    c_tile_rgba_view& operator=(const c_tile_rgba_view&) = delete;

    // Opens the view on t (closing a view still open first); throws kv_bad_alloc when a
    // compressed tile cannot be expanded, leaving this view closed.
    void open(Tile* t);
    // Closes the view once: packs the pixels back into a kind-1 or kind-2 tile and raises the
    // revision. Returns the tile (null when the view was not open).
    Tile* commit();

    Tile* tile() const { return tile_; }
    uint8_t* pixels() const { return pixels_; }
    uint32_t length() const { return length_; }
    bool empty() const { return pixels_ == nullptr; }

private:
    Tile* tile_ = nullptr;
    uint8_t* pixels_ = nullptr;
    uint32_t length_ = 0;
    alignas(16) uint8_t buffer_[Tile::kFullBytes];
};

// Read access to an 8-bit tile: a one-bit tile is unpacked to 0 and 255.
class c_tile8_read {
public:
    explicit c_tile8_read(const ScTile* t);
    c_tile8_read(const c_tile8_read&) = delete;
    c_tile8_read& operator=(const c_tile8_read&) = delete;

    const ScTile* tile() const { return tile_; }
    const uint8_t* pixels() const { return pixels_; }
    uint32_t length() const { return length_; }
    bool empty() const { return pixels_ == nullptr; }

protected:
    const ScTile* tile_;
    uint8_t* pixels_ = nullptr;
    uint32_t length_ = 0;
    alignas(16) uint8_t buffer_[ScTile::kFullBytes];
};

// Read-write view of an 8-bit tile; closing packs a one-bit tile back (bytes not 0 give set
// bits) and raises the revision.
class c_tile8_view : public c_tile8_read {
public:
    explicit c_tile8_view(ScTile* t) : c_tile8_read(t), writable_(t) {}
    ~c_tile8_view() { commit(); }

    ScTile* commit();
    uint8_t* pixels() const { return pixels_; }

private:
    ScTile* writable_;
};

}  // namespace paint
