/*
 * Ends a free transform by dropping the lifted content into its layer or by putting it back. For a
 * folder, the preview's lift is undone and each inner layer goes through its own lift, build and
 * commit, the records gathering in one undo set. Records travel as raw pointers, so each ending
 * either hands the main source's record to the undo stack or deletes it, and then clears the
 * source's pointer.
 */
#include "paint/filter/transform_apply.h"

#include <memory>

#include "paint/base/utility.h"
#include "paint/filter/transform_src.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_records.h"

namespace paint {

namespace {

bool built_with(const c_transform_src& src, const transform_params& p)
{
    return src.offset_x == p.offset_x && src.offset_y == p.offset_y && src.scale == p.scale && src.angle == p.angle;
}

void drop_preview(Pic& pic)
{
    if (!pic.float_object)
        return;
    // The target is read from the object, so its layer is marked before the object is deleted.
    if (pic.float_object->target)
        pic.invalidate_layer(pic.float_object->target);
    delete pic.float_object;
    pic.float_object = nullptr;
    pic.flush_sheet();
}

// Lifts, transforms and drops one layer inside the folder; returns its record.
UndoPaintData* transform_inner_layer(Pic& pic, Layer* layer, const c_transform_src& main,
                                     const transform_params& p)
{
    debug_print_line(layer->name);
    c_transform_src src(layer, main.view);
    // Owns the record until the release below, so a throw from build or the commit frees it.
    std::unique_ptr<UndoPaintData> record(src.undo_record);
    src.anti_alias = main.anti_alias;
    FloatObject* object = src.build(p.offset_x, p.offset_y, p.scale, p.angle, pic.float_object);
    object->target = layer;
    pic.invalidate_layer(layer);
    pic.pending_record = record.get();
    pic.commit_float_pending();
    return record.release();
}

void apply_to_folder(Pic& pic, const c_transform_src& main, Layer* folder, const transform_params& p)
{
    drop_preview(pic);
    auto set = std::make_unique<UndoSet>();
    try {
        for (int i = 0; i < pic.layer_count(); ++i) {
            Layer* layer = pic.layer_at(i);
            if (layer_is_inside(folder, layer) && !layer->is_folder() && !layer->is_end_marker())
                set->add(transform_inner_layer(pic, layer, main, p));
        }
    } catch (...) {
        // The layers already dropped stay undoable.
        drop_preview(pic);
        // An empty set is not pushed; the unique_ptr frees it as the exception leaves.
        if (set->members.size() > 0)
            pic.push_undo(set.release());
        throw;
    }
    pic.push_undo(set.release());
    pic.flush_sheet();
}

}  // namespace

void apply_transform(c_transform_src& main, Layer* begun, const transform_params& p)
{
    Pic& pic = *main.layer->picture();
    if (begun && begun->is_folder()) {
        // The folder's own lift only showed the preview: its layers are transformed one by one.
        main.put_back();
        delete main.undo_record;
        main.undo_record = nullptr;
        apply_to_folder(pic, main, begun, p);
        return;
    }
    // A failure here leaves the record with the source, for the caller's cancel.
    if (!pic.float_object || !built_with(main, p))
        main.build(p.offset_x, p.offset_y, p.scale, p.angle, pic.float_object);
    // Cleared before the push, so a later cancel_transform cannot delete a record that the undo
    // stack holds.
    UndoPaintData* record = main.undo_record;
    main.undo_record = nullptr;
    pic.float_object->target = main.layer;
    pic.pending_record = record;
    pic.push_undo(record);
    pic.commit_float_pending();
}

void cancel_transform(c_transform_src& main)
{
    Pic& pic = *main.layer->picture();
    // The tiles go back while the record still exists, the same order as in the folder case of
    // apply_transform. Deleting a null record does nothing.
    main.put_back();
    drop_preview(pic);
    delete main.undo_record;
    main.undo_record = nullptr;
}

}  // namespace paint
