/*
 * Gives readers and writers plain pixel arrays whatever form a tile is stored in. Raw pixels are
 * used in place; other forms are unpacked into a separate buffer or, for a full-colour tile opened
 * for writing, expanded in the tile itself. Closing a write view with commit packs bits and alpha
 * tiles back, and the destructors of the write views call it too.
 */
#include "paint/tiles/tile_views.h"

namespace paint {

namespace {

bool is_raw_state(uint8_t state) { return state == TILE_RAW || state == TILE_INCOMPRESSIBLE; }

// Unpacks a one-bit or alpha tile with its colour; false when there is nothing to unpack.
bool unpack_to_rgba(const Tile* t, uint8_t* out) {
    if (t->kind == TILE_BITS && t->holds(Tile::kBitsBytes)) {
        t->unpack_bits_to_rgba(out);
        return true;
    }
    if (t->kind == TILE_ALPHA && t->holds(Tile::kAlphaBytes)) {
        t->unpack_alpha_to_rgba(out);
        return true;
    }
    return false;
}

}  // namespace

const uint8_t* read_tile_rgba(const Tile* t, uint8_t* buffer) {
    if (!tile_has_data(t)) return nullptr;
    if (t->kind == TILE_FULL && is_raw_state(t->state)) return t->data;
    if (t->kind == TILE_FULL && (t->state == TILE_RLE || t->state == TILE_COLOR_ALPHA)) {
        t->decode_rgba(buffer);
        return buffer;
    }
    return unpack_to_rgba(t, buffer) ? buffer : nullptr;
}

c_tile_rgba_read::c_tile_rgba_read(const Tile* t) : tile_(t) {
    pixels_ = read_tile_rgba(t, buffer_);
    if (pixels_) length_ = pixels_ == buffer_ ? Tile::kFullBytes : t->size;
}

void c_tile_rgba_view::open(Tile* t) {
    // Comes first because buffer_ is reused: the previous tile must be packed before new pixels
    // overwrite it. It also leaves the view closed if the expansion below throws.
    commit();
    if (!t) return;
    before_tile_change(*t);
    if (t->kind == TILE_FULL) {
        expand_tile_rgba(t);
        if (t->data && is_raw_state(t->state)) {
            pixels_ = t->data;
            length_ = t->size;
        }
    } else if (unpack_to_rgba(t, buffer_)) {
        pixels_ = buffer_;
        length_ = Tile::kFullBytes;
    }
    tile_ = t;
}

Tile* c_tile_rgba_view::commit() {
    Tile* t = tile_;
    if (!t) return nullptr;
    // pixels_ equals buffer_ only if unpacking succeeded, so a tile that could not be unpacked is
    // not overwritten with unset bytes.
    if (pixels_ == buffer_ && t->kind == TILE_BITS) t->pack_bits_from_rgba(buffer_);
    if (pixels_ == buffer_ && t->kind == TILE_ALPHA) t->pack_alpha_from_rgba(buffer_);
    ++t->revision;
    // Cleared so that the destructor's commit after an explicit one does nothing.
    tile_ = nullptr;
    pixels_ = nullptr;
    length_ = 0;
    return t;
}

c_tile8_read::c_tile8_read(const ScTile* t) : tile_(t) {
    if (!tile_has_data(t)) return;
    if (t->kind != TILE_BITS) {
        // One byte per pixel (an alpha-kind buffer has the same layout): seen in place.
        pixels_ = t->data;
        length_ = t->size;
    } else if (t->holds(ScTile::kBitsBytes)) {
        t->unpack_bits_to_u8(buffer_);
        pixels_ = buffer_;
        length_ = ScTile::kFullBytes;
    }
}

ScTile* c_tile8_view::commit() {
    ScTile* t = writable_;
    if (!t) return nullptr;
    // Other kinds were written in place, so only an unpacked one-bit tile needs packing.
    if (pixels_ == buffer_ && t->kind == TILE_BITS) t->pack_bits_from_u8(buffer_);
    ++t->revision;
    writable_ = nullptr;
    pixels_ = nullptr;
    length_ = 0;
    return t;
}

}  // namespace paint
