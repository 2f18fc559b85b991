/*
 * Answers pixel and tile queries on an image whose origin may lie anywhere, even left of or above
 * the picture, and composes it into picture tiles. Queries subtract the origin to reach the
 * object's own grid; composing splits the origin into whole tiles and a remainder.
 */
#include "paint/layer/image_object.h"

#include <cstring>

#include "paint/blend/tile_ops.h"
#include "paint/layer/layer_host.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

// Floor division and its non-negative remainder, for origins left of or above the picture.
int floor_div64(int v) { return v >= 0 ? v / 64 : -((63 - v) / 64); }
// For v = -1 the quotient is -1 and the remainder 63; plain division would give 0 and -1.
int floor_mod64(int v) { return v - 64 * floor_div64(v); }

}  // namespace

ImageObject::ImageObject(Pic* owner) : pic(owner)
{
    const PicGrid grid = pic_grid(owner);
    tiles = new Tiles(pic_tile_mgr(owner), grid.cols, grid.rows);
}

ImageObject::~ImageObject()
{
    delete tiles;
}

// The subtraction is done in 64 bits so that distant origins cannot overflow. Negatives are
// refused before dividing, since -5 / 64 is 0 and would hit the first tile.
bool ImageObject::has_data_at(int px, int py) const
{
    const int64_t u = static_cast<int64_t>(px) - x;
    const int64_t v = static_cast<int64_t>(py) - y;
    if (u < 0 || v < 0 || u / 64 >= tiles->cols() || v / 64 >= tiles->rows())
        return false;
    return tile_has_data(tiles->tile(static_cast<int>(u / 64), static_cast<int>(v / 64)));
}

// Four corners are enough: a 64-pixel square overlaps at most 2 x 2 object tiles, and each of
// those holds a corner.
bool ImageObject::covers_tile(int col, int row) const
{
    const int left = 64 * col, top = 64 * row;
    return has_data_at(left, top) || has_data_at(left + 63, top) || has_data_at(left, top + 63) ||
           has_data_at(left + 63, top + 63);
}

void ImageObject::pixel_at(uint8_t out[4], int px, int py) const
{
    std::memset(out, 0, 4);
    if (!has_data_at(px, py))
        return;
    const int u = px - x, v = py - y;
    const c_tile_rgba_read in(tiles->tile(u / 64, v / 64));
    if (in.length() < static_cast<uint32_t>(Tile::kFullBytes))
        return;
    const uint8_t* p = in.pixels() + 4 * ((v % 64) * 64 + u % 64);
    // Bytes 0 and 2 change places: stored BGRA leaves as RGBA.
    out[0] = p[2];
    out[1] = p[1];
    out[2] = p[0];
    out[3] = p[3];
}

void FloatObject::clear_tiles()
{
    // Built before the delete because it takes its manager and size from the old grid.
    Tiles* fresh = new Tiles(tiles->mgr(), tiles->cols(), tiles->rows());
    delete tiles;
    tiles = fresh;
}

c_vec_object::~c_vec_object()
{
    delete record;
}

Tile* compose_image_object(TileMgr* mgr, Tile* dst, Tile* src, int col, int row, const ImageObject* object)
{
    // With x = 64 q + c (c in 0..63), the picture tile's top-left quarter comes from object
    // tile col - q - 1, its top-right quarter from col - q; rows likewise.
    const int c = floor_mod64(object->x), r = floor_mod64(object->y);
    // Example: x = 70 gives q = 1 and c = 6, so for col 2 left is 0. The tile's first 6 columns
    // come from object tile 0, the rest from tile 1.
    const int left = col - floor_div64(object->x) - 1;
    const int top = row - floor_div64(object->y) - 1;
    const Tiles* grid = object->tiles;
    const Tile* parts[4] = {grid->tile(left, top), grid->tile(left + 1, top), grid->tile(left, top + 1),
                            grid->tile(left + 1, top + 1)};
    bool any = false;
    for (const Tile* part : parts)
        any = any || tile_has_data(part);
    // Nothing to add: dst stays untouched, so callers must use the returned tile.
    if (!any)
        return src;
    if (dst != src || !dst->has_data()) {
        // Read before the allocation, which would hide that an in-place tile had no pixels and
        // needs clearing.
        const bool had_buffer = dst->has_data();
        mgr->alloc_tile_buffer(dst);
        if (dst != src)
            copy_tile_rgba_or_clear(dst, src);
        else if (!had_buffer)
            fill_tile_rgba(dst, 0, 0, 0, 0);
    }
    composite_tiles_at_offset(dst, parts[0], parts[1], parts[2], parts[3], c, r);
    return dst;
}

}  // namespace paint
