/*
 * Turns mouse, key, wheel and tablet input on a canvas into tool actions on its picture. A left
 * press is offered in turn to the free transform, a waiting script, the active mode, the ruler and
 * last the tool, with vector layers branching off to their own handlers. The press fixes
 * press_tool, press_stroke_mode and, for object-based tools, tools->current; drag and release
 * follow these. Tablet packets reach the brush engine separately, through feed_tablet_packets, and
 * only while stroke_open is set. An exception in a mouse press, move or release ends in
 * close_open_gesture, which resets this shared state.
 */
#include "paint/canvas/canvas_view.h"

#include <algorithm>
#include <cmath>

#include "paint/base/modifier_keys.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/canvas/call_log.h"
#include "paint/canvas/ctools.h"
#include "paint/fill/fill_regions.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paint.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_registry.h"
#include "paint/seams/app_tool_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/script_services.h"
#include "paint/seams/stroke_options.h"
#include "paint/seams/zoom_steps.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "paint/base/input_devices.h"
#include "paint/tools/tabletpc_tablet.h"
#include "paint/tools/wintab_tablet.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "paint/view/view_host.h"
#include "paint/view/view_services.h"
#include "platform/win32_time.h"
#include "platform/win32_trace.h"
#include "platform/win32_window.h"

namespace paint {

// Calls of feed_tablet_packets since the last full redo of the corrected stroke. Both counters are
// globals, so all views share them.
int32_t g_packet_counter = 0;
// Index in the tablet's packet list of the first packet not yet drawn; packets before it are
// skipped between two full redos.
int32_t g_fed_index = 0;

namespace {

// The display flags and their keys in the main settings file.
const char* const kFlagKeys[3] = {"n30006", "n30007", "n30008"};

// A flag missing from the settings file reads as on, because the default is 1. The index must
// match the order in which the destructor writes the flags back.
bool read_flag(int index)
{
    return config_get_int(get_main_config(), kFlagKeys[index], 1) != 0;
}

// The recorded stroke nearest to the picture point over the visible layers; null without one.
c_pen_points* nearest_visible_stroke(const Pic& pic, double x, double y)
{
    c_pen_points* best = nullptr;
    double best_distance = 0;
    const vec::Point point{x, y};
    for (int i = 0; i < pic.layer_count(); ++i) {
        const Layer* layer = pic.layer_at(i);
        // Only the layer's own visible flag is tested here; the state of a folder around it is not
        // looked at.
        if (!layer || !layer->visible)
            continue;
        c_pen_points* stroke = layer->nearest_stroke(point);
        if (!stroke)
            continue;
        const double d = stroke->distance_to(point);
        // The strict comparison keeps the first stroke found when two are equally near, so on a
        // tie the lower layer index wins.
        if (!best || d < best_distance) {
            best = stroke;
            best_distance = d;
        }
    }
    return best;
}

// What the tool state, the fill tools and the brush engine reach of a view through the
// canvas-view services; the eyedropper's mode is the tool state's.
void install_view_hooks()
{
    // This runs for each view constructed. Repeating it is harmless because the lambdas capture
    // nothing and get their view as an argument, so a later view installs the same functions
    // again.
    set_eyedropper_mode_source(&tool_modes::spuit);
    set_tool_cursor_id_source([] { return static_cast<int>(tool_cursor_id(get_current_tool())); });
    canvas_view_access& hooks = canvas_view_hooks();
    hooks.picture = [](CanvasView* view) { return view->pic; };
    hooks.cursor_pos = [](CanvasView* view, double out[2]) {
        int p[2];
        view->cursor_client_pos(p);
        out[0] = p[0];
        out[1] = p[1];
    };
    hooks.render_buffer = [](CanvasView* view) { return view->render_buffer.get(); };
    hooks.canvas = [](CanvasView* view) { return view->surface; };
    hooks.left_held = [](CanvasView* view) { return view->left_held; };
    hooks.begin_temp_tool = [](CanvasView* view, int key) { view->begin_temp_view_tool(key); };
    hooks.end_temp_tool = [](CanvasView* view, int key) { view->end_temp_view_tool(key); };
    hooks.mirror_axis = [](CanvasView* view, double out[2]) {
        out[0] = view->mirror_mode.axis_anchor[0];
        out[1] = view->mirror_mode.axis_anchor[1];
    };
    hooks.rotation = [](CanvasView* view) { return view->angle; };
    hooks.mirrored = [](CanvasView* view) { return view->mirror_x != 0; };
    hooks.rot_symmetry_center = [](CanvasView* view, double out[2]) {
        out[0] = view->rot_symmetry_centre_x;
        out[1] = view->rot_symmetry_centre_y;
    };
    hooks.mirror_axis_angle = [](CanvasView* view) { return view->mirror_mode.axis_angle; };
}

}  // namespace

CanvasView::CanvasView(view_host* host_, TCanvas* surface_, Pic* picture)
    : PicView(host_, picture), surface(surface_)
{
    // The hooks and the canvas handle are set up before the tools are built, so the services can
    // already reach this view when c_ctools is constructed with it.
    install_view_hooks();
    register_canvas_handle(this);
    tools = new c_ctools(this);
    // Indices 0, 1 and 2 here pair with the array order in the destructor; changing one side alone
    // would swap the saved settings.
    smoothing = read_flag(0);
    quick_supersampling = read_flag(1);
    high_quality_pass = read_flag(2);
    size_slider_control.view = this;
    rot_center_mode.view = this;
    mirror_mode.view = this;
    // The mirror axis is reset for the picture's width; without a picture it is reset for width 0.
    mirror_mode.reset(picture ? picture->width : 0);
    // The ghosts start out built for the symmetry of now: only a change redraws the whole view.
    ghost_symmetry = std::max(1, params::rot_symmetry);
    // Stored next to ghost_symmetry, which is clamped to at least 1, so a symmetry setting of 0 or
    // below counts as 1.
    ghost_mirror = params::mirror_on;
}

CanvasView::~CanvasView()
{
    // The tools go first, while the rest of the view they point back to still exists. The pointer
    // is then cleared, which the null tests in set_picture and close_open_gesture rely on.
    delete tools;
    tools = nullptr;
    const uint8_t flags[3] = {smoothing, quick_supersampling, high_quality_pass};
    for (int i = 0; i < 3; ++i)
        config_set_int(get_main_config(), kFlagKeys[i], flags[i] ? 1 : 0);
    // From here the view can no longer be found through its handle, and the current-view global is
    // cleared if it points here, so that neither outlives the object.
    invalidate_canvas_handle(this);
    if (get_current_canvas_view() == this)
        set_current_canvas_view(nullptr);
    // The view owns the ruler clone made by right_down and the records held by pen_log, push_log
    // and ghosts, so they are freed here one by one.
    delete ruler_copy;
    for (int i = 0; i < pen_log.size(); ++i)
        delete pen_log[i];
    for (int i = 0; i < push_log.size(); ++i)
        delete push_log[i];
    for (int i = 0; i < ghosts.size(); ++i)
        delete ghosts[i];
}

// Mouse entries ------------------------------------------------------------------------------

template <class Work>
void CanvasView::guarded(Work work)
{
    // A return inside the work leaves only the lambda, not the calling handler. Every exception
    // type is swallowed here, so callers get no sign that the event failed.
    try {
        work();
    } catch (...) {
        // The event is lost; what the gesture opened is closed, so the next press is taken.
        close_open_gesture();
    }
}

void CanvasView::close_open_gesture()
{
    // The stroke is first ended the normal way. Only if that throws as well is the engine detached
    // from the picture and the paint abandoned, so that the next stroke doesn't find the engine
    // still bound to a half-finished one.
    BrushEngine* engine = brush_engine();
    if (engine && engine->picture) {
        // The picture is remembered before end_stroke, because the failure path clears
        // engine->picture and still needs it to abandon the paint.
        Pic* painted = engine->picture;
        try {
            engine->end_stroke();
        } catch (...) {
            engine->picture = nullptr;
            if (painted->paint_kind != 0)
                abandon_paint(*painted);
        }
    }
    // This also covers paint opened on the view's picture without the engine, or left open after
    // end_stroke. The paint_kind test skips a picture with nothing open.
    if (pic && pic->paint_kind != 0)
        abandon_paint(*pic);
    // The member is read directly instead of through get_tablet, so cleaning up never creates a
    // tablet object that wasn't in use.
    if (tablet) {
        tablet->end_stroke();
        tablet->pen_down = false;
    }
    if (tools)
        tools->airbrush.reset();
    // Without clearing this, mouse_down would refuse every later press as a press during a stroke.
    stroke_open = false;
    press_tool = 0;
}

void CanvasView::mouse_down(int button, int x, int y)
{
    if (!pic)
        return;
    // A second button pressed during an open stroke is dropped before left_held or right_held
    // changes, so the running stroke keeps its state.
    if (stroke_open) {
        OutputDebugStringA("error mousedown drawing");
        return;
    }
    guarded([&] {
        // Whatever the press begins takes the picture as the last stroke left it.
        pic->finish_ended_stroke();
        // Button 0 is the left one; any other number is handled as the right button.
        if (button == 0) {
            left_held = true;
            left_down(x, y, 0);
            return;
        }
        // The capture keeps moves and the release coming to this window when the pointer leaves it
        // during a right drag; mouse_up gives it back.
        if (host && host->window())
            SetCapture(host->window());
        right_held = true;
        right_down(x, y, 0);
    });
}

void CanvasView::mouse_move(int x, int y)
{
    guarded([&] {
        const int tool = get_current_tool();
        if (tool == TOOL_LASSO || tool == TOOL_LASSO_FILL)
            tools->lasso_hover(x, y);
        draw_ghosts(x, y);
        // If both buttons are held, the left gesture gets the move and the right one gets nothing.
        // Hover handling runs only with neither held.
        if (left_held)
            left_drag(x, y, 0);
        else if (right_held)
            right_drag(x, y, 0);
        else
            ruler_hover(x, y, 0);
    });
}

void CanvasView::mouse_up(int button, int x, int y)
{
    if (!pic)
        return;
    guarded([&] {
        if (button == 0) {
            // The held flag is cleared before the handler runs, so a handler that throws can't
            // leave the button marked as down.
            left_held = false;
            left_up(x, y, 0);
            return;
        }
        ReleaseCapture();
        right_held = false;
        right_up(x, y, 0);
    });
}

// Left button, first stage ------------------------------------------------------------------

void CanvasView::left_down(int x, int y, int flags)
{
    // Modifier keys are polled at press and again at release, ahead of the branches below that
    // choose a tool action.
    if (c_tool_data* data = get_tool_data())
        data->poll_modifier_keys();
    // A free transform in state 1 or 2 takes the press whole, even without a transform object. The
    // press is kept both as a picture point and in client pixels, and left_drag measures its steps
    // from the client pixels.
    if (pic->free_transform_state == 1 || pic->free_transform_state == 2) {
        if (c_trans_object* transform = pic->transform_object.get()) {
            picture_point(x, y, transform->picture_point);
            transform->last_x = x;
            transform->last_y = y;
        }
        return;
    }
    // A script is waiting for a point. The press only stores it; the script goes on at release, in
    // left_up.
    if (mouse_input_mode == 1) {
        picture_point(x, y, mouse_input_point);
        return;
    }
    if (active_mode) {
        active_mode->press(x, y, flags);
        return;
    }
    if (!ruler_left_press(x, y))
        tool_press(x, y, flags);
}

void CanvasView::left_drag(int x, int y, int flags)
{
    if (pic && pic->free_transform_state == 1) {
        if (c_trans_object* transform = pic->transform_object.get()) {
            // One pixel down turns by 1 degree, one pixel right by a tenth of a degree. A move of
            // 10 down and 20 right adds 10 + 2 = 12 degrees, about 0.209 radians. The last
            // position is then updated, so each move adds only its own step.
            transform->angle += (y - transform->last_y) * M_PI / 180 + (x - transform->last_x) * M_PI / 1800;
            transform->last_x = x;
            transform->last_y = y;
            pic->update_all_tiles(TILE_DIRTY_VIEW);
        }
        return;
    }
    if ((pic && pic->free_transform_state == 2) || mouse_input_mode == 1)
        return;
    if (active_mode) {
        active_mode->drag(x, y, flags);
        return;
    }
    if (!ruler_left_drag(x, y))
        tool_drag(x, y, flags);
}

void CanvasView::left_up(int x, int y, int flags)
{
    if (c_tool_data* data = get_tool_data())
        data->poll_modifier_keys();
    if (pic->free_transform_state == 1)
        return;
    if (mouse_input_mode == 1) {
        // The wait is closed and the status set before the script resumes, so the script sees a
        // finished request. Status 1 means a point was given; key_down sets 0 when the request is
        // cancelled.
        mouse_input_mode = 0;
        mouse_input_text.clear();
        mouse_input_status = 1;
        resume_script();
        return;
    }
    if (active_mode) {
        active_mode->release(x, y, flags);
        return;
    }
    if (!ruler_left_release(x, y))
        tool_release(x, y, flags);
}

// Raster press, drag and release ------------------------------------------------------------

void CanvasView::tool_press(int x, int y, int flags)
{
    if (!pic)
        return;
    // Vector layers have their own press, drag, release and key handlers. The layer is tested anew
    // at each event, not remembered from the press.
    if (layer_is_vector_layer(pic->current_layer())) {
        vector_press(x, y, flags);
        return;
    }
    erase_layer_label();
    erase_size_circle();
    BrushEngine* engine = brush_engine();
    // Clears the pen status slot, which feed_packet fills from each packet, so the stroke doesn't
    // begin with the status of an earlier packet.
    if (engine)
        engine->pen_orientation[0] = 0;
    // The tool is fixed here for the whole gesture. A temporary tool switch during the drag
    // changes get_current_tool but not what drag and release do.
    press_tool = get_current_tool();
    if (engine)
        engine->tool = press_tool;
    // Cleared so that the object of an earlier press can't take this one. tool_release leaves
    // current set on purpose of nothing more than reach: hover, key up and finish_tool_operation
    // still use the object between presses.
    tools->current = nullptr;
    if (is_brush_tool(press_tool))
        press_brush_tool(x, y, flags);
    else
        press_other_tool(x, y, flags);
    if (tools->current)
        tools->current->press(x, y, flags);
}

void CanvasView::select_tool_object(c_ctool* object)
{
    // Points the shared tool object at this view and its surface before it gets its press. The
    // pointer in current is borrowed; the objects stay held by c_ctools.
    tools->current = object;
    object->surface = tools->surface;
    object->view = this;
    object->owner = tools;
}

void CanvasView::press_brush_tool(int x, int y, int)
{
    Layer* layer = pic->current_layer();
    // A tool that edits the layer refuses to start without a layer, on a hidden one or on a
    // folder. Setting press_tool to 0 returns it to the value it has between gestures.
    if (is_layer_edit_tool(press_tool) && (!layer || !current_layer_is_visible(pic) || layer->is_folder())) {
        press_tool = 0;
        return;
    }
    // Like the tool, the stroke mode is kept for the gesture, so tool_drag and tool_release choose
    // the same branch as the press even if the setting changes.
    press_stroke_mode = get_stroke_mode();
    switch (press_stroke_mode) {
    case 1:
        // On layers that record strokes, Shift and Ctrl turn a freehand press into editing of
        // recorded strokes, with mode 0 for Shift and 1 for Ctrl. On other layers the keys make no
        // difference here and a normal stroke starts.
        if (layer_records_strokes(layer) && match_modifier_keys("shift")) {
            select_tool_object(tools->vec_brush_move.get());
            tools->vec_brush_move->mode = 0;
        } else if (layer_records_strokes(layer) && match_modifier_keys("ctrl")) {
            select_tool_object(tools->vec_brush_move.get());
            tools->vec_brush_move->mode = 1;
        } else {
            tools->freehand_press(x, y);
        }
        break;
    case 2:
        tools->line_press(x, y);
        break;
    case 3:
        tools->polyline_press(x, y);
        break;
    case 4:
        // Ctrl chooses the freehand object only while no subpath is being worked on. Once one
        // exists, the press stays with the curve tool so that the path is continued.
        if (match_modifier_keys("ctrl") && !pic->paths->work_subpath)
            select_tool_object(tools->freehand_tool.get());
        else
            select_tool_object(tools->curve_tool.get());
        break;
    case 5:
        select_tool_object(tools->circle_tool.get());
        break;
    case 6:
        select_tool_object(tools->rect_tool.get());
        break;
    case 7:
        tools->bezier_press(x, y);
        break;
    case 8:
        tools->trace_press(x, y, 0);
        break;
    case 9:
        select_tool_object(tools->rect2_tool.get());
        break;
    default:
        break;
    }
}

void CanvasView::press_other_tool(int x, int y, int flags)
{
    // Two styles meet here: some cases call a press function of c_ctools directly, others only
    // select an object, which tool_press then presses after this returns. A new case should use
    // one style, or the press could be handled twice.
    switch (press_tool) {
    case TOOL_HAND:
        tools->hand_press(x, y, flags);
        break;
    case TOOL_MOVE: {
        Layer* layer = pic->current_layer();
        // A pass-through folder can't be moved; press_tool 0 refuses the gesture.
        if (layer && layer->is_folder() && layer->pass_through)
            press_tool = 0;
        else
            tools->move_press(x, y, flags);
        break;
    }
    case TOOL_MAGIC_WAND:
        fill_at_point(x, y, 0x8C21, TOOL_MAGIC_WAND);
        break;
    case TOOL_BUCKET:
        // The bucket needs a visible current layer, while the magic wand above runs without that
        // test.
        if (!current_layer_is_visible(pic))
            press_tool = 0;
        else
            fill_at_point(x, y, 0x8C20, TOOL_BUCKET);
        break;
    case TOOL_ZOOM:
        tools->zoom_press(x, y, flags);
        break;
    case TOOL_ROTATE:
        tools->rotate_press(x, y, flags);
        break;
    case TOOL_SPUIT:
        log_canvas_call("eyedropper");
        pick_color_at(x, y);
        break;
    case TOOL_PATH:
        tools->path_tool_press(x, y, flags);
        break;
    case TOOL_LASSO:
    case TOOL_LASSO_FILL:
        tools->lasso_press(x, y, flags);
        break;
    case TOOL_SHAPE:
        // Shape modes come in pairs that share one tool object, for example 3 and 4 both use the
        // rectangle object.
        switch (tool_modes::shape) {
        case 1: case 2: select_tool_object(tools->circle_tool.get()); break;
        case 3: case 4: select_tool_object(tools->rect_tool.get()); break;
        case 5: case 6: select_tool_object(tools->curve_tool.get()); break;
        case 7: case 8: select_tool_object(tools->poly_tool.get()); break;
        case 9: case 10: select_tool_object(tools->vec_trace_tool.get()); break;
        default: break;
        }
        break;
    case TOOL_VEC_SHAPE:
        switch (tool_modes::vec_shape) {
        case 2: select_tool_object(tools->circle_tool.get()); break;
        case 4: select_tool_object(tools->rect_tool.get()); break;
        case 6: select_tool_object(tools->vec_curve_tool.get()); break;
        case 7: select_tool_object(tools->vec_freehand_tool.get()); break;
        // Mode 20 acts at once on the press and selects no object.
        case 20: tools->vec_object_insert_node(x, y, flags); break;
        default: break;
        }
        break;
    case TOOL_GRADATION:
    case TOOL_KOMA_GUIDE:
        tools->line_tool_press(x, y, flags);
        break;
    case TOOL_ROTATE_VERTICAL:
        tools->rotate2_press(x, y, flags);
        break;
    case TOOL_CENTRE_VIEW:
        tools->center_view_press(x, y, flags);
        break;
    case TOOL_TILT_ROTATE:
    case TOOL_TILT_ZOOM:
    case TOOL_TILT_ROTATE_ZOOM:
        tools->tilt_gesture_press(x, y, flags);
        break;
    case TOOL_MULTITOUCH:
        tools->multitouch_press(x, y, flags);
        break;
    case TOOL_PICK_LAYER:
        pick_layer_at(x, y, false);
        break;
    case TOOL_PICK_LAYER_NESTED:
        pick_layer_at(x, y, true);
        break;
    case TOOL_PICK_POINT:
        size_tool_press(x, y);
        break;
    case TOOL_ZOOM_IN:
        tools->zoom_in_press(x, y, flags);
        break;
    case TOOL_ZOOM_OUT:
        tools->zoom_out_press(x, y, flags);
        break;
    case TOOL_TEMP_HAND:
        tools->temp_hand_press(x, y, flags);
        break;
    case TOOL_TEMP_ROTATE:
        tools->temp_rotate_press(x, y, flags);
        break;
    case TOOL_RULER_MOVE:
        // The start point is in client pixels. drag_other_tool then runs the same ruler move as a
        // right drag with Space held.
        right_start[0] = x;
        right_start[1] = y;
        break;
    case TOOL_STROKE_ERASER:
        tools->erase_nearest_stroke(x, y, flags);
        break;
    default:
        break;
    }
}

void CanvasView::fill_at_point(int x, int y, int command, int kind)
{
    // The command runs for the fill only, also when the fill fails.
    struct command_scope {
        Pic* pic;
        ~command_scope() { pic->set_running_command(0, nullptr); }
    };
    double p[2];
    picture_point(x, y, p);
    // Pixel indices come from cutting off the fraction. In a picture 100 wide, 99.7 gives 99 and
    // fills the last column, while 100.2 gives 100 and is refused below.
    const int px = static_cast<int>(p[0]), py = static_cast<int>(p[1]);
    // A click on the grey outside the picture fills nothing and leaves no empty undo step.
    if (px < 0 || py < 0 || px >= pic->width || py >= pic->height)
        return;
    pic->set_running_command(command, nullptr);
    command_scope scope{pic};
    if (kind == TOOL_BUCKET)
        bucket_fill_at(this, px, py);
    else
        magic_wand_at(this, px, py);
}

void CanvasView::pick_layer_at(int x, int y, bool nested)
{
    double p[2];
    picture_point(x, y, p);
    const int px = static_cast<int>(p[0]), py = static_cast<int>(p[1]);
    // The nested choice uses a different search of the picture with the same point and the same
    // third argument; the drag case repeats both calls.
    Layer* found = nested ? pic->topmost_layer_at_nested(px, py, 10) : pic->topmost_layer_at(px, py, 10);
    // The label is held while the tool is down.
    layer_label.held = 1;
    draw_layer_label(found, x, y);
    // The layer is switched only when it really changes. Finding no layer keeps the current one,
    // though the label call above still runs with null.
    if (found && found != pic->current_layer())
        pic->set_current_layer(found);
}

void CanvasView::tool_drag(int x, int y, int flags)
{
    if (!pic)
        return;
    if (layer_is_vector_layer(pic->current_layer())) {
        vector_drag(x, y, flags);
        return;
    }
    // An object selected at the press takes the whole drag, so the stroke modes that always select
    // one, such as 5, 6 and 9, have no case in the switch below.
    if (tools->current) {
        tools->current->drag(x, y);
        return;
    }
    if (!is_brush_tool(press_tool)) {
        drag_other_tool(x, y, flags);
        return;
    }
    switch (press_stroke_mode) {
    case 1:
        // A freehand drag counts only while a stroke is open; moves after a press that opened none
        // are ignored.
        if (stroke_open)
            tools->freehand_drag(x, y);
        break;
    case 2:
        tools->line_drag(x, y);
        break;
    case 7:
        tools->bezier_drag(x, y);
        break;
    case 8:
        tools->trace_drag(x, y, flags);
        break;
    default:
        break;
    }
}

void CanvasView::drag_other_tool(int x, int y, int flags)
{
    switch (press_tool) {
    case TOOL_HAND: tools->hand_drag(x, y, flags); break;
    case TOOL_MOVE: tools->move_drag(x, y, flags); break;
    case TOOL_ZOOM: tools->zoom_drag(x, y, flags); break;
    case TOOL_ROTATE: tools->rotate_drag(x, y, flags); break;
    case TOOL_SPUIT:
        log_canvas_call("eyedropper");
        pick_color_at(x, y);
        break;
    case TOOL_PATH: tools->path_tool_drag(x, y, flags); break;
    case TOOL_LASSO:
    case TOOL_LASSO_FILL: tools->lasso_drag(x, y, flags); break;
    case TOOL_TILT_ROTATE: tools->tilt_rotate_drag(x, y, flags); break;
    case TOOL_TILT_ZOOM: tools->tilt_zoom_drag(x, y, flags); break;
    case TOOL_TILT_ROTATE_ZOOM: tools->tilt_rotate_zoom_drag(x, y, flags); break;
    case TOOL_MULTITOUCH: tools->multitouch_drag(x, y, flags); break;
    case TOOL_KOMA_GUIDE: tools->koma_guide_drag(x, y, flags); break;
    case TOOL_PICK_LAYER:
    case TOOL_PICK_LAYER_NESTED: {
        double p[2];
        picture_point(x, y, p);
        const int px = static_cast<int>(p[0]), py = static_cast<int>(p[1]);
        Layer* found = press_tool == TOOL_PICK_LAYER_NESTED ? pic->topmost_layer_at_nested(px, py, 10)
                                                            : pic->topmost_layer_at(px, py, 10);
        // The label is redrawn only when the layer under the pointer changes. The old one is
        // erased first, so two labels never overlap during the drag.
        if (found && found != pic->current_layer()) {
            erase_layer_label();
            draw_layer_label(found, x, y);
            pic->set_current_layer(found);
        }
        break;
    }
    case TOOL_PICK_POINT: size_tool_drag(x, y); break;
    case TOOL_ZOOM_IN: tools->zoom_in_drag(x, y, flags); break;
    case TOOL_TEMP_HAND: tools->temp_hand_drag(x, y, flags); break;
    case TOOL_TEMP_ROTATE: tools->temp_rotate_drag(x, y, flags); break;
    case TOOL_RULER_MOVE: ruler_right_edit(kRulerMove, x, y); break;
    default: break;
    }
}

void CanvasView::tool_release(int x, int y, int flags)
{
    if (!pic)
        return;
    rubber_band_shown = 0;
    if (layer_is_vector_layer(pic->current_layer()))
        vector_release(x, y, flags);
    else if (tools->current)
        tools->current->release(x, y, flags);
    else if (is_brush_tool(press_tool)) {
        // A freehand release needs a stroke that is still open; if the gesture was closed after an
        // error, there is nothing left to finish.
        if (press_stroke_mode == 1 && stroke_open)
            tools->freehand_release(x, y);
        else if (press_stroke_mode == 2)
            tools->line_release(x, y);
    } else {
        release_other_tool(x, y, flags);
    }
    // Reset whichever branch ran, including the vector one, so no later drag or release acts on a
    // finished gesture.
    press_tool = 0;
}

void CanvasView::release_other_tool(int x, int y, int flags)
{
    switch (press_tool) {
    case TOOL_HAND: tools->hand_release(x, y, flags); break;
    case TOOL_ZOOM: tools->zoom_release(x, y, flags); break;
    case TOOL_ROTATE: tools->rotate_release(x, y, flags); break;
    case TOOL_LASSO:
    case TOOL_LASSO_FILL: tools->lasso_release(x, y, flags); break;
    case TOOL_GRADATION: tools->gradation_release(x, y, flags); break;
    case TOOL_ROTATE_VERTICAL: tools->rotate2_release(x, y, flags); break;
    case TOOL_TILT_ROTATE: tools->tilt_rotate_release(x, y, flags); break;
    case TOOL_TILT_ZOOM: tools->tilt_zoom_release(x, y, flags); break;
    case TOOL_TILT_ROTATE_ZOOM: tools->tilt_rotate_zoom_release(x, y, flags); break;
    case TOOL_MULTITOUCH: tools->multitouch_release(x, y, flags); break;
    case TOOL_KOMA_GUIDE: tools->koma_guide_release(x, y, flags); break;
    case TOOL_PICK_LAYER:
    case TOOL_PICK_LAYER_NESTED:
        // The label fades out from now.
        layer_label.time = timeGetTime();
        layer_label.held = 0;
        break;
    case TOOL_PICK_POINT: erase_size_circle(); break;
    case TOOL_ZOOM_IN: tools->zoom_in_release(x, y, flags); break;
    case TOOL_TEMP_ROTATE: tools->temp_rotate_release(x, y, flags); break;
    default: break;
    }
}

// Hover ---------------------------------------------------------------------------------------

void CanvasView::tool_hover(int x, int y, int flags)
{
    if (!pic)
        return;
    c_tablet* pen = get_tablet();
    // The tablet is polled inside a short begin and end pair just to read the pen button. If no
    // packet arrived, pen_button keeps its last value.
    pen->begin_stroke();
    pen->poll(x, y);
    if (pen->packet_count() > 0)
        pen->pen_button = (pen->status & c_tablet::kPenButtonBit) ? 1 : 0;
    pen->end_stroke();
    if (layer_is_vector_layer(pic->current_layer()))
        vector_hover(x, y);
    // The tool is read before update_temp_tool may change it, so the comparison at the end can
    // tell whether the cursor must change.
    const int tool = get_current_tool();
    void* highlight = nullptr;
    if (tool == TOOL_SHAPE && (tool_modes::shape == 9 || tool_modes::shape == 10)) {
        // Holding Shift freezes the highlighted stroke, so the pointer can move away from it.
        // Without Shift the nearest visible stroke is looked up on every hover.
        if (held_modifiers().shift) {
            // The kept stroke may have left its layer (undo) or been freed with its record.
            if (picture_owns_stroke(*pic, static_cast<const c_pen_points*>(trace_highlight)))
                highlight = trace_highlight;
        } else {
            double p[2];
            picture_point(x, y, p);
            highlight = nearest_visible_stroke(*pic, p[0], p[1]);
        }
    }
    // With any other tool or shape mode highlight is null, so leaving the tracing modes also
    // removes the mark. The full redraw is paid for only on a change.
    if (highlight != trace_highlight) {
        trace_highlight = highlight;
        mark_all_cells_dirty();
    }
    c_tool_data* data = get_tool_data();
    if (tool == TOOL_BRUSH_SIZE && data)
        data->drag_brush_size(x, y);
    if (tools->current)
        tools->current->hover(x, y, flags);
    if (tool_edits_curve(tool))
        tools->curve_hover(x, y, flags);
    else if (tool == TOOL_TEMP_HAND)
        tools->temp_hand_hover(x, y, flags);
    else if (tool == TOOL_TEMP_ROTATE)
        tools->temp_rotate_hover(x, y, flags);
    if (!data)
        return;
    c_brush* brush = current_brush();
    // This applies only when the pen button mode is already 2 or 3. An altitude of 651 or more
    // gives 3, while 650 or less gives 2.
    if (brush && brush_int(*brush, 22) == 201 && (data->pen_button_mode == 2 || data->pen_button_mode == 3))
        data->pen_button_mode = pen->altitude > 650 ? 3 : 2;
    // The pen button erases with the selected tool's kind.
    const int fallback = !pen->pen_button ? 0 : data->tool == TOOL_SELECT_BRUSH ? TOOL_SELECT_ERASE : TOOL_ERASE;
    data->update_temp_tool(fallback);
    const int now = get_current_tool();
    if (now != tool)
        set_cursor_all_views(tool_cursor_id(now));
}

// Keys ----------------------------------------------------------------------------------------

void CanvasView::send_key_down(int key, int flags) { key_down(key, flags); }

void CanvasView::send_key_up(int key, int flags) { key_up(key, flags); }

void CanvasView::key_down(int key, int)
{
    // Key 27 is Escape. It ends the script's wait with status 0, meaning no point was given, and
    // the key still goes on to the tool afterwards.
    if (mouse_input_mode == 1 && key == 27) {
        mouse_input_mode = 0;
        mouse_input_text.clear();
        mouse_input_status = 0;
        resume_script();
    }
    tool_key_down(key);
}

void CanvasView::key_up(int key, int)
{
    // Key 16 is Shift. While a curve ruler is being edited, its release goes to the ruler and the
    // tool doesn't see it.
    if (ruler_shown() && params::canvas_option_30501 == 5 && tools->curve_ruler_editing && key == 16) {
        tools->ruler_curve_key(key);
        return;
    }
    tool_key_up(key);
}

void CanvasView::tool_key_down(int key)
{
    if (!pic)
        return;
    if (layer_is_vector_layer(pic->current_layer())) {
        vector_key_down(key);
        return;
    }
    const int tool = get_current_tool();
    const int shape = tool_modes::shape;
    // The first matching branch takes the key, so the order matters for a tool that meets several
    // tests. The choice follows the current tool, not press_tool, because keys also come between
    // presses.
    if (tool_edits_curve(tool))
        tools->commit_path_on_enter(key);
    else if (is_brush_tool(tool) && get_stroke_mode() == 8)
        tools->trace_commit(key);
    else if (tool == TOOL_SHAPE && (shape == 7 || shape == 8))
        tools->commit_path_on_enter(key);
    else if (tool == TOOL_SHAPE && (shape == 9 || shape == 10))
        tools->trace_shape_key(key);
    else if (tool_draws_polyline(tool))
        tools->commit_path_on_enter(key);
    else if (tool == TOOL_PATH)
        tools->path_tool_key_down(key);
    const modifier_state& held = held_modifiers();
    if (key_binding_command(key, held.ctrl, held.shift, held.alt) == 0x8C01) {
        // Remembered so that tool_key_up knows what to hide. The control is shown for as long as
        // the key is held.
        key_held_control = &size_slider_control;
        log_canvas_call("show_size_slider");
        size_slider_control.show();
    }
}

void CanvasView::tool_key_up(int key)
{
    if (!pic)
        return;
    if (layer_is_vector_layer(pic->current_layer())) {
        vector_key_up(key);
        return;
    }
    if (tools->current && tools->current == tools->vec_brush_move.get())
        tools->vec_move_key_up(key);
    const int tool = get_current_tool();
    if (tool == TOOL_LASSO || tool == TOOL_LASSO_FILL)
        tools->lasso_key_up(key);
    // The release of whichever key comes first hides the control; the key is not compared with the
    // one that opened it.
    if (key_held_control) {
        log_canvas_call("hide_size_slider");
        key_held_control->hide();
        key_held_control = nullptr;
    }
}

void CanvasView::finish_tool_operation()
{
    const int tool = get_current_tool();
    // Both steps can run: the lasso is committed first, then the selected object, if there is one,
    // gets its finish call.
    if (tool == TOOL_LASSO || tool == TOOL_LASSO_FILL)
        tools->lasso_commit();
    if (tools->current)
        tools->current->finish();
}

// Right button and wheel ----------------------------------------------------------------------

void CanvasView::right_down(int x, int y, int flags)
{
    if (active_mode) {
        active_mode->right_press(x, y, flags);
        return;
    }
    const modifier_state& held = held_modifiers();
    // This doesn't end the press: with the ruler shown, the same Alt press can go on to start a
    // ruler rotation below.
    if (get_current_tool() == TOOL_SHAPE && (tool_modes::shape == 7 || tool_modes::shape == 8) && held.alt)
        tools->poly_right_press(x, y);
    const bool ruler = ruler_shown();
    // Alt rotates the ruler, Space moves it and Ctrl scales it. Without Ctrl, Alt or Space the
    // right button picks a colour, and with the ruler hidden none of the three starts a gesture.
    if (modifiers_match_key_text(held, "alt")) {
        if (!ruler)
            return;
        press_tool = kRulerRotate;
    } else if (modifiers_match_key_text(held, "space")) {
        // Moving needs only the start point, so this branch leaves without touching the pivot or
        // the ruler copy set up below for rotating and scaling.
        if (ruler) {
            press_tool = kRulerMove;
            right_start[0] = x;
            right_start[1] = y;
        }
        return;
    } else if (!held.ctrl) {
        log_canvas_call("eyedropper");
        pick_color_at(x, y);
        return;
    } else if (!ruler) {
        // The layers under the point would be collected here; nothing uses that list.
        return;
    } else {
        press_tool = kRulerScale;
    }
    right_start[0] = x;
    right_start[1] = y;
    ruler_rotation = 0;
    // The pivot is the pressed point in picture coordinates, while right_start keeps the same
    // point in client pixels.
    picture_point(x, y, ruler_pivot);
    // The copy of the last gesture is freed before a new clone replaces it. The clone holds the
    // ruler as it was at the press, and is null if there is no ruler path.
    delete ruler_copy;
    ruler_copy = pic->paths->ruler_subpath ? pic->paths->ruler_subpath->clone() : nullptr;
}

void CanvasView::right_drag(int x, int y, int flags)
{
    if (active_mode) {
        active_mode->right_drag(x, y, flags);
        return;
    }
    // The ruler kinds are tested as one range from kRulerRotate to kRulerScale, here and in
    // right_up. A new value numbered between them would be taken as a ruler gesture.
    if (press_tool >= kRulerRotate && press_tool <= kRulerScale) {
        ruler_right_edit(press_tool, x, y);
        return;
    }
    if (!held_modifiers().ctrl) {
        log_canvas_call("eyedropper");
        pick_color_at(x, y);
    }
}

void CanvasView::right_up(int x, int y, int flags)
{
    // The ruler gestures of the right button end with it.
    if (press_tool >= kRulerRotate && press_tool <= kRulerScale)
        press_tool = 0;
    if (active_mode)
        active_mode->right_release(x, y, flags);
}

void CanvasView::wheel(int, int, int delta)
{
    // One event is one zoom step whatever its size: deltas of 120 and 240 both go up a single
    // step. A delta of 0 or below goes down.
    set_zoom(delta > 0 ? next_zoom_step(zoom) : prev_zoom_step(zoom));
}

// Tablet --------------------------------------------------------------------------------------

c_tablet* CanvasView::get_tablet()
{
    // The tablet is created at first use and then kept, so a later change of the API setting
    // doesn't affect a view that already has one.
    if (tablet)
        return tablet;
    const HWND window = host ? host->window() : nullptr;
    if (tabletpc_api_setting())
        tablet = new c_tabletpc_tablet(window);
    else
        tablet = new c_wintab_tablet(window);
    return tablet;
}

bool CanvasView::feed_packet(const c_packet& packet, double pressure, const int origin[2])
{
    // Written as a negation so that a pressure that is not a number is refused as well as zero and
    // below. The return value tells the caller whether anything was drawn.
    if (!(pressure > 0))
        return false;
    BrushEngine* engine = brush_engine();
    // The engine gets this packet's pen state before the move, so both belong to the same sample.
    // Callers must have checked that there is an engine.
    engine->pen_orientation[0] = packet.status;
    engine->pen_orientation[1] = packet.azimuth;
    engine->pen_orientation[2] = packet.altitude;
    double p[2];
    // Packets are in screen pixels. With the client area starting at (800, 500), a packet at (850,
    // 620) becomes client point (50, 120) before it is mapped to the picture.
    screen_to_picture(packet.x - origin[0], packet.y - origin[1], p);
    engine->pen_move(p[0], p[1], pressure, packet.time);
    return true;
}

void CanvasView::feed_tablet_packets()
{
    BrushEngine* engine = brush_engine();
    if (!stroke_open || !engine)
        return;
    c_tablet* pen = get_tablet();
    // The number of calls between full redos grows as the view is zoomed out. A correction window
    // of 20 gives 10 at zoom 1 or more and 20 at zoom 0.5; feed mode 5 then halves it and feed
    // mode 10 makes it 0.
    int n = static_cast<int>(pen->correction_window / (2 * std::min(zoom, 1.0)));
    const c_brush* brush = current_brush();
    const int feed_mode = brush ? brush_int(*brush, 44) : 0;
    if (feed_mode == 10)
        n = 0;
    else if (feed_mode == 5)
        n /= 2;
    if (!params::canvas_tablet_option_10504)
        n = 0;
    pen->redo_interval = n;
    int origin[2] = {0, 0};
    if (host && host->window()) {
        POINT o{0, 0};
        ClientToScreen(host->window(), &o);
        origin[0] = o.x;
        origin[1] = o.y;
    }
    bool fed = false;
    const c_brush* stroke = engine->stroke_brush();
    if (stroke && brush_int(*stroke, 34) != 0) {
        // With n = 10 and the counter at 0, ten calls take the short path and the eleventh redoes
        // the stroke; with n = 0 every call does. An ending stroke always takes the full path, so
        // its final form comes from corrected samples.
        if (++g_packet_counter > n || engine->ending) {
            g_packet_counter = 0;
            // The order matters: go back to the checkpoint, collect the corrected samples, then
            // draw the settled ones. The new checkpoint is taken before the tentative samples, so
            // it doesn't include that provisional tail.
            engine->restore_stroke_checkpoint();
            engine->flush_stroke_tiles();
            pen->collect_corrected();
            for (int i = 0; i < pen->settled.size(); ++i)
                fed |= feed_packet(*pen->settled[i], pen->settled[i]->pressure, origin);
            engine->save_stroke_checkpoint();
            engine->begin_provisional_tail();
            for (int i = 0; i < pen->tentative.size(); ++i)
                fed |= feed_packet(*pen->tentative[i], pen->tentative[i]->pressure, origin);
            engine->end_provisional_tail();
            // The redo accounts for everything received so far, so the short path goes on from
            // here.
            g_fed_index = pen->packet_count();
        } else {
            // Between full redos only packets that arrived since g_fed_index are drawn, straight
            // from the packet list rather than from the settled and tentative lists.
            pen->advance_corrected();
            engine->save_stroke_checkpoint();
            const int size = pen->packets.size();
            for (int i = std::max(g_fed_index, 0); i < size; ++i)
                fed |= feed_packet(*pen->packets[i], pen->packets[i]->pressure, origin);
            g_fed_index = size;
        }
    } else {
        // The packet handed out is the current sample; the pressure goes in whole units.
        while (pen->next_packet())
            fed |= feed_packet(*pen->packets[pen->read_index - 1], static_cast<int>(pen->pressure), origin);
    }
    // The picture is refreshed once per call, however many packets were drawn, and not at all if
    // all were refused.
    if (fed)
        engine->refresh_picture_in_frame();
}

void CanvasView::log_pen_event(int x, int value)
{
    c_ges_data* record;
    // The size is tested before adding, so the log grows to kPenLogLimit + 1 records. After that
    // the oldest record is taken out, refilled and put back at the end, which keeps the list in
    // time order without new allocations.
    if (pen_log.size() > kPenLogLimit) {
        record = pen_log[0];
        pen_log.remove(record);
    } else {
        record = new c_ges_data();
    }
    record->x = x;
    record->value = value;
    record->time = timeGetTime();
    record->had_packets = tablet && tablet->packet_count() > 0 ? 1 : 0;
    pen_log.push_back(record);
}

// Timed update and the rest -------------------------------------------------------------------

void CanvasView::move_floating_by(int dx, int dy)
{
    if (!pic)
        return;
    pic->set_running_command(0x8C40, nullptr);
    // If nothing floats yet, the selection is lifted first. That may still leave no floating
    // object, so the pointer is tested again before the move.
    if (!pic->float_object)
        pic->begin_move_selection();
    if (pic->float_object)
        pic->move_float(pic->float_object->x + dx, pic->float_object->y + dy);
    pic->set_running_command(0, nullptr);
}

void CanvasView::begin_temp_view_tool(int tool)
{
    if (tool == TOOL_TEMP_HAND)
        tools->temp_hand_begin();
    else if (tool == TOOL_TEMP_ROTATE)
        tools->temp_rotate_begin();
}

void CanvasView::end_temp_view_tool(int tool)
{
    // Both temporary tools end through the same call; other tool numbers are ignored, as in
    // begin_temp_view_tool.
    if (tool == TOOL_TEMP_HAND || tool == TOOL_TEMP_ROTATE)
        tools->temp_mode_end();
}

void CanvasView::set_picture(Pic* picture)
{
    // The base class takes the new picture before the tools are told, so tools that look back at
    // the view find it already updated.
    PicView::set_picture(picture);
    if (tools)
        tools->set_picture(picture);
}

void CanvasView::picture_point(int x, int y, double out[2]) { screen_to_picture(x, y, out); }

bool CanvasView::ruler_shown() const { return pic && pic->ruler_shown; }

}  // namespace paint
