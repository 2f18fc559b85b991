/*
 * Copies, fills, composites and tests single tiles, reaching their pixels through read and write
 * views. A view shorter than a full tile means there are no usable pixels, and each operation
 * checks that length before touching memory. Duplication first gives the destination its kind and
 * buffer, then uses the same view copy as the plain copies. Compositing splits the destination
 * into up to four rectangles, one per source tile, and blends each row by row.
 */
#include "paint/blend/tile_ops.h"

#include <algorithm>
#include <cstring>

#include "paint/blend/blend_kernels.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

constexpr uint32_t kRgbaBytes = Tile::kFullBytes;
constexpr uint32_t k8Bytes = ScTile::kFullBytes;

template <class WriteView, class ReadView, class T>
void copy_through_views(T* dst, const T* src, uint32_t bytes, bool clear_without_source) {
    // The write view opens before any check, so the destination's revision rises even if nothing
    // is copied.
    WriteView out(dst);
    if (out.length() < bytes) return;
    const ReadView in(src);
    if (in.length() >= bytes) {
        // Source and destination may be the same tile, and memcpy must not be given overlapping
        // ranges.
        if (in.pixels() != out.pixels()) std::memcpy(out.pixels(), in.pixels(), bytes);
    } else if (clear_without_source) {
        std::memset(out.pixels(), 0, bytes);
    }
}

}  // namespace

void copy_tile_rgba(Tile* dst, const Tile* src) {
    copy_through_views<c_tile_rgba_view, c_tile_rgba_read>(dst, src, kRgbaBytes, false);
}

void copy_tile_rgba_or_clear(Tile* dst, const Tile* src) {
    copy_through_views<c_tile_rgba_view, c_tile_rgba_read>(dst, src, kRgbaBytes, true);
}

void copy_tile8(ScTile* dst, const ScTile* src) {
    copy_through_views<c_tile8_view, c_tile8_read>(dst, src, k8Bytes, false);
}

namespace {

template <class TileT>
void take_kind(TileT& dst, const TileT& src) {
    before_tile_change(dst);
    dst.kind = src.kind;
    dst.r = src.r;
    dst.g = src.g;
    dst.b = src.b;
}

}  // namespace

void duplicate_tile(TileMgr& mgr, const Tile& src, Tile& dst) {
    if (!src.has_data()) return;
    // The kind must be set before the allocation, since the buffer is made for the tile's kind.
    take_kind(dst, src);
    mgr.alloc_tile_buffer(&dst);
    copy_tile_rgba(&dst, &src);
}

void duplicate_tile8(ScTileMgr& mgr, const ScTile& src, ScTile& dst) {
    if (!src.has_data()) return;
    take_kind(dst, src);
    mgr.alloc_tile_data(&dst);
    copy_tile8(&dst, &src);
}

void fill_tile_rgba(Tile* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    c_tile_rgba_view view(t);
    if (view.length() < kRgbaBytes) return;
    // One pixel, then the filled part copied onto the rest, doubling each time.
    uint8_t* p = view.pixels();
    const uint8_t pixel[4] = {b, g, r, a};
    std::memcpy(p, pixel, 4);
    // Each copy reads only the bytes already filled and writes straight after them, so the ranges
    // never overlap; min keeps the last copy inside the tile.
    for (uint32_t done = 4; done < kRgbaBytes; done *= 2) std::memcpy(p + done, p, std::min(done, kRgbaBytes - done));
}

void fill_tile8(ScTile* t, uint8_t value) {
    c_tile8_view view(t);
    if (view.length() >= k8Bytes) std::memset(view.pixels(), value, k8Bytes);
}

namespace {

// One quarter of the composite: destination columns x0..x1-1 and rows y0..y1-1 take the
// source's pixels from (x0 + sx, y0 + sy) on.
struct composite_part {
    const Tile* src;
    int x0, x1, y0, y1, sx, sy;
};

void composite_part_over(uint8_t* dst, const Tile* dst_tile, const composite_part& part) {
    if (part.x0 >= part.x1 || part.y0 >= part.y1) return;
    const c_tile_rgba_read in(part.src);
    if (in.length() < kRgbaBytes) return;
    const uint8_t* src = in.pixels();
    // A source that is the destination itself is read from a copy of its pixels.
    alignas(16) uint8_t copy[Tile::kFullBytes];
    // Rows are blended in place, so a shifted read from the same tile would otherwise meet pixels
    // this loop has already changed.
    if (part.src == dst_tile) {
        std::memcpy(copy, src, sizeof copy);
        src = copy;
    }
    const int count = part.x1 - part.x0;
    for (int y = part.y0; y < part.y1; ++y) {
        uint8_t* row = dst + 4 * (y * kTileSide + part.x0);
        blend_normal_row(row, row, src + 4 * ((y + part.sy) * kTileSide + part.x0 + part.sx), count);
    }
}

}  // namespace

void composite_tiles_at_offset(Tile* dst, const Tile* top_left, const Tile* top_right, const Tile* bottom_left,
                               const Tile* bottom_right, int ox, int oy) {
    // Offsets from -64 to 64 are accepted. With ox = -16, c is 48: the left sources fill columns 0
    // to 47 from their columns 16 to 63, and the right sources fill 48 to 63 from their columns 0
    // to 15. With both offsets 0, only bottom_right is used, unshifted.
    const int c = ox < 0 ? ox + kTileSide : ox;
    const int r = oy < 0 ? oy + kTileSide : oy;
    if (c < 0 || c > kTileSide || r < 0 || r > kTileSide) throw "error";
    // Opened after the range check, so a rejected offset leaves dst untouched; one view serves all
    // four parts.
    c_tile_rgba_view view(dst);
    if (view.length() < kRgbaBytes) return;
    const composite_part parts[4] = {
        {top_left, 0, c, 0, r, kTileSide - c, kTileSide - r},
        {top_right, c, kTileSide, 0, r, -c, kTileSide - r},
        {bottom_left, 0, c, r, kTileSide, kTileSide - c, -r},
        {bottom_right, c, kTileSide, r, kTileSide, -c, -r},
    };
    for (const composite_part& part : parts) composite_part_over(view.pixels(), dst, part);
}

bool tile_rgba_is_clear(const Tile* t) {
    const c_tile_rgba_read in(t);
    if (in.length() < kRgbaBytes) return true;
    const uint8_t* p = in.pixels();
    uint8_t any = 0;
    for (int i = 0; i < Tile::kPixels; ++i) any |= p[4 * i + 3];
    return any == 0;
}

bool tile8_is_uniform(const ScTile* t, uint8_t value) {
    const c_tile8_read in(t);
    // Missing pixels count as not uniform even for value 0, unlike tile_rgba_is_clear, which
    // treats them as clear.
    if (in.length() < k8Bytes) return false;
    const uint8_t* p = in.pixels();
    return std::all_of(p, p + k8Bytes, [value](uint8_t v) { return v == value; });
}

}  // namespace paint
