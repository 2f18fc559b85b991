/*
 * Changes layers' properties, order and visibility and deletes layers, keeping the layer list, the
 * tree, the listeners and the undo records in step. The undoable setters check the request and
 * push what the matching record method returns; that method makes the change itself and hands back
 * a record of the state before it, or null when there is nothing to push. List indices grow
 * upwards, so a folder runs from its end marker at the low index to its header at the high one.
 * The tree is built from the list and the flags, so it is rebuilt after they change and before
 * listeners hear of a structural change.
 */
#include "paint/picture/pic_layer_ops.h"

#include <algorithm>
#include <memory>

#include "paint/blend/blend_kernels.h"
#include "paint/layer/kisekae_tags.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/seams/plugin_layer_notify.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_engine.h"
#include "paint/undo/undo_layer_records.h"
#include "paint/undo/undo_records.h"

namespace paint {

namespace {

// The record for a changed property, unless the top record already holds the value from before
// the run of changes this one belongs to.
template <class Record, class... Args>
UndoData* unless_coalesced(Pic* pic, int32_t kind, Layer* layer, Args... before)
{
    // Called after the change has been made, with the old values passed in. If one run takes the
    // opacity from 255 to 200 to 150, the first call returns a record holding 255 and the second
    // returns null, so the 255 stays.
    if (top_coalesces(pic->stacks, kind, layer))
        return nullptr;
    return new Record(layer, before...);
}

}  // namespace

void PicLayerOps::property_changed(Layer* layer, int32_t bits)
{
    pic->listeners.notify(&PicListener::layer_changed, layer, bits);
    plugin_notify_layer_property(layer->handle, bits);
}

void PicLayerOps::move_layer(Layer* layer, int index)
{
    const int from = pic->index_of(layer);
    // An end marker moves with its folder only: alone it would break the folder apart.
    if (from < 0 || index < 0 || index >= pic->layer_count() || index == from || layer->is_end_marker())
        return;
    // A plain layer can go to any index, even between a folder's header and its end marker.
    if (!layer->is_folder()) {
        pic->push_undo(move_layer_record(layer, index));
        return;
    }
    const int end = pic->index_of(pic->find_folder_end(layer));
    // A target inside the folder's own span is ignored. With the header at 6 and the end marker at
    // 3, targets 4 and 5 do nothing, while 7 or 2 moves the folder.
    if (index > from || index < end)
        pic->push_undo(move_folder_record(layer, index));
}

void PicLayerOps::set_opacity(Layer* layer, int opacity)
{
    // Clamped before the comparison, so asking for 300 on a layer at 255 counts as no change.
    opacity = std::clamp(opacity, 0, 255);
    if (pic->index_of(layer) < 0 || layer->opacity == opacity)
        return;
    pic->commit_float();
    pic->push_undo(set_opacity_record(layer, opacity));
}

void PicLayerOps::set_blend_mode(Layer* layer, int32_t key, c_blend_func_data* kernel)
{
    // A change of either the key or the kernel is enough to go on.
    if (pic->index_of(layer) < 0 || (layer->blend_key == uint32_t(key) && layer->custom_blend == kernel))
        return;
    pic->commit_float();
    pic->push_undo(set_blend_mode_record(layer, key, kernel));
}

void PicLayerOps::set_clipping(Layer* layer, uint8_t flag)
{
    if (pic->index_of(layer) < 0 || layer->clipping == flag)
        return;
    pic->push_undo(set_clipping_record(layer, flag));
}

void PicLayerOps::set_visible(Layer* layer, uint8_t flag)
{
    if (pic->index_of(layer) < 0 || layer->visible == flag)
        return;
    pic->commit_float();
    pic->push_undo(set_visible_record(layer, flag));
}

void PicLayerOps::set_name(Layer* layer, std::string name)
{
    if (!layer)
        return;
    pic->push_undo(set_name_record(layer, std::move(name)));
}

void PicLayerOps::set_protect_alpha(Layer* layer, uint8_t flag)
{
    if (!layer || layer->protect_alpha == flag)
        return;
    // Set in place without an undo record, unlike the other properties here.
    layer->protect_alpha = flag;
    // Every sheet tile loads again before a stroke uses it, under the new flag.
    pic->paper->set_all_tile_states(SHEET_TILE_STALE);
    property_changed(layer, LAYER_PROP_PROTECT_ALPHA);
}

void PicLayerOps::select_layer(Layer* layer)
{
    pic->set_current_layer(layer);
}

void PicLayerOps::delete_layer(Layer* layer)
{
    if (!can_delete_layer(layer))
        return;
    pic->commit_float();
    pic->push_undo(delete_layer_record(layer));
}

bool PicLayerOps::can_delete_layer(Layer* layer) const
{
    const int index = pic->index_of(layer);
    if (index < 0 || layer->is_end_marker() || pic->layer_count() < 2)
        return false;
    // A folder that reaches from the top of the list down to index 0 is refused, as deleting it
    // would leave no layer. With four layers, a folder from 3 to 0 stays, while one from 3 to 1
    // may go.
    const bool whole_list = layer->is_folder() && index == pic->layer_count() - 1 &&
                            pic->find_folder_end(layer) == pic->layer_at(0);
    return !whole_list;
}

UndoData* PicLayerOps::set_opacity_record(Layer* layer, int opacity)
{
    const uint8_t before = layer->opacity;
    // Clamped here as well for callers that do not come through set_opacity: without it, 300 would
    // wrap to 44.
    layer->opacity = uint8_t(std::clamp(opacity, 0, 255));
    // Blending reads the table and not the opacity itself, so the two must change together.
    layer->update_opacity_table();
    pic->rebuild_tree();
    pic->invalidate_layer(layer);
    property_changed(layer, LAYER_PROP_OPACITY);
    pic->flush_sheet();
    return unless_coalesced<UndoLayerOpacity>(pic, UNDO_LAYER_OPACITY, layer, before);
}

UndoData* PicLayerOps::set_blend_mode_record(Layer* layer, int32_t key, c_blend_func_data* kernel)
{
    const int32_t key_before = int32_t(layer->blend_key);
    c_blend_func_data* kernel_before = layer->custom_blend;
    layer->blend_key = uint32_t(key);
    layer->custom_blend = kernel;
    pic->invalidate_layer(layer);
    property_changed(layer, LAYER_PROP_BLEND);
    pic->flush_sheet();
    // pass_through follows from the key. The tree is rebuilt only when the flag flips, that is,
    // when the key changes to or from the pass-through one.
    const uint8_t pass = uint32_t(key) == blend_keys::pass;
    if (pass != layer->pass_through) {
        layer->pass_through = pass;
        pic->rebuild_tree();
        pic->invalidate_layer(layer);
    }
    return unless_coalesced<UndoLayerBlendMode>(pic, UNDO_LAYER_BLEND_MODE, layer, key_before,
                                                kernel_before);
}

UndoData* PicLayerOps::set_clipping_record(Layer* layer, uint8_t flag)
{
    const uint8_t before = layer->clipping;
    layer->clipping = flag;
    pic->rebuild_tree();
    pic->invalidate_layer(layer);
    property_changed(layer, LAYER_PROP_CLIPPING);
    pic->flush_sheet();
    return unless_coalesced<UndoLayerGroupPrev>(pic, UNDO_LAYER_CLIPPING, layer, before);
}

UndoData* PicLayerOps::set_visible_record(Layer* layer, uint8_t flag)
{
    // In dress-up mode, showing a tagged layer becomes a switch that also hides the others with
    // its tag. The group tag is tried before the random tag; hiding a layer takes the plain path
    // below.
    if (params::dressup_mode && flag == 1) {
        if (!kisekae_group_tag(layer->name).empty())
            return show_dressup_item(layer);
        if (!kisekae_random_tag(layer->name).empty())
            return show_random_item(layer);
    }
    const uint8_t before = layer->visible;
    // Invalidated under the old flag and tree here, and again under the new ones below.
    pic->invalidate_layer(layer);
    layer->visible = flag;
    pic->rebuild_tree();
    pic->invalidate_layer(layer);
    property_changed(layer, LAYER_PROP_VISIBLE);
    pic->flush_sheet();
    return unless_coalesced<UndoLayerVisible>(pic, UNDO_LAYER_VISIBLE, layer, before);
}

UndoData* PicLayerOps::set_name_record(Layer* layer, std::string name)
{
    if (!layer)
        throw "error";
    // Built before the name is replaced, because it takes the old one.
    auto record = std::make_unique<UndoLayerName>(layer->name, layer);
    layer->name = std::move(name);
    property_changed(layer, LAYER_PROP_NAME);
    return record.release();
}

UndoData* PicLayerOps::show_dressup_item(Layer* layer)
{
    return show_tagged_item(layer, kisekae_group_tag, kisekae_item_label);
}

UndoData* PicLayerOps::show_random_item(Layer* layer)
{
    return show_tagged_item(layer, kisekae_random_tag, kisekae_random_label);
}

// Shows one layer and hides the other visible layers with the same tag, all in one record. tag_of
// finds the rivals, and label_of gives the label by which each layer's partners are named. The
// tree and the notifications wait for layers_switched, after the last flag is set.
UndoData* PicLayerOps::show_tagged_item(Layer* layer, NamePart tag_of, NamePart label_of)
{
    const std::string tag = tag_of(layer->name);
    auto record = std::make_unique<UndoLayersVisible>();
    switch_partner_layers(*record, label_of(layer->name), 1);
    switch_visible(*record, layer, 1);
    for (int i = 0; i < pic->layer_count(); ++i) {
        Layer* other = pic->layer_at(i);
        // Hidden rivals are passed over, so their partners are left alone too.
        if (other == layer || !other->visible || tag_of(other->name) != tag)
            continue;
        switch_partner_layers(*record, label_of(other->name), 0);
        switch_visible(*record, other, 0);
    }
    layers_switched(record->layers);
    return record.release();
}

void PicLayerOps::switch_partner_layers(UndoLayersVisible& record, const std::string& label, uint8_t value)
{
    for (int i = 0; i < pic->layer_count(); ++i) {
        Layer* layer = pic->layer_at(i);
        // Partners named "=" plus the label follow the value, and those named "!" plus the label
        // take the opposite. For the label "hat" and value 1, "=hat" is shown and "!hat" hidden.
        // Layers already in the right state are skipped, which keeps them out of the record.
        if (layer->name == "=" + label && layer->visible != value)
            switch_visible(record, layer, value);
        else if (layer->name == "!" + label && layer->visible == value)
            switch_visible(record, layer, !value);
    }
}

void PicLayerOps::switch_visible(UndoLayersVisible& record, Layer* layer, uint8_t value)
{
    // The record lists layers without their values, and toggle_visible_record flips each entry of
    // such a list. A call must therefore really change the flag; a layer switched twice is entered
    // twice, and two flips cancel out.
    record.layers.push_back(layer);
    pic->invalidate_layer(layer);
    layer->visible = value;
}

// The end of a switch of several layers' visibility.
void PicLayerOps::layers_switched(const ptrvector<Layer>& list)
{
    pic->rebuild_tree();
    for (int i = 0; i < list.size(); ++i)
        pic->invalidate_layer(list[i]);
    // A loop of its own, so that listeners and plugins are told only when every flag and the tree
    // are final.
    for (int i = 0; i < list.size(); ++i)
        property_changed(list[i], LAYER_PROP_VISIBLE);
    pic->flush_sheet();
}

// Flips each listed layer, so a second call with the same list restores the first state.
UndoData* PicLayerOps::toggle_visible_record(const ptrvector<Layer>& list)
{
    auto record = std::make_unique<UndoLayersVisible>();
    for (int i = 0; i < list.size(); ++i)
        switch_visible(*record, list[i], !list[i]->visible);
    layers_switched(record->layers);
    return record.release();
}

UndoData* PicLayerOps::move_layer_record(Layer* layer, int target)
{
    ptrvector<Layer>& list = pic->layers.layers;
    const int before = list.index_of(layer);
    if (before < 0)
        return nullptr;
    pic->invalidate_layer(layer);
    list.remove(layer);
    // The index counts in the list without the layer, so it is where the layer ends up: from 1 to
    // 3 lands at 3. In a list of five, a target of 9 is clamped to 4, the top.
    list.insert(std::clamp(target, 0, list.size()), layer);
    pic->rebuild_tree();
    pic->invalidate_layer(layer);
    pic->listeners.notify(&PicListener::layer_moved, layer);
    pic->flush_sheet();
    return unless_coalesced<UndoMoveLayer>(pic, UNDO_MOVE_LAYER, layer, before);
}

// Moves the span from end marker to header as a block. The target must lie outside that span,
// which move_layer checks.
UndoData* PicLayerOps::move_folder_record(Layer* header, int target)
{
    ptrvector<Layer>& list = pic->layers.layers;
    const int h = list.index_of(header);
    if (h < 0)
        return nullptr;
    const int e = list.index_of(pic->find_folder_end(header));
    // The span aside, from the end marker up to the header.
    ptrvector<Layer> span;
    for (int i = e; i <= h; ++i) {
        // Always index e, since each removal slides the next layer of the span down into it.
        Layer* layer = list[e];
        pic->invalidate_layer(layer);
        list.erase_range(e, e + 1);
        span.push_back(layer);
    }
    const bool up = target > h;
    // Header first, each later one pushing it up: the header lands at the target going up,
    // the end marker going down.
    const int at = std::clamp(up ? target - (h - e) : target, 0, list.size());
    for (int i = span.size() - 1; i >= 0; --i)
        list.insert(at, span[i]);
    pic->rebuild_tree();
    for (int i = 0; i < span.size(); ++i)
        pic->invalidate_layer(span[i]);
    pic->listeners.notify(&PicListener::layer_moved, header);
    pic->flush_sheet();
    // The target that reverses the move: after going up, the end marker has to land at e again;
    // after going down, the header has to land at h.
    return new UndoMoveFolder(header, up ? e : h);
}

UndoData* PicLayerOps::delete_layer_record(Layer* layer)
{
    const int index = pic->index_of(layer);
    if (index < 0 || pic->layer_count() < 2)
        return nullptr;
    return layer->is_folder() ? delete_folder_record(layer, index) : delete_single_record(layer, index);
}

UndoData* PicLayerOps::delete_single_record(Layer* layer, int index)
{
    auto record = std::make_unique<UndoDelLayer>(pic->current_layer(), nullptr, index);
    pic->invalidate_layer(layer);
    pic->layers.layers.erase_range(index, index + 1);
    // The record holds the layer only once it is out of the list. Nothing here deletes the layer,
    // so it can be put back.
    record->layer = layer;
    pic->set_current_layer(pic->next_listed_layer(index - 1));
    pic->listeners.notify(&PicListener::layer_removed, layer);
    pic->rebuild_tree();
    pic->flush_sheet();
    return record.release();
}

// The folder must not be the whole list, since a layer has to remain to become current;
// can_delete_layer refuses that case.
UndoData* PicLayerOps::delete_folder_record(Layer* header, int index)
{
    ptrvector<Layer>& list = pic->layers.layers;
    const int end = list.index_of(pic->find_folder_end(header));
    Layer* current = pic->current_layer();
    auto record = std::make_unique<UndoDelLayer2>(current, end);
    // From the top down, so that a removal does not shift the layers still to go. The record thus
    // lists the header first and the end marker last, and end is the lowest index the folder held.
    for (int i = index; i >= end; --i) {
        Layer* layer = list[i];
        pic->invalidate_layer(layer);
        list.erase_range(i, i + 1);
        record->layers.push_back(layer);
    }
    if (list.index_of(current) < 0) {
        // Starts at the layer that slid into the folder's place, or at the top one if the folder
        // was topmost, and goes down to the nearest listed layer. With six layers and the folder
        // at 3 to 5, it starts at 2.
        int n = std::min(end, list.size() - 1);
        while (n >= 1 && !list[n]->listed)
            --n;
        // At the bottom the search turns round and climbs past end markers, so that one does not
        // become current while another kind of layer is left.
        if (n <= 0)
            for (n = 0; n + 1 < list.size() && list[n]->is_end_marker(); ++n) {}
        n = std::clamp(n, 0, list.size() - 1);
        pic->replace_current_layer(list[n], false);
    }
    pic->rebuild_tree();
    pic->listeners.notify(&PicListener::layer_removed, header);
    current_changed_from(current);
    pic->flush_sheet();
    return record.release();
}

// Tells listeners and plugins only if the current layer is no longer old. After a deletion old may
// be out of the list, but the record still holds it, so it can be passed on.
void PicLayerOps::current_changed_from(Layer* old)
{
    Layer* now = pic->current_layer();
    if (now == old)
        return;
    pic->listeners.notify(&PicListener::current_layer_changed, now, old);
    plugin_notify_current_layer(handle_of(now), handle_of(old));
}

UndoData* PicLayerOps::delete_layers_record(const ptrvector<Layer>& list, Layer* current_after)
{
    if (list.size() >= pic->layer_count())
        return nullptr;
    Layer* current = pic->current_layer();
    // Taken from the last entry before anything is removed, so the list must run from the top
    // layer down for this to be the lowest index.
    const int lowest = list.empty() ? 0 : pic->index_of(list.back());
    auto record = std::make_unique<UndoDelLayer2>(current, lowest);
    for (int i = 0; i < list.size(); ++i) {
        pic->invalidate_layer(list[i]);
        pic->layers.layers.remove(list[i]);
        record->layers.push_back(list[i]);
    }
    pic->rebuild_tree();
    // The current layer stays unless it went with the list.
    pic->replace_current_layer(pic->index_of(current) >= 0 ? current : current_after, false);
    if (!list.empty())
        pic->listeners.notify(&PicListener::layer_removed, list[0]);
    current_changed_from(current);
    pic->flush_sheet();
    return record.release();
}

}  // namespace paint
