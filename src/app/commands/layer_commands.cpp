// The layer block: new vector, 1-bit and 8-bit layers, the layer colour, clipping, names,
// exports, moving and choosing layers, the layer-mask edit mode, the mask and selection
// exchanges and the conversions.
#include <cstdint>

#include "app/commands/save_commands.h"
#include "app/core/windows.h"
#include "app/core/app_object.h"
#include "app/core/view_ops.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/command_handlers.h"
#include "app/core/dialog_launchers.h"
#include "app/core/plugin_events.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"
#include "paint/tiles/tiles.h"
#include "paint/tools/tool_types.h"

namespace paint {

namespace {

constexpr int kPluginStateLayerMaskEdit = 4;

Layer* current_layer_or_null(Pic* pic) { return pic ? pic->current_layer() : nullptr; }

bool is_one_or_eight_bit(const Layer* layer) { return layer->color_mode == 1 || layer->color_mode == 2; }

// The packed colour of set_color_mode: the mode in the low byte, then red, green, blue.
uint32_t packed_color(uint8_t mode, Rgb rgb)
{
    // Mode 1 with red 0x10, green 0x20 and blue 0x30 gives 0x30201001. The casts come before the
    // shifts so that a blue of 128 or more does not run into the sign bit of an int.
    return mode | uint32_t(rgb.r) << 8 | uint32_t(rgb.g) << 16 | uint32_t(rgb.b) << 24;
}

// The picture must not be null. Without a current layer there is no place to insert at, so the
// result is null and the callers below stop without changing the picture.
Layer* new_layer_above_current(Pic* pic)
{
    Layer* current = pic->current_layer();
    if (!current)
        return nullptr;
    return pic->new_layer(layer_index_above(pic, current));
}

// A new layer of colour mode 1 or 2 in the select colour above the current one, made current.
void new_colored_layer(Pic* pic, uint8_t mode)
{
    Layer* layer = new_layer_above_current(pic);
    if (!layer)
        return;
    // The colour is set before the layer becomes current, so whatever reacts to the change of
    // current layer already finds the final mode and colour.
    layer->set_color_mode(packed_color(mode, selected_color()));
    pic->set_current_layer(layer);
}

void new_stroke_layer(Pic* pic)
{
    Layer* layer = new_layer_above_current(pic);
    if (!layer)
        return;
    // The second vector flag is what sets this layer apart from a plain raster one. It too is set
    // before the layer becomes current.
    layer->vector_flags[1] = 1;
    pic->set_current_layer(layer);
}

// The layer and every tile record of its grid take the select colour; the modes stay.
void recolor_layer(Pic* pic, Layer* layer)
{
    const Rgb rgb = selected_color();
    layer->color[0] = rgb.r;
    layer->color[1] = rgb.g;
    layer->color[2] = rgb.b;
    // The colour is held twice, in the layer and in each tile record of the base grid, so both
    // have to be written or the two copies would disagree.
    Tiles* grid = layer->image->base;
    for (int row = 0; row < grid->rows(); ++row)
        for (int col = 0; col < grid->cols(); ++col) {
            Tile* tile = grid->tile(col, row);
            tile->r = rgb.r;
            tile->g = rgb.g;
            tile->b = rgb.b;
        }
    pic->invalidate_layer(layer);
}

// The mode is global rather than part of a picture, so this works with no picture open. The
// plug-ins and the tool cursor are told after the flip and therefore see the new value.
void flip_layer_mask_edit_mode()
{
    layer_mask_edit_mode = layer_mask_edit_mode ? 0 : 1;
    plugin_notify_app_state_changed(kPluginStateLayerMaskEdit);
    update_tool_cursor();
}

// Enable rule for the ids outside 0x8553 to 0x8582. The order of the tests matters: the ids
// handled before the drawing test stay available during a stroke, the rest are refused until it
// ends.
bool layer_rule(int32_t id, Pic* pic, Layer* layer)
{
    if (id == 0x8537 || id == 0x8540)
        return pic != nullptr;
    if (id == 0x8541)
        return layer && layer_is_vector_layer(layer);
    if (current_view_is_drawing())
        return false;
    switch (id) {
    case 0x8505:
    case 0x8507:
    case 0x8513:
    case 0x8514:
    case 0x852A:
    case 0x853C: return pic != nullptr;
    case 0x8516: return layer && is_one_or_eight_bit(layer);
    // Set and clear are separate commands with opposite rules, so for a given current layer just
    // one of 0x8520 and 0x8521 is enabled.
    case 0x8520: return layer && !layer->clipping;
    case 0x8521: return layer && layer->clipping;
    case 0x8538: return layer != nullptr;
    case 0x8550: return listed_layer_below(pic) != nullptr;
    case 0x8551: return listed_layer_above(pic) != nullptr;
    default: return false;
    }
}

// Enable rule for 0x8553 to 0x8582. The picture and layer may both be null, so the two flags
// computed below already include those tests.
bool stack_rule(int32_t id, Pic* pic, Layer* layer)
{
    if (id == 0x8577)
        return true;
    if (current_view_is_drawing())
        return false;
    const bool selection = pic && pic->has_selection;
    const bool masked = layer && layer->has_mask();
    switch (id) {
    // The rule asks the same target function that the command uses, so a move is offered exactly
    // when there is a layer to move to.
    case 0x8553: return move_up_target(pic) != nullptr;
    case 0x8554: return move_down_target(pic) != nullptr;
    case 0x8570: return true;
    case 0x8571:
    case 0x8573: return masked;
    case 0x8572: return selection && layer;
    case 0x8574:
    case 0x8575: return selection && masked;
    case 0x8576: return selection;
    // The two conversions exclude each other: 0x8580 needs colour mode 2, while 0x8582 needs a
    // mode other than 1 and 2. Folders get neither.
    case 0x8580: return layer && layer->color_mode == 2 && !layer->is_folder();
    case 0x8582: return layer && !is_one_or_eight_bit(layer) && !layer->is_folder();
    default: return false;
    }
}

// The nearest layer from the index on, stepping by `step`, whose flag is set.
Layer* nearest_flagged(Pic* pic, int from, int step, uint8_t Layer::*flag)
{
    // Both bounds are tested on each turn because the step may go either way. A start of -1, as
    // when searching below the bottom layer, skips the loop and gives null.
    for (int i = from; i >= 0 && i < pic->layer_count(); i += step)
        if (pic->layer_at(i)->*flag)
            return pic->layer_at(i);
    return nullptr;
}

// The layer the search starts below: an open folder's end marker, else the layer itself.
int move_down_start(Pic* pic, Layer* layer)
{
    // An open folder's contents lie between it and its end marker, at lower indexes. With the
    // folder at 5 and its marker at 2, the search for a move down begins at 1, so the folder is
    // not moved into itself.
    if (layer->is_open_folder())
        return pic->index_of(pic->find_folder_end(layer));
    return pic->index_of(layer);
}

}  // namespace

// Null without a picture, a current layer or a listed layer further down. Layers that are not
// listed are stepped over rather than ending the search.
Layer* listed_layer_below(Pic* pic)
{
    Layer* layer = current_layer_or_null(pic);
    return layer ? nearest_flagged(pic, pic->index_of(layer) - 1, -1, &Layer::listed) : nullptr;
}

Layer* listed_layer_above(Pic* pic)
{
    Layer* layer = current_layer_or_null(pic);
    return layer ? nearest_flagged(pic, pic->index_of(layer) + 1, 1, &Layer::listed) : nullptr;
}

// Unlike choosing a layer, moving one looks at the flag outside_closed, so layers inside a closed
// folder are passed over as destinations.
Layer* move_up_target(Pic* pic)
{
    Layer* layer = current_layer_or_null(pic);
    return layer ? nearest_flagged(pic, pic->index_of(layer) + 1, 1, &Layer::outside_closed) : nullptr;
}

Layer* move_down_target(Pic* pic)
{
    Layer* layer = current_layer_or_null(pic);
    if (!layer)
        return nullptr;
    Layer* target = nearest_flagged(pic, move_down_start(pic, layer) - 1, -1, &Layer::outside_closed);
    // A closed folder counts as one block when moving down: the destination is its end marker, so
    // the layer passes the whole folder instead of landing among its contents.
    return target && target->is_closed_folder() ? pic->find_folder_end(target) : target;
}

// The range here must stay the same as the one in run_layer_stack_command; otherwise an id would
// be enabled by one block and run by the other.
bool is_layer_command_enabled(int32_t id)
{
    Pic* pic = get_current_pic();
    Layer* layer = current_layer_or_null(pic);
    if (id >= 0x8553 && id <= 0x8582)
        return stack_rule(id, pic, layer);
    return layer_rule(id, pic, layer);
}

// The result tells whether the id belongs to this block, not whether anything changed. Ids inside
// the range without a case also return true, which keeps run_layer_command from trying them.
bool run_layer_stack_command(int32_t id)
{
    if (id < 0x8553 || id > 0x8582)
        return false;
    // Handled before the picture lookup because the mode switch needs neither a picture nor a
    // layer.
    if (id == 0x8570) {
        flip_layer_mask_edit_mode();
        return true;
    }
    Pic* pic = get_current_pic();
    Layer* layer = current_layer_or_null(pic);
    if (!layer)
        return true;
    PicLayerOps& ops = *pic->layer_ops;
    switch (id) {
    case 0x8553:
        // The target is looked up again here, and a null one leaves the stack alone, so running
        // the command at the top of the stack is harmless.
        if (Layer* target = move_up_target(pic))
            ops.move_layer(layer, pic->index_of(target));
        break;
    case 0x8554:
        if (Layer* target = move_down_target(pic))
            ops.move_layer(layer, pic->index_of(target));
        break;
    case 0x8571: pic->selection_from_layer_mask(layer); break;
    case 0x8572: pic->set_layer_mask_from_selection(layer); break;
    case 0x8573: pic->add_layer_mask_to_selection(layer); break;
    case 0x8574: pic->subtract_layer_mask_from_selection(layer); break;
    case 0x8575: pic->add_selection_to_layer_mask(layer); break;
    case 0x8576: pic->subtract_selection_from_layer_mask(layer); break;
    case 0x8580: ops.convert_layer(layer, 0); break;
    case 0x8582: ops.convert_layer(layer, 2); break;
    default: break;
    }
    return true;
}

// Works in three stages: the stack block, then commands that need only a picture, then commands
// that also need a current layer. A new command belongs in the stage that matches what it
// dereferences. The enable rules are not consulted here.
void run_layer_command(int32_t id)
{
    if (run_layer_stack_command(id))
        return;
    Pic* pic = get_current_pic();
    Layer* layer = current_layer_or_null(pic);
    c_app0* app = get_c_app0();
    if (!pic)
        return;
    // The current layer may still be null in this switch, so these cases must not dereference it.
    switch (id) {
    case 0x8505: new_stroke_layer(pic); return;
    case 0x8507: insert_vector_layer_above(pic, layer); return;
    case 0x8513: new_colored_layer(pic, 1); return;
    case 0x8514: new_colored_layer(pic, 2); return;
    case 0x8540:
        if (app)
            load_layer_strokes(*app, pic);
        return;
    default: break;
    }
    if (!layer)
        return;
    switch (id) {
    case 0x8516: recolor_layer(pic, layer); break;
    case 0x8520: pic->layer_ops->set_clipping(layer, 1); break;
    case 0x8521: pic->layer_ops->set_clipping(layer, 0); break;
    case 0x852A: edit_layer_name(layer); break;
    case 0x8537:
        if (app)
            export_layer_png(*app, pic, layer);
        break;
    case 0x8538: pic->set_current_layer_only(!pic->current_layer_only); break;
    case 0x853C: pic->layer_ops->set_protect_alpha(layer, layer->protect_alpha ? 0 : 1); break;
    case 0x8541:
        if (app)
            save_layer_strokes(*app, pic, layer);
        break;
    case 0x8550:
        // Changes only which layer is current; the order of the stack stays as it is.
        if (Layer* target = listed_layer_below(pic))
            pic->set_current_layer(target);
        break;
    case 0x8551:
        if (Layer* target = listed_layer_above(pic))
            pic->set_current_layer(target);
        break;
    default: break;
    }
}

}  // namespace paint
