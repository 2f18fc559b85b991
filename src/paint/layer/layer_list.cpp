/*
 * Owns a flat list of layers and answers questions about it: which name is free, which layer bears
 * a text, which one shows at a pixel. The pixel queries walk from the top down and share one test,
 * hit, which also asks the layer that a clipped one rests on. The free functions at the end go
 * through the picture's list functions instead, to find the next listed neighbour or to move a
 * layer beside another.
 */
#include "paint/layer/layer_list.h"

#include <memory>
#include <vector>

#include "paint/layer/layer.h"
#include "paint/layer/layer_host.h"
#include "paint/layer/layer_image.h"
#include "paint/seams/app_services.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

int tile_count(int pixels)
{
    // Rounds up, so 64 pixels give 1 tile and 65 give 2. The sum is 64-bit because adding 63 could
    // overflow an int.
    return static_cast<int>((static_cast<int64_t>(pixels) + 63) / 64);
}

int alpha_at(const Layer* layer, int x, int y)
{
    uint8_t px[4];
    layer->pixel_at(px, x, y);
    return px[3];
}

bool shown(const Layer* layer, bool nested)
{
    // The nested form also respects hidden folders around the layer; the other looks at the
    // layer's own flag only.
    const bool visible = nested ? layer->effective_visible() : layer->visible != 0;
    return visible && layer->eff_opacity != 0;
}

}  // namespace

c_layer_list::~c_layer_list()
{
    // Deleting a layer also invalidates its handle, through ~CLayer.
    for (int i = 0; i < layers.size(); ++i)
        delete layers[i];
    layers.resize(0);
}

Layer* c_layer_list::insert_new_layer(int index)
{
    // The smart pointer frees the layer if the insertion throws; afterwards the list owns it and
    // the caller gets a plain pointer. The layer's parent and node are still null then.
    auto layer = std::make_unique<Layer>(pic);
    layers.insert(index, layer.get());
    return layer.release();
}

std::string c_layer_list::first_free_name(const char* english, const char* japanese,
                                          bool whole) const
{
    const char* stem = english_ui ? english : japanese;
    // With whole set, a layer can block only one number, so one try more than there are layers is
    // sure to find a free one.
    for (int n = 1; n <= layers.size() + 1; ++n) {
        const std::string candidate = stem + std::to_string(n);
        bool taken = false;
        for (int i = 0; i < layers.size() && !taken; ++i) {
            const std::string& name = layers[i]->name;
            // Without whole, a longer number blocks its prefix: a single layer named "layer12"
            // makes "layer1" count as taken, and the result is "layer2".
            taken = whole ? name == candidate : name.find(candidate) != std::string::npos;
        }
        if (!taken)
            return candidate;
    }
    return std::string();
}

std::string c_layer_list::new_layer_name() const
{
    return first_free_name("layer", "\x83\x8c\x83\x43\x83\x84\x81\x5b", false);   // レイヤー
}

std::string c_layer_list::new_folder_name() const
{
    return first_free_name("group", "\x83\x4f\x83\x8b\x81\x5b\x83\x76", true);    // グループ
}

Layer* c_layer_list::find_layer_containing(const char* text) const
{
    // The search starts at index 0, so the lowest match wins; an empty text matches the first
    // layer.
    for (int i = 0; i < layers.size(); ++i)
        if (layers[i]->name.find(text) != std::string::npos)
            return layers[i];
    return nullptr;
}

Layer* c_layer_list::find_layer_named(const char* text) const
{
    for (int i = 0; i < layers.size(); ++i)
        if (layers[i]->name == text)
            return layers[i];
    return nullptr;
}

bool c_layer_list::hit(int index, int x, int y, int threshold, bool nested) const
{
    const Layer* layer = layers[index];
    if (!shown(layer, nested))
        return false;
    if (nested && layer->is_folder())
        return false;
    // Walks down past a run of clipping layers to the one they rest on. With layers 4 and 5
    // clipping onto 3, a test of 5 asks 3 and ignores 4.
    int base = index;
    while (base > 0 && layers[base]->clipping)
        --base;
    if (base != index) {
        const Layer* clip_base = layers[base];
        if (!shown(clip_base, nested) || alpha_at(clip_base, x, y) < threshold)
            return false;
    }
    // With a threshold of 0 even fully transparent pixels count as a hit.
    return alpha_at(layer, x, y) >= threshold;
}

Layer* c_layer_list::topmost_layer_at(int x, int y, int threshold) const
{
    for (int i = layers.size() - 1; i >= 0; --i)
        if (hit(i, x, y, threshold, false))
            return layers[i];
    return nullptr;
}

Layer* c_layer_list::topmost_layer_at_nested(int x, int y, int threshold) const
{
    for (int i = layers.size() - 1; i >= 0; --i)
        if (hit(i, x, y, threshold, true))
            return layers[i];
    return nullptr;
}

void c_layer_list::layers_at(int x, int y, int threshold, ptrvector<Layer>& out) const
{
    for (int i = layers.size() - 1; i >= 0; --i)
        if (hit(i, x, y, threshold, false))
            out.push_back(layers[i]);
}

void c_layer_list::resize_composites(int width, int height)
{
    const int cols = tile_count(width);
    const int rows = tile_count(height);
    // All checks and allocations come before the first replacement, so a throw leaves each layer
    // with its old composite.
    std::vector<std::unique_ptr<Tiles>> fresh(static_cast<size_t>(layers.size()));
    for (int i = 0; i < layers.size(); ++i) {
        const LayerImage* image = layers[i]->image;
        // The base grids must have the new size before this call.
        if (image->base->cols() != cols || image->base->rows() != rows)
            throw "error";
        if (image->composite->cols() != cols || image->composite->rows() != rows)
            fresh[static_cast<size_t>(i)] = std::make_unique<Tiles>(get_tile_mgr(), cols, rows);
    }
    for (int i = 0; i < layers.size(); ++i) {
        // A composite already of the right size keeps its tiles; a replaced one starts out empty.
        if (!fresh[static_cast<size_t>(i)])
            continue;
        LayerImage* image = layers[i]->image;
        delete image->composite;
        image->composite = fresh[static_cast<size_t>(i)].release();
    }
}

namespace {

Layer* find_listed(Pic* pic, Layer* layer, int step)
{
    if (!pic || !layer)
        return nullptr;
    const int index = pic_index_of(pic, layer);
    if (index < 0)
        return nullptr;
    // Steps past unlisted layers, such as those inside closed folders, and gives null at the end
    // of the list.
    for (int i = index + step; i >= 0 && i < pic_layer_count(pic); i += step)
        if (pic_layer_at(pic, i)->listed)
            return pic_layer_at(pic, i);
    return nullptr;
}

// Moves a to the index it takes directly above (above = true) or below b.
void move_next_to(Layer* a, Layer* b, bool above)
{
    if (!a || !b || a == b || a->pic != b->pic || !a->pic)
        return;
    Pic* pic = a->pic;
    const int ia = pic_index_of(pic, a);
    const int ib = pic_index_of(pic, b);
    if (ia < 0 || ib < 0)
        return;
    const bool a_below_b = ia < ib;
    // The target is the index after a has been taken out, which shifts b down by one when a was
    // below it. Moving index 1 above index 4 gives 4, and below it 3; moving index 4 above index 1
    // gives 2, and below it 1.
    const int target = above ? (a_below_b ? ib : ib + 1) : (a_below_b ? ib - 1 : ib);
    pic_move_layer(pic, a, target);
}

}  // namespace

Layer* find_listed_layer_above(Pic* pic, Layer* layer)
{
    return find_listed(pic, layer, 1);
}

Layer* find_listed_layer_below(Pic* pic, Layer* layer)
{
    return find_listed(pic, layer, -1);
}

void move_layer_above(Layer* a, Layer* b)
{
    move_next_to(a, b, true);
}

void move_layer_below(Layer* a, Layer* b)
{
    move_next_to(a, b, false);
}

}  // namespace paint
