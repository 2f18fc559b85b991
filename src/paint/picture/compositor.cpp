#include "paint/picture/compositor.h"

#include <algorithm>
#include <deque>
#include <utility>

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

private:
    scratch_tile floated_;
    scratch_tile masked_;
    const Tile* tile_ = nullptr;
};

bool full_tile(const c_tile_rgba_read& view)
{
    return view.length() >= static_cast<uint32_t>(Tile::kFullBytes);
}

// Blends count of a layer's pixels onto the destination with the layer's row kernel, weighed
// by their alpha, mapped through the layer's opacity table unless the layer is fully opaque.
void blend_layer_run(uint8_t* dst, const uint8_t* src, const Layer* layer, int count)
{
    if (layer->eff_opacity == 255) {
        blend_layer_row(dst, src, src + 3, 4, count, layer->blend_key, layer->custom_blend);
        return;
    }
    alignas(16) uint8_t packed[kPixels];
    map_alpha_row(layer->opacity_table, packed, src + 3, 4, count);
    blend_layer_row(dst, src, packed, 1, count, layer->blend_key, layer->custom_blend);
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

// The folder's composite: every visible child group-blended, bottom first, onto a cleared tile.
void compose_folder_tile(LayerNode* node, Pic* pic, Tile* base, int col, int row)
{
    give_full_buffer(pic, base);
    c_tile_rgba_view out(base);
    std::fill(out.pixels(), out.pixels() + Tile::kFullBytes, uint8_t{0});
    for (int i = 0; i < node->children.size(); ++i) {
        LayerNode* child = node->children[i];
        Layer* layer = child->layer;
        if (!layer->eff_visible)
            continue;
        const layer_contribution part(pic, layer, layer_node_tile(child, col, row), col, row);
        const c_tile_rgba_read in(part.tile());
        if (full_tile(in))
            blend_tile(out.pixels(), in.pixels(), layer->blend_key, layer->opacity_table, layer->custom_blend);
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

// One visible child's contribution, read as BGRA either when the stack is blended or, after
// read_all, once for all runs.
class tile_stack::part {
public:
    part(Pic* pic, Layer* layer, Tile* tile, int col, int row) : layer(layer), contribution(pic, layer, tile, col, row)
    {
    }

    // Raw full-colour pixels are read in place anyway; every other form is unpacked once here.
    void read()
    {
        const Tile* t = contribution.tile();
        if (t->kind != TILE_FULL || (t->state != TILE_RAW && t->state != TILE_INCOMPRESSIBLE))
            pixels = std::make_unique<c_tile_rgba_read>(t);
    }

    void blend(uint8_t* dst, int begin, int count) const
    {
        if (pixels) {
            blend_from(*pixels, dst, begin, count);
            return;
        }
        const c_tile_rgba_read in(contribution.tile());
        blend_from(in, dst, begin, count);
    }

    Layer* layer;
    layer_contribution contribution;

private:
    void blend_from(const c_tile_rgba_read& in, uint8_t* dst, int begin, int count) const
    {
        if (full_tile(in))
            blend_layer_run(dst + 4 * begin, in.pixels() + 4 * begin, layer, count);
    }

    std::unique_ptr<c_tile_rgba_read> pixels;
};

tile_stack::tile_stack(LayerNode* node, Pic* pic, int col, int row)
{
    for (int i = 0; i < node->children.size(); ++i)
        update_layer_node(node->children[i], pic, col, row);
    parts_.reserve(node->children.size());
    for (int i = 0; i < node->children.size(); ++i) {
        LayerNode* child = node->children[i];
        if (!child->layer->eff_visible)
            continue;
        auto p = std::make_unique<part>(pic, child->layer, layer_node_tile(child, col, row), col, row);
        if (tile_has_data(p->contribution.tile()))
            parts_.push_back(std::move(p));
    }
}

tile_stack::~tile_stack() = default;

void tile_stack::read_all()
{
    for (const auto& p : parts_)
        p->read();
}

void tile_stack::blend(uint8_t* dst, int begin, int count) const
{
    for (const auto& p : parts_)
        p->blend(dst, begin, count);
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
            blend_layer_run(out.pixels(), in.pixels(), clipped, kPixels);
    }
}

void compose_node_children(LayerNode* node, Pic* pic, Tile* dst, int col, int row)
{
    tile_stack stack(node, pic, col, row);
    if (stack.empty())
        return;
    c_tile_rgba_view out(dst);
    if (out.length() < static_cast<uint32_t>(Tile::kFullBytes))
        return;
    c_task_mgr* mgr = blend_task_mgr();
    if (!mgr) {
        stack.blend(out.pixels(), 0, kPixels);
        return;
    }
    // One batch for the tile: a run of pixels per processor, each through every layer.
    stack.read_all();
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
