// The picture as the undo engine's host: pushing, undo and redo through the engine, and the
// dispatcher that applies a record by kind, one small function per kind.
#include <algorithm>
#include <memory>

#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_flip.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/pic_paint.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/plugin_layer_notify.h"
#include "paint/seams/stroke_replay.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_layer_records.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_select_records.h"
#include "paint/undo/undo_vector_records.h"

namespace paint {

namespace {

// Changes the flat list only: depth, parent and node of the layers stay stale until rebuild_tree,
// which the callers run next. Index 0 is the bottom of the list. An index out of range is clamped,
// not refused: with 3 layers, 7 inserts at 3 (on top) and -1 at 0.
void insert_layer(Pic& pic, int index, Layer* layer)
{
    pic.layers.layers.insert(std::clamp(index, 0, pic.layer_count()), layer);
}

// Kinds 9 and 10: the given layer becomes current first, so that the delete records it as the
// layer current before. The listeners hear of it: the delete that follows tells them only when
// it moves the current layer on, and they would keep the layer being deleted as current.
UndoData* delete_after_making_current(Pic& pic, Layer* current, Layer* layer)
{
    // The comparison is evaluated before the call overwrites the current layer. When the given
    // layer is current already, only the paper is told again and the listeners hear nothing.
    pic.replace_current_layer(current, current != pic.current_layer());
    return pic.layer_ops->delete_layer_record(layer);
}

// Taking back a new layer is a deletion, so the inverse is whatever record the delete makes.
UndoData* apply_new_layer(Pic& pic, const UndoNewLayer& record)
{
    return delete_after_making_current(pic, record.current_before, record.layer);
}

// The copy goes and its source is made current first, whichever layer was current when the undo
// came.
UndoData* apply_duplicate_layer(Pic& pic, const UndoDuplicateLayer& record)
{
    return delete_after_making_current(pic, record.source, record.copy);
}

// The end of putting layers back: listeners, the sheet and the current layer.
void layers_restored(Pic& pic, Layer* added, Layer* current)
{
    // The callers rebuild the tree before this, so a listener that looks at the added layer finds
    // its parent and node up to date. The layer is null when an empty group was restored.
    pic.listeners.notify(&PicListener::layer_added, added);
    // Runs while the previous layer is still the current one; the switch comes after it.
    pic.flush_sheet();
    pic.replace_current_layer(current, true);
}

// Kind 43: the object takes its other contents back. An object its layer no longer holds has
// nothing to take them into, and the step ends there.
UndoData* exchange_vec_object_contents(c_undo_vec_object_contents& record)
{
    Layer* layer = record.layer;
    if (!layer || !layer->image || layer->image->objects.index_of(record.object) < 0 || !record.other)
        return nullptr;
    // A swap, not a copy: afterwards record.other holds what the object showed until now. The
    // inverse takes that same pointer, and applying it swaps the two back.
    layer->swap_vec_object_contents(record.object, record.other);
    auto* inverse = new c_undo_vec_object_contents(layer, record.object, record.other);
    record.other = nullptr;   // the inverse holds it
    return inverse;
}

UndoData* apply_del_layer(Pic& pic, UndoDelLayer& record)
{
    Layer* layer = record.layer;
    // Made before the insertion, while the current layer is still the one from before this step;
    // apply_new_layer makes that layer current again when the inverse is applied.
    auto inverse = std::make_unique<UndoNewLayer>(layer, pic.current_layer());
    insert_layer(pic, record.index, layer);
    // The list holds the layer from here on, so the record gives up its pointer.
    record.layer = nullptr;
    pic.rebuild_tree();
    pic.invalidate_layer(layer);
    layers_restored(pic, layer, layer);
    return inverse.release();
}

UndoData* apply_del_layers(Pic& pic, UndoDelLayer2& record)
{
    // The inverse copies the layer pointers before the record's list is emptied below; the
    // invalidation and the listeners then use the inverse's list.
    auto inverse = std::make_unique<UndoNewLayer2>(pic.current_layer());
    for (int i = 0; i < record.layers.size(); ++i)
        inverse->layers.push_back(record.layers[i]);
    // Top first, each at the lowest index: the earlier ones move up and the order comes back.
    for (int i = 0; i < record.layers.size(); ++i)
        insert_layer(pic, record.index, record.layers[i]);
    // With index 2 and layers A, B, C (top first), A lands at 2, B pushes it to 3, and C pushes
    // them to 3 and 4: C, B, A from the bottom up. The list now holds them, so the record lets go.
    record.layers.resize(0);
    pic.rebuild_tree();
    for (int i = 0; i < inverse->layers.size(); ++i)
        pic.invalidate_layer(inverse->layers[i]);
    // The topmost layer stands for the whole group in the notification. The current layer comes
    // from the record, unlike apply_del_layer, which selects the restored layer.
    layers_restored(pic, inverse->layers.empty() ? nullptr : inverse->layers[0], record.current_before);
    return inverse.release();
}

UndoData* apply_new_layers(Pic& pic, const UndoNewLayer2& record)
{
    return pic.layer_ops->delete_layers_record(record.layers, record.current_before);
}

// Gives the lower layer its pixels, mask and opacity back and puts the upper layer above it again.
// The inverse keeps no pixels, only the upper layer: redo runs the merge anew.
UndoData* apply_merge_down(Pic& pic, UndoMergeDown& record)
{
    auto inverse = std::make_unique<RedoMergeDown>(record.upper);
    Layer* lower = record.lower;
    for (int row = 0; record.saved && row < record.marks.rows; ++row)
        for (int col = 0; col < record.marks.cols; ++col) {
            // Only marked tiles are exchanged; the others keep the lower layer's present content.
            // Without saved tiles the outer loop ends at once.
            if (!record.marks.get(col, row))
                continue;
            swap_tile_content(*record.saved->tile(col, row), *lower->base_tile(col, row));
            pic.mark_tile_changed(lower, col, row);
        }
    // The flag decides, not the pointer: a null mask in the record with the flag set leaves the
    // lower layer without a mask.
    if (record.mask_taken) {
        delete lower->mask;
        lower->mask = record.mask;
        record.mask = nullptr;
    }
    insert_layer(pic, record.index, record.upper);
    record.upper = nullptr;
    pic.rebuild_tree();
    pic.layer_ops->set_opacity(lower, record.lower_opacity);
    // record.upper is null by now, so the layer is read from the inverse.
    layers_restored(pic, inverse->upper, record.current_before);
    return inverse.release();
}

UndoData* apply_convert_layer(Pic& pic, UndoConvertLayer& record)
{
    UndoData* inverse = pic.layer_ops->convert_layer_record(record.layer, record.value_before, record.grid);
    // Cleared only after the conversion has returned: if it throws, the record still holds the
    // grid.
    record.grid = nullptr;
    return inverse;
}

// The record names layers but no earlier values: toggling the same layers again takes the step
// back.
UndoData* apply_layers_visible(Pic& pic, const UndoLayersVisible& record)
{
    return pic.layer_ops->toggle_visible_record(record.layers);
}

UndoData* apply_channel_name(Pic& pic, UndoChannelName& record)
{
    AlphaChannel* channel = record.channel;
    // Reads the present name before it is overwritten. The same record type serves both
    // directions, so undo and redo alternate between the two names.
    auto inverse = std::make_unique<UndoChannelName>(channel->name, channel);
    channel->name = record.before;
    pic.listeners.notify(&PicListener::alpha_channel_name_changed, channel);
    return inverse.release();
}

UndoData* apply_alpha_save_select(UndoAlphaSaveSelect& record)
{
    AlphaChannel* channel = record.channel;
    // The tiles change hands by pointer: the channel's present ones go to the inverse, the
    // record's to the channel, and the record is left with none.
    auto inverse = std::make_unique<UndoAlphaSaveSelect>(channel, channel->tiles);
    channel->tiles = record.old_tiles;
    record.old_tiles = nullptr;
    return inverse.release();
}

UndoData* apply_del_alpha(Pic& pic, UndoDelAlpha& record)
{
    UndoData* inverse = pic.insert_alpha_channel_record(record.channel, record.index);
    record.channel = nullptr;
    return inverse;
}

// The cast is unchecked. The kind must already have settled the record's type, or the fields of
// another type are read.
template <class Record>
const Record& as(const UndoData& record)
{
    return static_cast<const Record&>(record);
}

// The dispatcher holds a non-const record, so it gets this overload; handlers that move pointers
// out of a record need it.
template <class Record>
Record& as(UndoData& record)
{
    return static_cast<Record&>(record);
}

}  // namespace

void Pic::push_undo(UndoData* record)
{
    // The lift record of an object still out may be among the oldest records the limit drops.
    const int lift = last_lift ? stacks.undo.index_of(last_lift) : -1;
    // With 60 records and a limit of 50, a lift at index 9 is forgotten and one at 10 is kept.
    // Below the limit the difference is negative and nothing is forgotten.
    if (record && lift >= 0 && lift < stacks.undo.size() - undo_limit())
        last_lift = nullptr;
    // The namespace must be named: inside the class the bare name finds this member, which takes
    // no picture.
    paint::push_undo(*this, record);
}

void Pic::mark_saved()
{
    push_undo(new c_undo_saved);
}

int32_t Pic::undo()
{
    // A refresh held back is dealt with before the engine changes the picture.
    flush_held_refresh();
    return paint::undo(*this);
}

int32_t Pic::redo()
{
    flush_held_refresh();
    return paint::redo(*this);
}

bool Pic::can_undo() const
{
    // A stroke whose end waits is what undo takes back: it finishes the stroke first.
    return stroke_end_waits || paint::can_undo(stacks, painting());
}

bool Pic::can_redo() const
{
    return paint::can_redo(stacks, painting());
}

void Pic::clear_redo()
{
    stacks.clear_redo();
}

void Pic::clear_undo()
{
    // last_lift points at a record of the undo stack, so it is forgotten before the stack is
    // cleared. During a stroke replay, when replaying is set, it is left alone.
    if (!stacks.replaying)
        last_lift = nullptr;
    stacks.clear_undo();
}

UndoData* Pic::apply_undo_record(UndoData& record)
{
    return paint::apply_undo_record(*this, record);
}

void Pic::notify_modified()
{
    listeners.notify(&PicListener::modified);
}

// Makes no undo record. The paper is told even when announce is false; listeners and plugins run
// after the switch, hence the old layer is passed along.
void Pic::replace_current_layer(Layer* layer, bool announce)
{
    Layer* old = active_layer;
    active_layer = layer;
    paper->layer_changed(layer);
    if (!announce)
        return;
    listeners.notify(&PicListener::current_layer_changed, layer, old);
    plugin_notify_current_layer(handle_of(layer), handle_of(old));
}

// Each case applies the step and returns its inverse without pushing it, so one dispatcher serves
// undo and redo. Cases therefore call the functions that return a record, such as
// vector_redo_record, not delete_vector_stroke, which pushes one. The result may be null, as for
// object contents whose object has left its layer.
UndoData* Pic::apply_record(UndoData& record)
{
    PicLayerOps& ops = *layer_ops;
    switch (record.kind) {
    case UNDO_CANVAS_SIZE: return undo_canvas_size_record(as<UndoCanvasSize>(record));
    case REDO_CANVAS_SIZE: {
        const auto& r = as<RedoCanvasSize>(record);
        return canvas_size_record(r.left, r.top, r.right, r.bottom);
    }
    case UNDO_PAINT: return apply_paint_record(*this, record);
    case UNDO_SELECT: return apply_select_record(*this, record);
    case UNDO_SELECT_REVERSE: return invert_selection_record(&as<UndoSelectReverse>(record));
    case UNDO_NEW_LAYER: return apply_new_layer(*this, as<UndoNewLayer>(record));
    case UNDO_DUPLICATE_LAYER: return apply_duplicate_layer(*this, as<UndoDuplicateLayer>(record));
    case UNDO_DEL_LAYER: return apply_del_layer(*this, as<UndoDelLayer>(record));
    case UNDO_MERGE_DOWN: return apply_merge_down(*this, as<UndoMergeDown>(record));
    case REDO_MERGE_DOWN: return ops.merge_down_record(as<RedoMergeDown>(record).upper);
    case UNDO_LAYER_OPACITY: {
        const auto& r = as<UndoLayerOpacity>(record);
        return ops.set_opacity_record(r.layer, r.before);
    }
    case UNDO_LAYER_BLEND_MODE: {
        const auto& r = as<UndoLayerBlendMode>(record);
        return ops.set_blend_mode_record(r.layer, r.key_before, r.kernel_before);
    }
    case UNDO_LAYER_VISIBLE: {
        const auto& r = as<UndoLayerVisible>(record);
        return ops.set_visible_record(r.layer, r.before);
    }
    case UNDO_LAYER_CLIPPING: {
        // This kind is carried by UndoLayerGroupPrev; as the cast is unchecked, the pairing must
        // match where the record is made.
        const auto& r = as<UndoLayerGroupPrev>(record);
        return ops.set_clipping_record(r.layer, r.before);
    }
    case UNDO_LAYER_NAME: {
        const auto& r = as<UndoLayerName>(record);
        return ops.set_name_record(r.layer, r.before);
    }
    case UNDO_CHANNEL_NAME: return apply_channel_name(*this, as<UndoChannelName>(record));
    case UNDO_MOVE_SELECT: return undo_move_select_record(as<UndoMoveSelect>(record));
    case REDO_MOVE_SELECT: {
        const auto& r = as<RedoMoveSelect>(record);
        return replay_move_record(r.layer, r.dx, r.dy);
    }
    case UNDO_MOVE_SELECT2: return undo_move_select2_record(as<c_undo_move_select2>(record));
    case REDO_MOVE_SELECT2: {
        const auto& r = as<RedoMoveSelect2>(record);
        return float_from_move_record(r.layer, r.dx, r.dy);
    }
    case UNDO_MOVE_LAYER: {
        const auto& r = as<UndoMoveLayer>(record);
        return ops.move_layer_record(r.layer, r.before);
    }
    case UNDO_ALPHA_SAVE_SELECT: return apply_alpha_save_select(as<UndoAlphaSaveSelect>(record));
    case UNDO_NEW_ALPHA: return remove_alpha_channel_record(as<UndoNewAlpha>(record).channel);
    case UNDO_DEL_ALPHA: return apply_del_alpha(*this, as<UndoDelAlpha>(record));
    case UNDO_VEC_BRUSH: {
        const auto& r = as<c_undo_vec_brush>(record);
        return vector_redo_record(*this, r.layer, r.stroke);
    }
    case REDO_VEC_BRUSH: {
        auto& r = as<c_redo_vec_brush>(record);
        // The replay paints into the current layer, and rerender_vector_stroke does not select it
        // itself, as vector_transform_record does.
        set_current_layer(r.layer);
        UndoData* inverse = paint::rerender_vector_stroke(*this, stroke_replay_engine(), r.layer, r.stroke);
        r.stroke = nullptr;   // back in its layer
        return inverse;
    }
    case UNDO_VEC_BRUSH_TRANSFORM: {
        auto& r = as<c_undo_vec_brush_transform>(record);
        // The stroke swaps contents with points_before, which then holds the present ones and
        // passes to the inverse.
        UndoData* inverse =
            vector_transform_record(*this, stroke_replay_engine(), r.layer, nullptr, r.stroke, r.points_before);
        r.points_before = nullptr;   // the inverse holds it
        return inverse;
    }
    case UNDO_VEC_TRANSFORM3: return apply_vec_transform3_record(*this, as<c_undo_vec_transform3>(record));
    case UNDO_NEW_LAYERS: return apply_new_layers(*this, as<UndoNewLayer2>(record));
    case UNDO_DEL_LAYERS: return apply_del_layers(*this, as<UndoDelLayer2>(record));
    case UNDO_MOVE_FOLDER: {
        const auto& r = as<UndoMoveFolder>(record);
        return ops.move_folder_record(r.layer, r.before);
    }
    case UNDO_FLIP_LAYER_H: return flip_layer_horizontal_record(*this, as<UndoHReverseLayer>(record).layer);
    case UNDO_FLIP_LAYER_V: return flip_layer_vertical_record(*this, as<UndoVReverseLayer>(record).layer);
    case UNDO_LAYERS_VISIBLE: return apply_layers_visible(*this, as<UndoLayersVisible>(record));
    case UNDO_CONVERT_LAYER: return apply_convert_layer(*this, as<UndoConvertLayer>(record));
    case UNDO_VEC_OBJECT_CONTENTS: return exchange_vec_object_contents(as<c_undo_vec_object_contents>(record));
    // Thrown before anything in the picture has changed. It is a string literal, so a handler must
    // catch const char*, not std::exception.
    default: throw "error";
    }
}

}  // namespace paint
