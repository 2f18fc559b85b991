/*
 * Builds and frees one picture layer's parts, reads single pixels, imports bitmap blocks and keeps
 * the bookkeeping of changed tiles. Pixel reads prefer the object composite and fall back to the
 * base grid, while imports and colour changes go to the base grid alone. A changed tile is
 * recorded in the layer and then in each layer above it in the compositing tree. After eff_opacity
 * changes, update_opacity_table has to run, because the row mapping reads the table and not the
 * field.
 */
#include "paint/layer/layer.h"

#include <cstring>

#include "paint/bitmap/dib.h"
#include "paint/blend/blend_func_data.h"
#include "paint/blend/blend_kernels.h"
#include "paint/blend/blend_keys.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer_host.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_node.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/layer/pen_points.h"
#include "paint/seams/app_registry.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_time.h"

namespace paint {

const char* const folder_end_marker_name = "</Layer group>";
uint8_t identity_opacity_table[256];

namespace {

// True once the system timer has passed the deadline; wrap-safe.
bool past_deadline(uint32_t deadline)
{
    // The unsigned difference read as signed survives the timer's wrap: with deadline 0xFFFFFFF0
    // and time 0x10 it is 32, so the deadline has passed. At the deadline itself the result is
    // still false.
    return static_cast<int32_t>(timeGetTime() - deadline) > 0;
}

void compress_grid_rows(Tiles* grid, uint32_t deadline, bool& stopped)
{
    for (int row = 0; row < grid->rows() && !stopped; ++row) {
        // The clock is read once per row, so a pass can overrun by the time one row takes. The
        // caller sees stopped too and skips its remaining grids.
        if (past_deadline(deadline)) {
            stopped = true;
            return;
        }
        for (int col = 0; col < grid->cols(); ++col)
            grid->tile(col, row)->compress();
    }
}

// Runs a bitmap import into the base grid of a layer; 0 when the object is no Layer.
template <class Import>
int import_into_base(CLayer* layer, Import import)
{
    // A null layer fails the cast as well and gives 0.
    auto* target = dynamic_cast<Layer*>(layer);
    if (!target)
        return 0;
    Tiles* base = target->image->base;
    import(*base->mgr(), *base);
    return 1;
}

}  // namespace

CLayer::~CLayer()
{
    // Done in the base class, so the handle is also invalidated when Layer's constructor throws
    // after registering it.
    invalidate_layer_handle(this, handle);
}

Layer::c_psd_data::~c_psd_data()
{
    // The named channel pointers are not freed separately; the list alone owns the records.
    delete_all(channels);
}

Layer::Layer(Pic* owner) : blend_key(blend_keys::normal), pic(owner)
{
    register_layer_handle(this, handle);
    // LayerImage reads its grid size through pic, which must already be set.
    image = new LayerImage(this);
    // ~Layer does not run when the constructor throws, so image has to be freed by hand.
    try {
        tiles_info = new LayerTilesInfo(pic_grid(pic).cols, pic_grid(pic).rows);
    } catch (...) {
        delete image;
        throw;
    }
    update_opacity_table();
    // Taken last, so a layer that fails to build uses up no id.
    id = pic_next_layer_id(pic);
}

Layer::~Layer()
{
    delete image;
    delete tiles_info;
    delete mask;
    delete thumbnail;
    delete clip_tiles;
    delete_all(strokes);
    delete_all(extra_data);
}

Tile* Layer::base_tile(int col, int row) const
{
    return image->base->tile(col, row);
}

Tile* Layer::top_tile(int col, int row) const
{
    if (Tile* t = image->composite->tile(col, row))
        return t;
    return image->base->tile(col, row);
}

void Layer::pixel_at(uint8_t out[4], int x, int y) const
{
    if (x < 0 || y < 0 || x >= pic_grid(pic).width || y >= pic_grid(pic).height) {
        std::memset(out, 0, 4);
        return;
    }
    const Tile* t = top_tile(x / 64, y / 64);
    // top_tile returns a composite tile even when it holds no pixels, so the base tile gets its
    // turn here.
    if (!tile_has_data(t))
        t = base_tile(x / 64, y / 64);
    c_tile_rgba_read view(t);
    // Inside the picture a tile without pixels reads as transparent white, whereas a point outside
    // gives four zeros.
    if (view.empty()) {
        out[0] = out[1] = out[2] = 255;
        out[3] = 0;
        return;
    }
    // Four bytes per pixel, blue first: pixel (70, 130) lies in tile (1, 2) at offset 4 * (2 * 64
    // + 6) = 536.
    const uint8_t* p = view.pixels() + 4 * ((y % 64) * 64 + x % 64);
    out[0] = p[2];
    out[1] = p[1];
    out[2] = p[0];
    out[3] = p[3];
}

void Layer::update_opacity_table()
{
    for (int i = 0; i < 256; ++i) {
        // The division rounds down: with eff_opacity 128, entry 100 is 12800 / 255 = 50 and entry
        // 255 is 128.
        opacity_table[i] = static_cast<uint8_t>(i * eff_opacity / 255);
        identity_opacity_table[i] = static_cast<uint8_t>(i);
    }
}

void map_alpha_row_by_layer(const Layer* layer, uint8_t* output, const uint8_t* input, int step, int count)
{
    map_alpha_row(layer->opacity_table, output, input, step, count);
}

void Layer::refresh_listed()
{
    // One closed folder anywhere up the parent chain clears both flags. An end marker loses only
    // listed, so its outside_closed still depends on the folders alone.
    listed = outside_closed = 1;
    for (const Layer* p = parent; p; p = p->parent)
        if (p->is_closed_folder())
            listed = outside_closed = 0;
    if (is_end_marker())
        listed = 0;
}

bool Layer::effective_visible() const
{
    if (!parent)
        return visible != 0;
    return parent->effective_visible() && visible;
}

const Layer::kept_name* Layer::held_name() const
{
    // The file's form is tried before the typed one. A form whose name no longer matches is
    // skipped but not cleared, so it counts again once the name returns.
    for (const kept_name* kept : {&psd.file_name, &psd.typed_name})
        if (kept->held && kept->of == name)
            return kept;
    return nullptr;
}

void Layer::copy_name_from(const Layer& source)
{
    name = source.name;
    psd.file_name = source.psd.file_name;
    psd.typed_name = source.psd.typed_name;
}

void Layer::set_color_mode(uint32_t packed)
{
    color_mode = static_cast<uint8_t>(packed & 0xFF);
    color[0] = static_cast<uint8_t>(packed >> 8);
    color[1] = static_cast<uint8_t>(packed >> 16);
    color[2] = static_cast<uint8_t>(packed >> 24);
    Tiles* base = image->base;
    for (int row = 0; row < base->rows(); ++row)
        for (int col = 0; col < base->cols(); ++col) {
            Tile* t = base->tile(col, row);
            // A tile with pixels keeps its kind, so after a change of mode the grid can hold tiles
            // of different kinds.
            if (!t->has_data())
                t->kind = color_mode;
            t->r = color[0];
            t->g = color[1];
            t->b = color[2];
        }
}

void Layer::mark_tile_changed(int col, int row, bool flag)
{
    if (col < 0 || row < 0 || col >= tiles_info->cols() || row >= tiles_info->rows())
        return;
    for (Layer* layer = this; layer;) {
        LayerTileInfo& entry = layer->tiles_info->item(col, row);
        entry.touched = flag;
        // Clearing the flag leaves the thumbnail levels as they are, yet the revision below still
        // rises.
        if (flag) {
            entry.thumb_level = 0;
            entry.mask_thumb_level = 0;
            layer->thumbnail_level = 0;
            if (layer->mask)
                layer->mask->thumbnail_level = 0;
        }
        // A layer without a tree node gets its own entry updated, but no revision rises and
        // nothing is carried upward.
        LayerNode* node = layer->node;
        if (!node)
            return;
        node->layer->tiles_info->item(col, row).revision += 1;
        layer = node->parent ? node->parent->layer : nullptr;
    }
}

void Layer::compress_tiles(uint32_t deadline)
{
    if (!params::compress_active_layer && pic_current_layer(pic) == this)
        return;
    if (!params::compress_layers)
        return;
    Tiles* base = image->base;
    // Counted before compressing, so the figures describe the base grid as this pass found it;
    // object tiles are not included.
    raw_bytes = stored_bytes = 0;
    for (int row = 0; row < base->rows(); ++row)
        for (int col = 0; col < base->cols(); ++col) {
            const Tile* t = base->tile(col, row);
            if (!t->has_data())
                continue;
            raw_bytes += Tile::kFullBytes;
            stored_bytes += t->size;
        }
    bool stopped = false;
    compress_grid_rows(base, deadline, stopped);
    for (int i = 0; i < image->objects.size() && !stopped; ++i)
        compress_grid_rows(image->objects[i]->tiles, deadline, stopped);
}

int Layer::copy_dib24_rect(CLayer* layer, int x, int y, int w, int h, const c_dib24_base& bitmap,
                           int sx, int sy)
{
    return import_into_base(layer, [&](TileMgr& mgr, Tiles& base) {
        mgr.import_dib24(base, x, y, w, h, bitmap, sx, sy);
    });
}

int Layer::copy_dib32_rect(CLayer* layer, int x, int y, int w, int h, const c_dib32b_base& bitmap,
                           int sx, int sy, bool use_alpha)
{
    return import_into_base(layer, [&](TileMgr& mgr, Tiles& base) {
        mgr.import_dib32(base, x, y, w, h, bitmap, sx, sy, use_alpha);
    });
}

int Layer::copy_dib8_rect(CLayer* layer, int x, int y, int w, int h, const c_dib8b_base& bitmap,
                          int sx, int sy)
{
    return import_into_base(layer, [&](TileMgr& mgr, Tiles& base) {
        mgr.import_dib8(base, x, y, w, h, bitmap, sx, sy);
    });
}

bool layer_is_1bit(const Layer* layer)
{
    return layer && layer->color_mode == COLOR_MODE_1BIT;
}

bool layer_is_8bit(const Layer* layer)
{
    return layer && layer->color_mode == COLOR_MODE_8BIT;
}

bool layer_is_folder(const Layer* layer)
{
    return layer && layer->is_folder();
}

void layer_pixel_at(uint8_t out[4], const Layer* layer, int x, int y)
{
    if (!layer) {
        std::memset(out, 0, 4);
        return;
    }
    layer->pixel_at(out, x, y);
}

uint8_t layer_mask_value_at(const Layer* layer, int x, int y)
{
    if (!layer || !layer->mask || !pic_is_inside(layer->pic, x, y))
        return 255;
    const LayerMask* mask = layer->mask;
    c_tile8_read reader(mask->tiles->tile(x / 64, y / 64));
    // A mask tile without a buffer stands for default_value at each of its pixels.
    if (reader.empty())
        return mask->default_value;
    return reader.pixels()[(y % 64) * 64 + x % 64];
}

int set_blend_mode_from_key(Layer* layer, const char* text)
{
    // strnlen stops at the terminator or after four bytes, so a short text is refused without
    // reading past its end.
    if (!layer || !text || strnlen(text, 4) < 4)
        throw "error";
    // The lookup comes first, so a registered function's name wins over a plain key with the same
    // text.
    if (c_blend_func_data* custom = find_blend_func_by_name(text)) {
        layer->custom_blend = custom;
        layer->blend_key = blend_keys::plugin;
        return 1;
    }
    // The standard keys and any other four characters (keys of other programs) are kept byte
    // for byte. A function bound earlier is let go: it would otherwise go on replacing the
    // kernel of the key just set.
    layer->custom_blend = nullptr;
    layer->blend_key = blend_key_from_text(text);
    return 0;
}

}  // namespace paint
