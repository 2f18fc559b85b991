#pragma once
// The picture's flat layer list, index 0 at the bottom: making layers, default names, finds,
// the hit tests that pick the layer under a point and the moves next to another layer.
#include <string>

#include "paint/base/ptrvector.h"

namespace paint {

class Layer;
class Pic;

class c_layer_list {
public:
    explicit c_layer_list(Pic* pic) : pic(pic) {}
    ~c_layer_list();   // deletes every layer
    c_layer_list(const c_layer_list&) = delete;
    c_layer_list& operator=(const c_layer_list&) = delete;

    // A new layer of the picture inserted at the index; the caller names it, rebuilds the tree
    // and records undo.
    Layer* insert_new_layer(int index);

    // "layer" (English) or "レイヤー" followed by the first n whose text no layer name contains;
    // empty when every candidate up to the layer count + 1 is taken.
    std::string new_layer_name() const;
    // The same with "group" / "グループ", taken only by a layer of exactly that name.
    std::string new_folder_name() const;

    Layer* find_layer_containing(const char* text) const;
    Layer* find_layer_named(const char* text) const;

    // The topmost visible layer with at least the threshold of alpha at (x, y) whose clip base,
    // when it is clipped, is visible and shows there too; null when none.
    Layer* topmost_layer_at(int x, int y, int threshold) const;
    // The same with visibility through the enclosing folders, skipping folder headers.
    Layer* topmost_layer_at_nested(int x, int y, int threshold) const;
    // Appends, from the top down, every layer that topmost_layer_at would accept at (x, y).
    void layers_at(int x, int y, int threshold, ptrvector<Layer>& out) const;

    // Gives every layer whose composite grid has another size an empty one of the new size;
    // every base grid must already have it, else "error" is thrown and nothing is changed.
    void resize_composites(int width, int height);

    ptrvector<Layer> layers;   // owned; index 0 is the bottom layer
    Pic* pic = nullptr;

private:
    std::string first_free_name(const char* english, const char* japanese, bool whole) const;
    bool hit(int index, int x, int y, int threshold, bool nested) const;
};

// The nearest layer above (higher index) or below whose listed flag is set; null when none or
// for a null picture or layer.
Layer* find_listed_layer_above(Pic* pic, Layer* layer);
Layer* find_listed_layer_below(Pic* pic, Layer* layer);

// Moves a, through the picture's undoable layer move, directly above or below b; nothing for
// null layers, the same layer, or layers of different pictures.
void move_layer_above(Layer* a, Layer* b);
void move_layer_below(Layer* a, Layer* b);

}  // namespace paint
