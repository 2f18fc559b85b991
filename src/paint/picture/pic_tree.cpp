// The compositing tree built from the flat layer list, and the folder queries on the list.
#include <algorithm>
#include <memory>
#include <vector>

#include "paint/layer/layer.h"
#include "paint/layer/layer_node.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

// One folder level of the walk down the list: the node that collects the level's layers and
// what the pass-through folders around them hand down.
struct Level {
    LayerNode* node;
    int opacity;
    uint8_t visible;
    uint8_t clipping;
};

LayerNode* append_node(LayerNode* owner, Layer* layer)
{
    auto node = std::make_unique<LayerNode>();
    node->layer = layer;
    owner->owned.push_back(node.get());
    layer->node = node.get();
    return node.release();
}

// Children and clipped lists of one node from its owned list (top first): the bottom node is
// always a child; above it a clipping node hangs on the nearest child below it.
void link_level(LayerNode* node)
{
    if (node->owned.empty())
        return;
    LayerNode* base = node->owned.back();
    node->children.push_back(base);
    base->parent = node;
    for (int i = node->owned.size() - 2; i >= 0; --i) {
        LayerNode* above = node->owned[i];
        if (above->layer->eff_clipping) {
            base->clipped.push_back(above);
            above->parent = base;
        } else {
            node->children.push_back(above);
            above->parent = node;
            base = above;
        }
    }
}

Layer* parent_layer_of(const Layer* layer)
{
    const LayerNode* node = layer->node;
    return node && node->parent ? node->parent->layer : nullptr;
}

}  // namespace

void Pic::rebuild_tree()
{
    LayerNode* fresh = build_tree();
    delete root;
    root = fresh;
}

void Pic::drop_tree()
{
    delete root;
    root = nullptr;
    for (int i = 0; i < layer_count(); ++i) {
        Layer* layer = layer_at(i);
        delete layer->clip_tiles;
        layer->clip_tiles = nullptr;
        layer->node = nullptr;
    }
}

LayerNode* Pic::build_tree()
{
    max_folder_depth = 0;
    for (int i = 0; i < layer_count(); ++i) {
        layer_at(i)->parent = nullptr;
        layer_at(i)->node = nullptr;
    }
    build_levels();
    auto root = std::make_unique<LayerNode>();
    collect_nodes(root.get());
    link_clipping(root.get());
    for (int i = 0; i < layer_count(); ++i) {
        Layer* layer = layer_at(i);
        layer->refresh_listed();
        if (layer->node && layer->node->clipped.empty()) {
            delete layer->clip_tiles;
            layer->clip_tiles = nullptr;
        }
    }
    invalidate_changed_parents();
    return root.release();
}

// Depth and enclosing folder of every layer, walking down from the top. An end marker that
// closes no folder (a damaged file, a script) is ignored rather than closing one too many.
void Pic::build_levels()
{
    std::vector<Layer*> folders{nullptr};
    int depth = 0;
    for (int i = layer_count() - 1; i >= 0; --i) {
        Layer* layer = layer_at(i);
        layer->depth = depth;
        layer->parent = folders.back();
        if (layer->is_folder()) {
            max_folder_depth = std::max(max_folder_depth, ++depth);
            folders.push_back(layer);
        } else if (layer->is_end_marker() && folders.size() > 1) {
            folders.pop_back();
            --depth;
        }
    }
}

// The nodes of the tree and the effective values of every layer, walking down from the top.
// Each folder that is not pass-through gets a node collecting its content; the content of a
// pass-through folder goes to the node around it with the folder's opacity, visibility and
// clipping folded in. A folder whose end marker is missing runs to the bottom of the list.
void Pic::collect_nodes(LayerNode* root)
{
    std::vector<Level> levels{{root, 255, 1, 0}};
    for (int i = layer_count() - 1; i >= 0; --i) {
        const Level level = levels.back();
        Layer* layer = layer_at(i);
        layer->eff_opacity = static_cast<uint8_t>(level.opacity * layer->opacity / 255);
        layer->eff_visible = level.visible && layer->visible;
        layer->eff_clipping = layer->clipping || level.clipping;
        layer->update_opacity_table();
        if (layer->is_end_marker()) {
            if (levels.size() > 1)
                levels.pop_back();
        } else if (layer->is_folder() && layer->pass_through) {
            levels.push_back({level.node, layer->eff_opacity, layer->eff_visible,
                              layer->eff_clipping});
        } else if (layer->is_folder()) {
            levels.push_back({append_node(level.node, layer), 255, 1, 0});
        } else {
            append_node(level.node, layer);
        }
    }
}

// Links every node's children and clipped lists, deepest folders first, and invalidates the
// layer of every node made for a folder's content.
void Pic::link_clipping(LayerNode* root)
{
    std::vector<LayerNode*> order{root};
    for (size_t i = 0; i < order.size(); ++i)
        for (int k = 0; k < order[i]->owned.size(); ++k)
            order.push_back(order[i]->owned[k]);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        LayerNode* node = *it;
        link_level(node);
        for (int k = 0; k < node->owned.size(); ++k)
            invalidate_layer(node->owned[k]->layer);
    }
}

// A layer whose parent node changed since the last build is invalidated, with its new parent.
void Pic::invalidate_changed_parents()
{
    const int count = layer_count();
    ptrvector<Layer> parents;
    parents.resize(count);
    for (int i = 0; i < count; ++i) {
        Layer* layer = layer_at(i);
        Layer* parent = parent_layer_of(layer);
        parents[i] = parent;
        if (i < prev_parents.size() && prev_parents[i] == parent)
            continue;
        if (parent)
            invalidate_layer(parent);
        invalidate_layer(layer);
    }
    prev_parents.swap(parents);
}

Layer* Pic::find_folder_end(Layer* header) const
{
    const int index = index_of(header);
    if (index < 0)
        return nullptr;
    int nesting = 1;
    for (int i = index - 1; i > 0; --i) {
        Layer* layer = layer_at(i);
        if (layer->is_folder())
            ++nesting;
        else if (layer->is_end_marker() && --nesting < 1)
            return layer;
    }
    return layer_at(0);
}

Layer* Pic::next_listed_layer(int index) const
{
    for (int i = std::max(index, 0); i < layer_count(); ++i)
        if (layer_at(i)->listed)
            return layer_at(i);
    return layer_at(layer_count() - 1);
}

bool layer_is_inside(const Layer* folder, const Layer* layer)
{
    if (!folder || !layer)
        return false;
    for (const Layer* p = layer->parent; p; p = p->parent)
        if (p == folder)
            return true;
    return false;
}

}  // namespace paint
