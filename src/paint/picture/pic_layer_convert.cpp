// Converting a layer between full colour and the one-colour modes.
#include "paint/picture/pic_layer_convert.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "paint/base/kv_bad_alloc.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_layer_records.h"

namespace paint {

namespace {

// One counter per 24-bit colour, so a packed colour is itself the index into the table.
constexpr uint32_t kColourCount = 1u << 24;

// The counters come from calloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(uint32_t* p) const { std::free(p); }
};

// Mode in the lowest byte, then the three colour bytes upwards: colour 10, 20, 30 gives 0x1e140a00
// plus the mode. convert_layer_record unpacks the same layout.
uint32_t packed_colour_word(const Layer& layer)
{
    return layer.color_mode | uint32_t(layer.color[0]) << 8 | uint32_t(layer.color[1]) << 16 |
           uint32_t(layer.color[2]) << 24;
}

// A grid like the layer's base whose every tile carries the mode and colour of the word.
std::unique_ptr<Tiles> converted_grid(const Tiles& old_grid, uint32_t value)
{
    auto grid = std::make_unique<Tiles>(old_grid.mgr(), old_grid.cols(), old_grid.rows());
    for (int64_t i = 0; i < grid->tile_count(); ++i) {
        Tile* tile = grid->tile_at(i);
        tile->kind = uint8_t(value);
        tile->r = uint8_t(value >> 8);
        tile->g = uint8_t(value >> 16);
        tile->b = uint8_t(value >> 24);
    }
    // Kind and colour must be set on the tiles before this call, because the copy packs pixels
    // according to them.
    convert_layer_tiles(*grid, old_grid);
    return grid;
}

}  // namespace

std::array<uint8_t, 3> most_frequent_colour(const Layer& layer)
{
    // Zeroed lazily by the system: a picture of few colours touches few pages.
    std::unique_ptr<uint32_t, FreeDeleter> counts(static_cast<uint32_t*>(std::calloc(kColourCount, sizeof(uint32_t))));
    if (!counts)
        throw kv_bad_alloc();
    uint32_t* count = counts.get();
    uint32_t best = 0, best_count = 0;
    const Tiles& grid = *layer.image->base;
    for (int64_t t = 0; t < grid.tile_count(); ++t) {
        const Tile* tile = grid.tile_at(t);
        if (!tile->has_data())
            continue;
        const c_tile_rgba_read view(tile);
        const uint8_t* p = view.pixels();
        for (int i = 0; i < Tile::kPixels; ++i, p += 4) {
            // Fully transparent pixels carry no visible colour; a faint one counts as much as an
            // opaque one.
            if (p[3] == 0)
                continue;
            const uint32_t colour = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            if (++count[colour] > best_count) {
                best_count = count[colour];
                best = colour;
            }
        }
    }
    // Unpacks from the low end, so the order is the reverse of the pixel's bytes: bytes 10, 20, 30
    // were packed as 0x0a141e and come back as {30, 20, 10}.
    return {uint8_t(best), uint8_t(best >> 8), uint8_t(best >> 16)};
}

void convert_layer_tiles(Tiles& new_grid, const Tiles& old_grid)
{
    const int cols = std::min(new_grid.cols(), old_grid.cols());
    const int rows = std::min(new_grid.rows(), old_grid.rows());
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const Tile* from = old_grid.tile(col, row);
            // The new tile then stays without a buffer too and has only its kind and colour.
            if (!from->has_data())
                continue;
            Tile* to = new_grid.tile(col, row);
            new_grid.mgr()->alloc_tile_buffer(to);
            copy_tile_rgba(to, from);
        }
}

void PicLayerOps::convert_layer(Layer* layer, int mode, Tiles* grid)
{
    // Takes ownership at once, so a grid passed to a call that is turned down below is deleted.
    std::unique_ptr<Tiles> owned(grid);
    if (pic->index_of(layer) < 0 || layer->vector_flags[0] || layer->vector_flags[1] || layer->is_folder() ||
        layer->color_mode == mode || (mode != COLOR_MODE_FULL && mode != COLOR_MODE_8BIT))
        return;
    // The float has to land first, so that its pixels are in the grid that gets converted.
    pic->commit_float();
    pic->push_undo(convert_layer_record(layer, uint32_t(mode), owned.release()));
}

// With a grid given, value must already hold mode and colour as packed_colour_word lays them out.
// Without one only its low byte counts, and the colour is worked out from the layer's pixels.
UndoData* PicLayerOps::convert_layer_record(Layer* layer, uint32_t value, Tiles* grid)
{
    std::unique_ptr<Tiles> replacement(grid);
    // Built before the layer changes, since it packs the mode and colour that undo needs.
    auto record = std::make_unique<UndoConvertLayer>(layer, packed_colour_word(*layer));
    pic->invalidate_layer(layer);
    if (!replacement) {
        const uint8_t mode = uint8_t(value);
        // Clears the colour bytes, so a mode that picks no colour below leaves the layer with 0,
        // 0, 0.
        value = mode;
        if (mode == COLOR_MODE_1BIT || mode == COLOR_MODE_8BIT) {
            const std::array<uint8_t, 3> rgb = most_frequent_colour(*layer);
            value |= uint32_t(rgb[0]) << 8 | uint32_t(rgb[1]) << 16 | uint32_t(rgb[2]) << 24;
        }
        replacement = converted_grid(*layer->image->base, value);
    }
    // The replacement is complete by now, so an allocation failure above leaves the layer's grid,
    // mode and colour as they were. The old grid moves into the record uncopied, keeping the
    // pixels as they were before conversion.
    record->grid = layer->image->base;
    layer->image->base = replacement.release();
    layer->color_mode = uint8_t(value);
    layer->color[0] = uint8_t(value >> 8);
    layer->color[1] = uint8_t(value >> 16);
    layer->color[2] = uint8_t(value >> 24);
    // The grids' revisions are unrelated: show the new one's tiles afresh.
    pic->invalidate_layer(layer);
    property_changed(layer, LAYER_PROP_NAME);
    return record.release();
}

}  // namespace paint
