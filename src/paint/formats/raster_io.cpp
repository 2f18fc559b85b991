/*
 * Moves pixels between tile grids and flat images, one tile at a time, clipping each tile to the
 * area that grid and image share. Opening decodes a file, builds a one-layer picture and copies
 * the image into that layer's tiles. Saving one layer runs the copy the other way, alpha included.
 * The flattened exports skip the tiles: they bring the composite up to date, copy it row by row
 * into a 24-bit image, then save or resample that. Thumbnails and previews only work out a size
 * and hand over to those exports.
 */
#include "paint/formats/raster_io.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "paint/base/file_util.h"
#include "paint/bitmap/dib.h"
#include "paint/codec/cx_image.h"
#include "paint/codec/cximage.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

// Tests only the tile's top-left corner, so a tile cut by the right or bottom edge passes and the
// callers clamp its far sides. With right = 100 and 64-pixel tiles, column 1 starts at 64 and
// passes with 36 columns to copy; column 2 starts at 128 and fails.
bool tile_in_region(int col, int row, int right, int bottom)
{
    return col * kTileSide < right && row * kTileSide < bottom;
}

// The full-size 24-bit copy of the composite, brought up to date first; null when the image
// could not be made.
std::unique_ptr<cx_image> flat_image(Pic& pic)
{
    auto image = std::make_unique<cx_image>(pic.width, pic.height, 24);
    // Checked before the update, so an image that cannot be made costs no compositing.
    if (!image->cx().IsValid())
        return nullptr;
    pic.update_all_tiles(~0u);
    // Picture pixel (0, y) lies at (1, y + 1) in the composite, hence the shifted source. Both
    // sides hold three bytes a pixel, so a row copies whole.
    for (int y = 0; y < pic.height; ++y)
        std::memcpy(image->pixel_ptr(0, y), pic.composite->pixel_ptr(1, y + 1), size_t(pic.width) * 3);
    return image;
}

void save_reduced(const std::string& path, CPicture* picture, int size, int quality)
{
    if (!picture)
        return;
    // Both sides are scaled by size / longer, which keeps the proportions: 400 x 300 with size 100
    // gives 100 x 75. The product is taken in double, so it cannot overflow int, and the result is
    // cut down to a whole number.
    const int longer = std::max(picture->width, picture->height);
    if (size < longer)
        export_scaled_image(path, picture, int(double(picture->width) * size / longer),
                            int(double(picture->height) * size / longer), quality);
    else
        export_flat_image(path, picture);
}

}  // namespace

void copy_image_to_tile(TileMgr& mgr, Tiles& grid, int right, int bottom, const cx_image& image, int col, int row)
{
    Tile* tile = grid.tile(col, row);
    if (!tile || !tile_in_region(col, row, right, bottom))
        return;
    // The loop below writes only the part inside the region, so a new buffer is cleared first;
    // otherwise the rest of an edge tile would hold undefined pixels. A tile that already has a
    // buffer keeps its pixels outside the region.
    if (!tile->has_data()) {
        mgr.alloc_tile_buffer(tile);
        std::memset(tile->data, 0, Tile::kFullBytes);
    }
    c_tile_rgba_view view(tile);
    const int x0 = col * kTileSide, x1 = std::min(right, x0 + kTileSide);
    const int y0 = row * kTileSide, y1 = std::min(bottom, y0 + kTileSide);
    for (int y = y0; y < y1; ++y) {
        // Tile rows are a full kTileSide pixels apart even when fewer columns are copied.
        uint8_t* out = view.pixels() + ((y - y0) * kTileSide) * 4;
        const unsigned char* in = image.pixel_ptr(x0, y);
        const unsigned char* alpha = image.alpha_ptr(x0, y);
        for (int x = 0; x < x1 - x0; ++x, out += 4, in += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = alpha ? alpha[x] : 255;
        }
    }
}

void copy_tile_to_image(cx_image& image, int right, int bottom, const Tiles& grid, int col, int row)
{
    const Tile* tile = grid.tile(col, row);
    if (!tile || !tile_in_region(col, row, right, bottom))
        return;
    const c_tile_rgba_read view(tile);
    const int x0 = col * kTileSide, x1 = std::min(right, x0 + kTileSide);
    const int y0 = row * kTileSide, y1 = std::min(bottom, y0 + kTileSide);
    for (int y = y0; y < y1; ++y) {
        // Tested before the row pointers are taken, so no address past the last image row is used.
        if (y >= image.height)
            throw "error";
        unsigned char* out = image.pixel_ptr(x0, y);
        unsigned char* alpha = image.alpha_ptr(x0, y);
        const uint8_t* in = view.empty() ? nullptr : view.pixels() + (y - y0) * kTileSide * 4;
        for (int x = 0; x < x1 - x0; ++x, out += 3) {
            const uint8_t* p = in ? in + x * 4 : nullptr;
            out[0] = p ? p[0] : 0;
            out[1] = p ? p[1] : 0;
            out[2] = p ? p[2] : 0;
            if (alpha)
                alpha[x] = p ? p[3] : 0;
        }
    }
}

Pic* open_image_file(const std::string& path, std::string* error)
{
    if (!file_exists(path))
        return nullptr;
    cx_image image;
    if (!image.load(path)) {
        if (error)
            *error = image.last_error();
        return nullptr;
    }
    auto pic = std::make_unique<Pic>(get_tile_mgr(), image.width, image.height);
    Layer* layer = pic->layers.insert_new_layer(0);
    layer->name = "layer1";
    Tiles& grid = *layer->image->base;
    // Limited by both grid and image, so the copy reads no pixel outside the image and the part of
    // an edge tile beyond it stays transparent.
    const int right = std::min(grid.cols() * kTileSide, image.width);
    const int bottom = std::min(grid.rows() * kTileSide, image.height);
    for (int row = 0; row < grid.rows(); ++row)
        for (int col = 0; col < grid.cols(); ++col)
            copy_image_to_tile(*pic->tile_mgr, grid, right, bottom, image, col, row);
    // Follows the tile copy, so the layer is invalidated with its final pixels in place. The
    // unique_ptr owns the picture until the release below, so an exception on the way frees it.
    pic->invalidate_layer(layer);
    pic->rebuild_tree();
    pic->replace_current_layer(layer, false);
    return pic.release();
}

bool save_layer_image(const std::string& path, CPicture* picture, Layer* layer)
{
    // The cast gives null for a null picture as well, so one test covers both cases.
    Pic* pic = dynamic_cast<Pic*>(picture);
    if (!pic || !layer)
        return false;
    cx_image image(pic->width, pic->height, 24);
    if (!image.cx().IsValid() || !image.cx().CreateAlpha())
        return false;
    image.alpha_step = 1;
    const Tiles& grid = *layer->image->base;
    const int right = std::min({pic->width, image.width, grid.cols() * kTileSide});
    // Including image.height here keeps copy_tile_to_image from reaching its "error" throw.
    const int bottom = std::min({pic->height, image.height, grid.rows() * kTileSide});
    for (int row = 0; row < grid.rows(); ++row)
        for (int col = 0; col < grid.cols(); ++col)
            copy_tile_to_image(image, right, bottom, grid, col, row);
    return image.save(path, 90);
}

bool export_flat_image(const std::string& path, CPicture* picture)
{
    Pic* pic = dynamic_cast<Pic*>(picture);
    if (!pic)
        return false;
    const std::unique_ptr<cx_image> image = flat_image(*pic);
    return image && image->save(path, 90);
}

bool export_scaled_image(const std::string& path, CPicture* picture, int width, int height, int quality)
{
    Pic* pic = dynamic_cast<Pic*>(picture);
    if (!pic)
        return false;
    if (width == pic->width && height == pic->height)
        return export_flat_image(path, picture);
    const std::unique_ptr<cx_image> image = flat_image(*pic);
    if (!image)
        return false;
    cx_image scaled;
    return image->resample_to(width, height, scaled) && scaled.save(path, quality);
}

void save_thumbnail(const std::string& path, CPicture* picture, int size)
{
    save_reduced(path, picture, size, 90);
}

void save_preview_jpeg(const std::string& path, CPicture* picture, int size, int quality)
{
    save_reduced(path, picture, size, quality);
}

}  // namespace paint
