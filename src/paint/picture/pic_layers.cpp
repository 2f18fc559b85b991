// The picture's layer list: access, the current layer and channel layer, new layers and
// folders, pasting an image as a layer and the section type.
#include <algorithm>
#include <memory>

#include "paint/blend/blend_kernels.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/plugin_layer_notify.h"
#include "paint/settings/config.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_data.h"

namespace paint {

namespace {

// The folder blend setting's value that means pass-through, in code page 932 ("通過").
const char* const kPassThroughJapanese = "\x92\xca\x89\xdf";

bool is_header_type(int32_t type)
{
    return type == SECTION_OPEN_FOLDER || type == SECTION_CLOSED_FOLDER;
}

// Both spellings of the setting count, and "pass" is the fallback handed to the lookup; any other
// value leaves new folders with the blend key their Layer was built with.
bool new_folders_pass_through()
{
    const std::string mode = cfgb_get_string("layer_folder_default_layer_mode", "pass");
    return mode == "pass" || mode == kPassThroughJapanese;
}

// The current-layer-only display shows another layer: every tile's composite is stale.
void show_only_current_layer(Pic& pic)
{
    for (int col = 0; col < pic.cols; ++col)
        for (int row = 0; row < pic.rows; ++row) {
            c_pic_tile_info& entry = pic.tile_info(col, row);
            entry.dirty = TILE_DIRTY_VIEW;
            pic.paper->tile_info(col, row).state = SHEET_TILE_STALE;
            entry.version += 1;
            entry.change_count += 1;
        }
    pic.update_all_tiles(TILE_DIRTY_SHEET);
}

}  // namespace

Layer* Pic::layer_at(int index) const
{
    if (index < 0 || index >= layers.layers.size())
        return nullptr;
    return layers.layers[index];
}

Layer* Pic::topmost_layer_at(int x, int y, int threshold) const
{
    return layers.topmost_layer_at(x, y, threshold);
}

Layer* Pic::topmost_layer_at_nested(int x, int y, int threshold) const
{
    return layers.topmost_layer_at_nested(x, y, threshold);
}

void Pic::set_current_layer(Layer* layer)
{
    finish_ended_stroke();
    if (painting() || layer == active_layer || index_of(layer) < 0)
        return;
    // The float is committed while the old layer is still the current one; after the switch below
    // it would meet the new layer instead.
    commit_float();
    Layer* old = active_layer;
    active_layer = layer;
    paper->layer_changed(layer);
    listeners.notify(&PicListener::current_layer_changed, layer, old);
    plugin_notify_current_layer(handle_of(layer), handle_of(old));
    if (current_layer_only)
        show_only_current_layer(*this);
}

Layer* Pic::current_channel_layer() const
{
    // current_channel can outlive its layer's place in the list; the lookup makes such a pointer
    // read as null rather than reach a caller.
    return current_channel && index_of(current_channel) >= 0 ? current_channel : nullptr;
}

void Pic::set_current_channel(Layer* layer)
{
    Layer* old = current_channel;
    current_channel = layer;
    listeners.notify(&PicListener::channel_layer_changed, layer, old);
    plugin_notify_current_channel(handle_of(layer), handle_of(old));
    // Touching the whole picture loads the new layer's alpha into the sheet's channel plane; with
    // no operation running it opens no tile for editing and saves none.
    touch_rect(0, 0, width, height);
}

void Pic::check_insert_index(int index) const
{
    // The count itself is allowed and means on top: with 3 layers, 0 to 3 pass and 4 throws before
    // the list is touched.
    if (index < 0 || index > layer_count())
        throw "error";
}

// Only inserts and names the layer; the tree, the listeners and the undo record are left to the
// caller, as new_layer does them.
Layer* Pic::new_layer_quiet(int index)
{
    check_insert_index(index);
    Layer* layer = layers.insert_new_layer(index);
    layer->name = layers.new_layer_name();
    return layer;
}

Layer* Pic::new_layer(int index)
{
    finish_ended_stroke();
    if (painting())
        return nullptr;
    check_insert_index(index);
    // The record is made while the list is still untouched, so a failed allocation here changes
    // nothing; its layer is filled in once that exists.
    auto record = std::make_unique<UndoNewLayer>(nullptr, active_layer);
    Layer* layer = new_layer_quiet(index);
    record->layer = layer;
    rebuild_tree();
    listeners.notify(&PicListener::layer_added, layer);
    push_undo(record.release());
    return layer;
}

Layer* Pic::new_folder(int index)
{
    finish_ended_stroke();
    if (painting())
        return nullptr;
    check_insert_index(index);
    auto record = std::make_unique<UndoNewLayer2>(active_layer);
    auto header = std::make_unique<Layer>(this);
    auto end = std::make_unique<Layer>(this);
    header->name = layers.new_folder_name();
    header->section_type = SECTION_OPEN_FOLDER;
    end->name = folder_end_marker_name;
    end->section_type = SECTION_FOLDER_END;
    if (new_folders_pass_through()) {
        header->blend_key = blend_keys::pass;
        header->pass_through = 1;
    }
    record->layers.push_back(header.get());
    record->layers.push_back(end.get());

    layers.layers.insert(index, header.get());
    Layer* folder = header.release();
    // Inserting at the same index again pushes the header up by one: for index 2 the marker ends
    // at 2 and the header at 3, so a layer then inserted at 3 lands between them.
    layers.layers.insert(index, end.get());
    end.release();
    rebuild_tree();
    listeners.notify(&PicListener::layer_added, folder);
    push_undo(record.release());
    return folder;
}

Layer* Pic::paste_as_new_layer(ImageObject* image)
{
    finish_ended_stroke();
    if (!active_layer)
        throw "error";
    if (painting() || !image || !image->tiles)
        return nullptr;
    // This pushes the one undo record of the paste; the pixels copied afterwards get none of their
    // own, as the record covers the layer itself.
    Layer* layer = new_layer(index_of(active_layer) + 1);
    const Tiles* source = image->tiles;
    // Tiles line up at the top left corner: a source of 5 rows in a picture of 3 copies rows 0 to
    // 2, and the rest is cropped.
    const int paste_rows = std::min(rows, source->rows());
    const int paste_cols = std::min(cols, source->cols());
    for (int row = 0; row < paste_rows; ++row)
        for (int col = 0; col < paste_cols; ++col) {
            const Tile* from = source->tile(col, row);
            if (!from->has_data())
                continue;
            Tile* to = layer->base_tile(col, row);
            if (!to->has_data())
                tile_mgr->alloc_tile_buffer(to);
            copy_tile_rgba(to, from);
            mark_tile_changed(layer, col, row);
        }
    set_current_layer(layer);
    return layer;
}

void Pic::set_section_type(Layer* layer, int32_t type)
{
    if (index_of(layer) < 0)
        return;
    // A new type is taken only when it is one of the two header types and the layer is a folder,
    // so a raster layer cannot become a folder here. The type the layer already has passes, and
    // the listeners are told again.
    if (type != layer->section_type && !(is_header_type(type) && layer->is_folder()))
        return;
    layer->section_type = type;
    // Opening or closing a folder changes which layers the list shows, not the tree.
    for (int i = 0; i < layer_count(); ++i)
        layer_at(i)->refresh_listed();
    listeners.notify(&PicListener::section_changed, layer);
    plugin_notify_layer_section(layer->handle);
}

CLayer* Pic::current_clayer() const
{
    return current_layer();
}

int Pic::index_of_clayer(CLayer* layer) const
{
    return index_of(dynamic_cast<Layer*>(layer));
}

void Pic::set_current_clayer(CLayer* layer)
{
    set_current_layer(dynamic_cast<Layer*>(layer));
}

void Pic::set_current_channel_clayer(CLayer* layer)
{
    // dynamic_cast gives null for a CLayer that is not a Layer, and set_current_channel stores
    // null as no channel layer, so such an argument clears it.
    set_current_channel(dynamic_cast<Layer*>(layer));
}

CLayer* Pic::current_channel_clayer() const
{
    return current_channel_layer();
}

CLayer* Pic::clayer_at(int index) const
{
    return layer_at(index);
}

CLayer* Pic::new_clayer(int index)
{
    return new_layer(index);
}

}  // namespace paint
