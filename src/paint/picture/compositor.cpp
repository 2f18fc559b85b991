#include "paint/picture/compositor.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

#include "paint/blend/blend_func_data.h"
#include "paint/blend/blend_kernels.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_node.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/pic.h"
#include "paint/tiles/scratch_tile.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

constexpr int kPixels = Tile::kPixels;

bool g_blend_mgr_set = false;
c_task_mgr* g_blend_mgr = nullptr;

// The pixels a layer contributes on a tile: the given tile with the floating objects on the
// layer composed over it, masked by the layer's mask. The scratch tiles give their buffers back
// when the contribution goes out of scope.
class layer_contribution {
public:
    layer_contribution(Pic* pic, Layer* layer, Tile* tile, int col, int row)
        : floated_(pic->tile_mgr), masked_(pic->tile_mgr)
    {
        FloatObject* floats[2];
        const int count = floating_objects_on(pic, layer, floats);
        for (int i = 0; i < count; ++i)
            tile = compose_image_object(pic->tile_mgr, floated_.get(), tile, col, row, floats[i]);
        tile_ = layer->masked_tile(tile, col, row, masked_.get());
    }
    const Tile* tile() const { return tile_; }
    int64_t held_bytes() const { return int64_t(floated_.held_bytes()) + masked_.held_bytes(); }

private:
    scratch_tile floated_;
    scratch_tile masked_;
    const Tile* tile_ = nullptr;
};

bool full_tile(const c_tile_rgba_read& view)
{
    return view.length() >= static_cast<uint32_t>(Tile::kFullBytes);
}

// The opacity a layer's row blend scales its pixels' alphas by: 255 when the layer is fully
// opaque, else that of its opacity table, or -1 when the table is no opacity's.
int row_opacity(const Layer* layer)
{
    if (layer->eff_opacity == 255)
        return 255;
    return is_opacity_table(layer->opacity_table) ? layer->opacity_table[255] : -1;
}

bool has_row_function(const Layer* layer)
{
    return layer->custom_blend && layer->custom_blend->row;
}

// Blends count of a layer's pixels onto the destination with the layer's row kernel, weighed
// by their alpha, mapped through the layer's opacity table unless the layer is fully opaque.
// opacity is row_opacity (layer).
void blend_layer_run(uint8_t* dst, const uint8_t* src, const Layer* layer, int count, int opacity)
{
    const c_blend_func_data* custom = has_row_function(layer) ? layer->custom_blend : nullptr;
    if (!custom && opacity >= 0) {
        // The kernel scales the alphas by the opacity as it goes.
        blend_row_by_alpha(dst, src, opacity, count, layer->blend_key);
        return;
    }
    if (custom && opacity == 255) {
        blend_layer_row(dst, src, src + 3, 4, count, layer->blend_key, custom);
        return;
    }
    alignas(16) uint8_t packed[kPixels];
    map_alpha_row(layer->opacity_table, packed, src + 3, 4, count);
    blend_layer_row(dst, src, packed, 1, count, layer->blend_key, custom);
}

void give_back(Pic* pic, Tile* tile)
{
    if (tile)
        pic->tile_mgr->free_tile_buffer(tile);
}

// Gives a tile a full-colour buffer of its own (from the pool when it has none).
void give_full_buffer(Pic* pic, Tile* tile)
{
    if (!tile->has_data())
        tile->kind = TILE_FULL;
    pic->tile_mgr->alloc_tile_buffer(tile);
}

// The weight a layer's pixel of this alpha gets: under the row kernels the alpha itself at full
// opacity (blend_layer_run), else and under the tile kernels its opacity table's entry.
int weight_of(const Layer* layer, int alpha, bool tile)
{
    return layer->eff_opacity == 255 && !tile ? alpha : layer->opacity_table[alpha];
}

// A layer's contribution to a tile, made on the calling thread and read as BGRA pixels by
// read() or read_into(), on any thread: raw full-colour pixels in place, every other form unpacked once. The
// scratch tiles and the unpacked copy live as long as the object.
class read_contribution {
public:
    read_contribution(Pic* pic, Layer* layer, Tile* tile, int col, int row) : contribution_(pic, layer, tile, col, row)
    {
    }

    bool has_data() const { return tile_has_data(contribution_.tile()); }
    int64_t held_bytes() const { return contribution_.held_bytes(); }

    void read() { pixels_ = read_into(unpacked_); }

    // The 4096 pixels as BGRA, or null when the layer has none on the tile, without keeping
    // them here: raw full-colour pixels in place, any other form unpacked into copy.
    const uint8_t* read_into(std::unique_ptr<c_tile_rgba_read>& copy) const
    {
        const Tile* t = contribution_.tile();
        if (!tile_has_data(t))
            return nullptr;
        if (t->kind == TILE_FULL && (t->state == TILE_RAW || t->state == TILE_INCOMPRESSIBLE))
            return t->size >= static_cast<uint32_t>(Tile::kFullBytes) ? t->data : nullptr;
        copy = std::make_unique<c_tile_rgba_read>(t);
        return full_tile(*copy) ? copy->pixels() : nullptr;
    }

    // The 4096 pixels, or null when the layer has none on the tile.
    const uint8_t* pixels() const { return pixels_; }

    // Whether the contribution changes nothing under the kernels of its layer (every weight 0),
    // and whether it hides everything below (every pixel opaque, at full weight, blended by a
    // normal rule). tile: blended by the tile kernels, else by the row kernels.
    struct effect {
        bool nothing, hides_below;
    };
    effect effect_of(const Layer* layer, bool tile) const { return effect_of(pixels_, layer, tile); }
    static effect effect_of(const uint8_t* pixels, const Layer* layer, bool tile)
    {
        if (!pixels)
            return {true, false};
        const bool keeps = weight_of(layer, 0, tile) == 0 && zero_weight_keeps_backdrop(layer->custom_blend, tile);
        const bool replaces =
            weight_of(layer, 255, tile) == 255 && full_weight_replaces_backdrop(layer->blend_key, layer->custom_blend, tile);
        // A layer that cannot hide what is below is read only until its first visible pixel.
        if (!replaces)
            return {keeps && pixel_alphas_clear(pixels, kPixels), false};
        const alpha_cover cover = pixel_alpha_cover(pixels, kPixels);
        return {keeps && cover == alpha_cover::none, cover == alpha_cover::all};
    }

private:
    layer_contribution contribution_;
    std::unique_ptr<c_tile_rgba_read> unpacked_;
    const uint8_t* pixels_ = nullptr;
};

// The folder's composite: every visible child group-blended, bottom first, onto a cleared tile.
// Read from the top down: children that change nothing are left out, and a child that hides
// everything below starts the composite in place of the cleared tile.
void compose_folder_tile(LayerNode* node, Pic* pic, Tile* base, int col, int row)
{
    std::vector<std::pair<Layer*, std::unique_ptr<read_contribution>>> parts;
    bool hidden_below = false;
    for (int i = node->children.size() - 1; i >= 0 && !hidden_below; --i) {
        LayerNode* child = node->children[i];
        Layer* layer = child->layer;
        if (!layer->eff_visible)
            continue;
        auto part = std::make_unique<read_contribution>(pic, layer, layer_node_tile(child, col, row), col, row);
        part->read();
        const read_contribution::effect effect = part->effect_of(layer, true);
        hidden_below = effect.hides_below;
        if (!effect.nothing)
            parts.emplace_back(layer, std::move(part));
    }
    give_full_buffer(pic, base);
    c_tile_rgba_view out(base);
    auto next = parts.rbegin();
    if (hidden_below) {
        // Over anything, an opaque pixel at full weight under the normal tile rule is itself.
        std::memcpy(out.pixels(), next->second->pixels(), Tile::kFullBytes);
        ++next;
    } else {
        std::fill(out.pixels(), out.pixels() + Tile::kFullBytes, uint8_t{0});
    }
    for (; next != parts.rend(); ++next) {
        const Layer* layer = next->first;
        blend_tile(out.pixels(), next->second->pixels(), layer->blend_key, layer->opacity_table, layer->custom_blend);
    }
}

}  // namespace

void set_blend_task_mgr(c_task_mgr* mgr)
{
    g_blend_mgr_set = true;
    g_blend_mgr = mgr;
}

void reset_blend_task_mgr()
{
    g_blend_mgr_set = false;
    g_blend_mgr = nullptr;
}

c_task_mgr* blend_task_mgr()
{
    return g_blend_mgr_set ? g_blend_mgr : get_task_mgr("blend");
}

// One visible child's contribution and its layer.
class tile_stack::part {
public:
    part(Pic* pic, Layer* layer, Tile* tile, int col, int row)
        : layer(layer), opacity(row_opacity(layer)), pixels(pic, layer, tile, col, row)
    {
    }

    Layer* layer;
    int opacity;   // row_opacity (layer)
    read_contribution pixels;
};

tile_stack::tile_stack(LayerNode* node, Pic* pic, int col, int row) : parts_(static_cast<size_t>(node->children.size()))
{
    for (int i = 0; i < node->children.size(); ++i)
        update_layer_node(node->children[i], pic, col, row);
    for (int i = 0; i < node->children.size(); ++i) {
        LayerNode* child = node->children[i];
        Layer* layer = child->layer;
        Tile* tile = layer_node_tile(child, col, row);
        FloatObject* floats[2];
        // Without pixels of its own or a floating object on it a layer has none here.
        if (!layer->eff_visible || (!tile_has_data(tile) && floating_objects_on(pic, layer, floats) == 0))
            continue;
        parts_.emplace_back(pic, layer, tile, col, row);
        if (!parts_.back().pixels.has_data())
            parts_.pop_back();
    }
    // Made here, so that reading allocates nothing on another thread unless it unpacks.
    shown_.reserve(parts_.size());
}

void tile_stack::read()
{
    // From the top down, until a contribution hides everything below it; those that change
    // nothing are left out. The parts stay as they are: only the calling thread may give their
    // scratch buffers back, and it reads them again when it destroys them, which lines that the
    // reading thread had written would make it wait for.
    shown_.clear();
    unpacked_.clear();
    first_blended_ = 0;
    for (auto p = std::make_reverse_iterator(parts_.end()); p != std::make_reverse_iterator(parts_.begin()); ++p) {
        std::unique_ptr<c_tile_rgba_read> copy;
        const uint8_t* pixels = p->pixels.read_into(copy);
        if (copy)
            unpacked_.push_back(std::move(copy));
        const read_contribution::effect effect = read_contribution::effect_of(pixels, p->layer, false);
        if (!effect.nothing)
            shown_.push_back({&*p, pixels});
        if (effect.hides_below) {
            first_blended_ = 1;
            break;
        }
    }
    std::reverse(shown_.begin(), shown_.end());
}

void tile_stack::start(uint8_t* dst, const uint8_t* backdrop) const
{
    if (first_blended_ == 1)
        blend_normal_row_opaque(dst, backdrop, shown_[0].pixels, kPixels);
    else if (dst != backdrop)
        std::memcpy(dst, backdrop, Tile::kFullBytes);
}

tile_stack::~tile_stack() = default;

int64_t tile_stack::blended_pixels() const
{
    return static_cast<int64_t>(parts_.size()) * kPixels;
}

int64_t tile_stack::held_bytes() const
{
    int64_t bytes = 0;
    for (const part& p : parts_)
        bytes += p.pixels.held_bytes();
    return bytes;
}

void tile_stack::blend(uint8_t* dst, int begin, int count) const
{
    // In pieces, each first asking for the layer pixels read a few pieces later (further in this
    // layer or in the ones above): the processor's own prefetching stops at every page and
    // every tile, and the blending would wait on memory there. A plug-in's function gets the
    // whole run in one call.
    const int end = begin + count;
    for (size_t k = first_blended_; k < shown_.size(); ++k) {
        const part& p = *shown_[k].owner;
        const int piece = has_row_function(p.layer) ? count : kPrefetchPiece;
        for (int at = begin; at < end; at += piece) {
            const int n = std::min(piece, end - at);
            prefetch_ahead(k, at + kPrefetchAhead, n, begin, end);
            blend_layer_run(dst + 4 * at, shown_[k].pixels + 4 * at, p.layer, n, p.opacity);
        }
    }
}

void tile_stack::prefetch_ahead(size_t layer, int at, int n, int begin, int end) const
{
    for (; at >= end; at -= end - begin)
        if (++layer >= shown_.size())
            return;
    const uint8_t* pixels = shown_[layer].pixels + 4 * at;
    const int bytes = 4 * std::min(n, end - at);
    for (int b = 0; b < bytes; b += 64)
        __builtin_prefetch(pixels + b);
}

int floating_objects_on(const Pic* pic, const Layer* layer, FloatObject* out[2])
{
    int count = 0;
    FloatObject* const held[2] = {pic->float_object, pic->clip_object};
    for (FloatObject* object : held)
        if (object && object->target == layer)
            out[count++] = object;
    return count;
}

Tile* layer_node_tile(const LayerNode* node, int col, int row)
{
    const Layer* layer = node->layer;
    if (layer->clip_tiles)
        return layer->clip_tiles->tile(col, row);
    Tile* top = layer->top_tile(col, row);
    return tile_has_data(top) ? top : layer->base_tile(col, row);
}

bool layer_node_has_content(const LayerNode* node, const Pic* pic, int col, int row)
{
    FloatObject* floats[2];
    const int count = floating_objects_on(pic, node->layer, floats);
    for (int i = 0; i < count; ++i)
        if (floats[i]->covers_tile(col, row))
            return true;
    if (node->children.size() == 0)
        return tile_has_data(node->layer->top_tile(col, row)) || tile_has_data(node->layer->base_tile(col, row));
    for (int i = 0; i < node->children.size(); ++i)
        if (layer_node_has_content(node->children[i], pic, col, row))
            return true;
    return false;
}

void update_layer_node(LayerNode* node, Pic* pic, int col, int row)
{
    Layer* layer = node->layer;
    FloatObject* floats[2];
    if (layer->is_folder() && floating_objects_on(pic, layer, floats) > 0)
        return;   // the folder's cache stays as it was while an object floats over it
    if (!layer->eff_visible)
        return;
    layer->object_tile(col, row);
    LayerTileInfo& entry = layer->tiles_info->item(col, row);
    if (entry.composed >= entry.revision)
        return;
    Tile* base = layer->base_tile(col, row);
    if (node->children.size() == 0) {
        if (layer->is_folder())
            give_back(pic, base);
    } else {
        for (int i = 0; i < node->children.size(); ++i)
            if (node->children[i]->layer->eff_visible)
                update_layer_node(node->children[i], pic, col, row);
        if (layer_node_has_content(node, pic, col, row))
            compose_folder_tile(node, pic, base, col, row);
        else
            give_back(pic, base);
    }
    for (int i = 0; i < node->clipped.size(); ++i)
        if (node->clipped[i]->layer->visible)
            update_layer_node(node->clipped[i], pic, col, row);
    compose_clip_group(node, pic, col, row);
    entry.composed = entry.revision;
}

void compose_clip_group(LayerNode* node, Pic* pic, int col, int row)
{
    Layer* layer = node->layer;
    if (!layer)
        return;
    if (node->clipped.size() == 0) {
        delete layer->clip_tiles;
        layer->clip_tiles = nullptr;
        return;
    }
    if (!layer->clip_tiles)
        layer->clip_tiles = new Tiles(pic->tile_mgr, pic->cols, pic->rows);
    Tile* group = layer->clip_tiles->tile(col, row);
    if (!group)
        return;
    Tile* base = layer->top_tile(col, row);
    if (!tile_has_data(base))
        base = layer->base_tile(col, row);
    if (!tile_has_data(base)) {
        give_back(pic, group);
        return;
    }
    give_full_buffer(pic, group);
    copy_tile_rgba(group, base);
    c_tile_rgba_view out(group);
    for (int i = 0; i < node->clipped.size(); ++i) {
        Layer* clipped = node->clipped[i]->layer;
        if (!clipped->eff_visible)
            continue;
        const layer_contribution part(pic, clipped, clipped->object_tile(col, row), col, row);
        const c_tile_rgba_read in(part.tile());
        if (full_tile(in))
            blend_layer_run(out.pixels(), in.pixels(), clipped, kPixels, row_opacity(clipped));
    }
}

void compose_node_children(LayerNode* node, Pic* pic, Tile* dst, int col, int row, const uint8_t* backdrop)
{
    tile_stack stack(node, pic, col, row);
    stack.read();
    c_tile_rgba_view out(dst);
    if (out.length() < static_cast<uint32_t>(Tile::kFullBytes))
        return;
    stack.start(out.pixels(), backdrop ? backdrop : out.pixels());
    c_task_mgr* mgr = stack.blended_pixels() >= kPixelsWorthSplitting ? blend_task_mgr() : nullptr;
    if (!mgr) {
        stack.blend(out.pixels(), 0, kPixels);
        return;
    }
    // One batch for the tile: a run of pixels per processor, each through every layer.
    const int chunk = kPixels / (mgr->worker_count() + 1) + 1;
    std::deque<c_blend_tile> runs;
    for (int begin = 0; begin < kPixels; begin += chunk) {
        runs.emplace_back(&stack, out.pixels(), begin, std::min(chunk, kPixels - begin));
        runs.back().keep = 1;
        mgr->add_task(&runs.back());
    }
    mgr->run_all();
}

}  // namespace paint
