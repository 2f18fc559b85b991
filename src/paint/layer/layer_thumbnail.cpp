/*
 * Draws layers and masks into small bitmaps, one square cell per tile. make_thumbnail comes first:
 * it fits the bitmap to the picture's grid and, when it had to make a new one, sets the stored
 * cell levels to 0 so that each cell is due. The cell functions then skip a cell whose stored
 * level has reached the caller's, and otherwise draw it and store that level. Layer and mask
 * levels sit side by side in the layer's tiles info, in separate fields, so either thumbnail can
 * be renewed without the other.
 */
#include "paint/layer/layer_thumbnail.h"

#include <algorithm>
#include <memory>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/dib.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_host.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/tiles/tile_views.h"

namespace paint {

namespace {

constexpr int kThumbnailShortSide = 80;
// Must not exceed kTileSide: step would become 0, no pixel would be sampled and the means would
// divide by zero.
constexpr int kMaxThumbnailScale = 32;

// The block of tile pixels behind one cell pixel and the distance between its samples.
struct cell_sampling {
    // Larger blocks are sampled more thinly to bound the work. A step of 12 takes each second
    // pixel, 6 x 6 = 36 of 144; a step of 20 takes each fourth, 5 x 5 = 25 of 400.
    explicit cell_sampling(int scale)
        : step(kTileSide / scale), every(step > 16 ? 4 : step > 8 ? 2 : 1) {}
    // Keep step declared before every: members are initialized in declaration order, and every is
    // computed from step.
    int step;
    int every;
};

// A new thumbnail of cols x rows cells of scale pixels unless `dib` has that size already;
// true when it was replaced. Throws kv_bad_alloc, leaving the old one, when none can be made.
bool refit_thumbnail(c_dib24*& dib, PicGrid grid, int scale)
{
    // Widened before the multiplication, so a product too large for an int is caught by the test
    // below and does not wrap.
    const int64_t width = static_cast<int64_t>(grid.cols) * scale;
    const int64_t height = static_cast<int64_t>(grid.rows) * scale;
    if (dib && dib->width == width && dib->height == height)
        return false;
    auto made = std::make_unique<c_dib24>();
    if (width > INT32_MAX || height > INT32_MAX ||
        !made->create(static_cast<int>(width), static_cast<int>(height)))
        throw kv_bad_alloc();
    delete dib;
    dib = made.release();
    return true;
}

// Every cell of a new thumbnail is to be drawn, whatever the cells drew into the one before.
template <class Level>
void reset_cell_levels(LayerTilesInfo& info, Level level)
{
    // The member pointer picks which level to clear, so one loop serves the layer and the mask and
    // leaves the other's levels alone.
    for (int64_t i = 0; i < info.count(); ++i)
        info.items()[i].*level = 0;
}

bool cell_inside(const LayerTilesInfo& info, int col, int row)
{
    // Must hold before info.item(col, row) is asked for.
    return col >= 0 && row >= 0 && col < info.cols() && row < info.rows();
}

void fill_cell(c_dib24& dib, int scale, int col, int row, uint8_t blue, uint8_t green, uint8_t red)
{
    for (int i = 0; i < scale; ++i) {
        for (int j = 0; j < scale; ++j) {
            unsigned char* out = dib.pixel_ptr(col * scale + j, row * scale + i);
            out[0] = blue;
            out[1] = green;
            out[2] = red;
        }
    }
}

// Each cell pixel: the mean over the sampled pixels of its block of v * a / 256 + (255 - a),
// the BGRA tile composed onto white.
void draw_rgba_cell(c_dib24& dib, int scale, int col, int row, const uint8_t* pixels)
{
    // The step is rounded down, so the samples stay inside the tile; when scale does not divide
    // kTileSide, the last few rows and columns are not sampled.
    const cell_sampling s(scale);
    for (int i = 0; i < scale; ++i) {
        for (int j = 0; j < scale; ++j) {
            uint32_t sum[3] = {0, 0, 0};
            uint32_t count = 0;
            for (int y = i * s.step; y < (i + 1) * s.step; y += s.every) {
                for (int x = j * s.step; x < (j + 1) * s.step; x += s.every) {
                    const uint8_t* p = pixels + (y * kTileSide + x) * 4;
                    const uint32_t a = p[3];
                    // For v = 200 and a = 128 this adds 100 + 127 = 227. Alpha 0 gives 255, plain
                    // white, whatever the colour bytes hold; an opaque 255 gives 254 because of
                    // the division by 256.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] * a / 256 + (255 - a);
                    ++count;
                }
            }
            unsigned char* out = dib.pixel_ptr(col * scale + j, row * scale + i);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(sum[c] / count);
        }
    }
}

// Each cell pixel: the mean over the sampled bytes of its block of an 8-bit tile, as grey.
void draw_grey_cell(c_dib24& dib, int scale, int col, int row, const uint8_t* bytes)
{
    const cell_sampling s(scale);
    for (int i = 0; i < scale; ++i) {
        for (int j = 0; j < scale; ++j) {
            uint32_t sum = 0;
            uint32_t count = 0;
            // The count rises in the loop's step, once per sample, so the mean fits whichever
            // sampling distance was chosen.
            for (int y = i * s.step; y < (i + 1) * s.step; y += s.every)
                for (int x = j * s.step; x < (j + 1) * s.step; x += s.every, ++count)
                    sum += bytes[y * kTileSide + x];
            unsigned char* out = dib.pixel_ptr(col * scale + j, row * scale + i);
            out[0] = out[1] = out[2] = static_cast<unsigned char>(sum / count);
        }
    }
}

}  // namespace

int32_t thumbnail_scale_for(int32_t cols, int32_t rows)
{
    // For 30 x 20 tiles the shorter side is 20, so the scale is 80 / 20 + 1 = 5 and the thumbnail
    // 150 x 100 pixels. A single tile would give 81 and is held at 32. The lower bound of 1 keeps
    // an empty grid from dividing by zero.
    const int32_t shorter = std::max(1, std::min(cols, rows));
    return std::min(kMaxThumbnailScale, kThumbnailShortSide / shorter + 1);
}

c_dib24* layer_thumbnail_dib(const Layer* layer)
{
    return layer ? layer->thumbnail : nullptr;
}

void Layer::make_thumbnail()
{
    const PicGrid grid = pic_grid(pic);
    thumbnail_scale = thumbnail_scale_for(grid.cols, grid.rows);
    // An unchanged size keeps the bitmap and the cell levels, so cells already drawn need no new
    // drawing.
    if (!refit_thumbnail(thumbnail, grid, thumbnail_scale))
        return;
    thumbnail_level = 0;
    reset_cell_levels(*tiles_info, &LayerTileInfo::thumb_level);
}

void LayerMask::make_thumbnail()
{
    const PicGrid grid = pic_grid(layer->pic);
    thumbnail_scale = thumbnail_scale_for(grid.cols, grid.rows);
    if (!refit_thumbnail(thumbnail, grid, thumbnail_scale))
        return;
    thumbnail_level = 0;
    // The mask's cell levels live in the layer's tiles info, so this works through the owning
    // layer.
    reset_cell_levels(*layer->tiles_info, &LayerTileInfo::mask_thumb_level);
}

void Layer::draw_thumbnail_cell(int col, int row, int32_t level)
{
    if (!thumbnail || !cell_inside(*tiles_info, col, row))
        return;
    LayerTileInfo& info = tiles_info->item(col, row);
    // A fresh cell stands at 0, so the caller's level must be at least 1 for it to be drawn.
    if (info.thumb_level >= level)
        return;
    // Going through object_tile puts the image objects into the thumbnail too, and may recompose
    // the tile on the way.
    const c_tile_rgba_read read(object_tile(col, row));
    if (read.length() >= static_cast<uint32_t>(Tile::kFullBytes))
        draw_rgba_cell(*thumbnail, thumbnail_scale, col, row, read.pixels());
    else
        fill_cell(*thumbnail, thumbnail_scale, col, row, 255, 255, 255);
    info.thumb_level = level;
}

void draw_mask_thumbnail_cell(Layer* layer, int col, int row, int32_t level)
{
    if (!layer || !layer->mask || !layer->mask->thumbnail || !cell_inside(*layer->tiles_info, col, row))
        return;
    LayerMask& mask = *layer->mask;
    LayerTileInfo& info = layer->tiles_info->item(col, row);
    if (info.mask_thumb_level >= level)
        return;
    const c_tile8_read read(mask.tiles->tile(col, row));
    // A tile without a full set of bytes is drawn in the mask's default grey, which is white for a
    // new mask.
    if (read.length() >= static_cast<uint32_t>(ScTile::kFullBytes))
        draw_grey_cell(*mask.thumbnail, mask.thumbnail_scale, col, row, read.pixels());
    else
        fill_cell(*mask.thumbnail, mask.thumbnail_scale, col, row, mask.default_value, mask.default_value,
                  mask.default_value);
    info.mask_thumb_level = level;
}

}  // namespace paint
