#pragma once
// The picture's undoable layer operations. Each public operation checks its arguments, runs the
// record operation and pushes the record it returns; a record operation (`*_record`) changes
// the picture, tells the listeners and plug-ins and returns the record that leads back, without
// pushing it. Undo and redo call the record operations directly.
//
// Commands, scripts, panels and the plug-in all change layers through these operations. A public
// operation commits a floating object before its record operation runs. Merging down, converting a
// colour mode and the whole-layer edits (pic_layer_edits.cpp) move the tile buffers they replace
// into their record, so undo swaps them back without copying; a flip is its own inverse.
#include <cstdint>
#include <string>

#include "paint/base/ptrvector.h"

namespace paint {

struct c_blend_func_data;

class Layer;
class Pic;
class Tiles;
class UndoData;
class UndoLayersVisible;
class UndoMergeDown;

class PicLayerOps {
public:
    explicit PicLayerOps(Pic* pic) : pic(pic) {}

    // Moves the layer to the index (counted after it has left its place); a folder moves with
    // its content and only above its header or below its end marker. Out-of-range indices and
    // layers of other pictures are ignored.
    void move_layer(Layer* layer, int index);
    void set_opacity(Layer* layer, int opacity);
    void set_blend_mode(Layer* layer, int32_t key, c_blend_func_data* kernel);
    void set_clipping(Layer* layer, uint8_t flag);
    void set_visible(Layer* layer, uint8_t flag);
    // Pushes a record even for the same name.
    void set_name(Layer* layer, std::string name);
    // Deletes a layer or a folder with its content; nothing where can_delete_layer refuses.
    void delete_layer(Layer* layer);
    bool can_delete_layer(Layer* layer) const;
    // A copy of the layer's pixels and main properties directly above it, made current; null
    // for a layer not in the list.
    Layer* duplicate_layer(Layer* layer);
    // A copy of the folder with its content directly above it; with visible_only, hidden
    // folders and layers are left out. Nothing for a layer that is not a folder header.
    void duplicate_folder(Layer* header, bool visible_only);
    // The layer and the one below it are both visible raster layers without vector objects and
    // with the same colour mode and colour.
    bool can_merge_down(Layer* layer) const;
    void merge_down(Layer* layer);
    // Converts the layer's pixels to colour mode 0 (full colour) or 2 (one alpha byte per pixel
    // and one colour, the layer's most frequent one); nothing for vector layers, folders, the
    // layer's own mode and mode 1. A given grid (taken, and deleted when refused) becomes the
    // layer's base instead.
    void convert_layer(Layer* layer, int mode, Tiles* grid = nullptr);
    // Not undoable; the sheet reloads every tile.
    void set_protect_alpha(Layer* layer, uint8_t flag);
    void select_layer(Layer* layer);

    // Record operations. The property ones return null when the undo stack's top record already
    // holds the same layer's value from before (a run of changes makes one record).
    UndoData* set_opacity_record(Layer* layer, int opacity);
    UndoData* set_blend_mode_record(Layer* layer, int32_t key, c_blend_func_data* kernel);
    UndoData* set_clipping_record(Layer* layer, uint8_t flag);
    UndoData* set_visible_record(Layer* layer, uint8_t flag);
    // Throws "error" for a null layer.
    UndoData* set_name_record(Layer* layer, std::string name);
    // In dress-up mode: shows a layer of a tagged group (item@group, or item|group for the
    // random groups) and hides the group's other visible items; layers named "=" + item show
    // and those named "!" + item hide with it (and the reverse for the items hidden).
    UndoData* show_dressup_item(Layer* layer);
    UndoData* show_random_item(Layer* layer);
    // Inverts the visibility of every listed layer.
    UndoData* toggle_visible_record(const ptrvector<Layer>& list);
    UndoData* move_layer_record(Layer* layer, int target);
    UndoData* move_folder_record(Layer* header, int target);
    // Null for a null layer, a layer not in the list or the picture's only layer.
    UndoData* delete_layer_record(Layer* layer);
    // Takes the listed layers out and makes `current` the current layer field; null when the
    // list holds every layer of the picture.
    UndoData* delete_layers_record(const ptrvector<Layer>& list, Layer* current);
    // Mode in the low byte of value, then red, green, blue; the grid, when given, becomes the
    // layer's base grid (the record takes the old one). Without a grid the pixels are converted
    // into a new one, a one-colour mode taking the layer's most frequent colour.
    UndoData* convert_layer_record(Layer* layer, uint32_t value, Tiles* grid);
    // Merges the layer into the one below it; null when there is none.
    UndoData* merge_down_record(Layer* upper);
    // Throws "error" for a layer not in the list.
    UndoData* duplicate_layer_record(Layer* source);
    // Throws "error" for a layer that is not a folder header; null when nothing was copied.
    UndoData* duplicate_folder_record(Layer* header, bool visible_only);
    // Copies every source tile with pixels into the target grid (over the tiles both grids
    // have) and marks every one of those positions changed for the target layer.
    void copy_layer_tiles(Layer* target, Tiles& target_grid, const Tiles& source_grid);

    Pic* pic;

private:
    void property_changed(Layer* layer, int32_t bits);
    using NamePart = std::string (*)(const std::string&);
    UndoData* show_tagged_item(Layer* layer, NamePart tag_of, NamePart label_of);
    void switch_partner_layers(UndoLayersVisible& record, const std::string& label, uint8_t value);
    void switch_visible(UndoLayersVisible& record, Layer* layer, uint8_t value);
    void layers_switched(const ptrvector<Layer>& list);
    UndoData* delete_single_record(Layer* layer, int index);
    UndoData* delete_folder_record(Layer* header, int index);
    // Tells the listeners and plug-ins of the current layer when it is no longer `old`.
    void current_changed_from(Layer* old);
    Layer* copy_layer(Layer* source, int index);
    // The merged tiles into the lower layer, its old ones into the record.
    void merge_tiles(UndoMergeDown& record, Layer* upper, bool clip);
    // Takes a copy that was never announced out of the list and deletes it.
    void take_out_copy(Layer* copy);
};

}  // namespace paint
