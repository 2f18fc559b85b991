// The option block (0x9002-0x90EC): brush size and density steps, the GUI scale, eyedroppers,
// mirror copies, the colours and their link, options kept as numbered parameters, the division
// crop, brush text through the clipboard and the replay of the drawing log. Parameters are
// written directly (and stored in "kv.cfg" at exit); nothing here clamps them.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "app/commands/save_commands.h"
#include "app/core/app_object.h"
#include "app/clipboard/clipboard.h"
#include "app/commands/command_handlers.h"
#include "app/commands/dress_up_export.h"
#include "core/vcvcl/hsv_pickers.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_text.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/anime_logger.h"
#include "paint/picture/pic_layer_edits.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_params.h"
#include "paint/seams/stroke_options.h"
#include "paint/view/view_pick.h"
#include "platform/win32_input.h"

namespace paint {

namespace {

// Scale limits and step in percent, shared by the stepping code and by the enable rules of 0x9016
// and 0x9017.
constexpr int kGuiScaleMin = 100;
constexpr int kGuiScaleMax = 400;
constexpr int kGuiScaleStep = 25;

bool option_in(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

void toggle(bool& flag) { flag = !flag; }

// The value of the id's place in a row of ids starting at `first`.
int nth_value(int32_t id, int32_t first, std::initializer_list<int> values)
{
    // The id must already be known to lie in the row, as there is no bounds check. For 0x90B6 in
    // the row starting at 0x90B4 the offset is 2, which picks 180 from the interval list.
    return *(values.begin() + (id - first));
}

// Gives 0 when there is no brush, so a missing brush reads like a switch that is off.
int current_brush_int(int n)
{
    const c_brush* brush = current_brush();
    return brush ? brush->param(n).as_int : 0;
}

// Goes through the brush manager instead of writing to the brush directly, and does nothing unless
// both exist.
void set_brush_param(int n, double value)
{
    c_brush_mgr* brushes = get_brush_mgr();
    c_brush* brush = current_brush();
    if (brushes && brush)
        brushes->set_param(brush, n, value);
}

// Any value other than 0 counts as on and becomes 0, so the result is 0 or 1 whatever was stored
// before.
void flip_brush_switch(int n) { set_brush_param(n, current_brush_int(n) == 0 ? 1 : 0); }

// Brush density: tenths of 255 in integer arithmetic; the full step is 255 itself.
int density_of(int32_t id) { return id == 0x9040 ? 255 : (id - 0x9030) * 255 / 10; }

void step_brush_size(bool up)
{
    c_brush* brush = current_brush();
    if (!brush)
        return;
    // The new size is worked out from the brush's present size, then used both for the brush and
    // for the circle shown in the view, so the two agree.
    const double size = up ? next_brush_size(brush->size()) : prev_brush_size(brush->size());
    brush->set_size(size, true);
    show_brush_size_circle(get_current_canvas_view(), size);
}

// The two directions treat their limit differently. Stepping up past 400 wraps to 100, as 390
// gives 415 and then 100, while stepping down stops at 100, as 110 gives 85 and then 100.
void step_gui_scale(bool up)
{
    int scale = params::gui_scale;
    if (up) {
        scale += kGuiScaleStep;
        if (scale > kGuiScaleMax)
            scale = kGuiScaleMin;
    } else {
        scale = std::max(scale - kGuiScaleStep, kGuiScaleMin);
    }
    params::gui_scale = scale;
    // Sent after the parameter is written, so that listeners reading it get the new scale.
    broadcast_gui_scale();
}

// Screen coordinates, as the screen eyedroppers need. The point starts at 0, 0, so a failed
// GetCursorPos still gives a defined position.
POINT screen_cursor()
{
    POINT at{0, 0};
    GetCursorPos(&at);
    return at;
}

// Uses the cursor position relative to the view, unlike the screen eyedroppers, and so needs a
// current view.
void pick_from_layer(bool to_back)
{
    CanvasView* view = get_current_canvas_view();
    if (!view)
        return;
    int at[2] = {0, 0};
    view->cursor_client_pos(at);
    if (to_back)
        view->pick_layer_color_to_back(at[0], at[1]);
    else
        view->pick_layer_color(at[0], at[1]);
}

// Accepts neither kind of vector layer nor a folder, and a null layer gives false. It is the
// condition for offering the two mirror copies.
bool plain_raster_layer(const Layer* layer)
{
    return layer && !layer->vector_flags[0] && !layer->vector_flags[1] && !layer->is_folder();
}

// The division crop keeps the middle of the picture that the division mode marks out.
void crop_to_division(Pic* pic)
{
    // Negative amounts take pixels away. For a 1000 by 800 picture, mode 1 removes 250 at the left
    // and right and 200 at the top and bottom, leaving 500 by 400. Mode 2 removes 375 and 200,
    // leaving 250 by 400. The eighths are rounded down before multiplying, so a width of 1003 in
    // mode 2 still loses 375 on each side and the remainder stays in the middle.
    const int32_t w = pic->width, h = pic->height;
    switch (division_mode) {
    case 1: pic->resize_canvas(-(w / 4), -(h / 4), -(w / 4), -(h / 4)); break;
    case 2: pic->resize_canvas(-3 * (w / 8), -2 * (h / 8), -3 * (w / 8), -2 * (h / 8)); break;
    case 3: pic->resize_canvas(-2 * (w / 8), -2 * (h / 8), -2 * (w / 8), -2 * (h / 8)); break;
    default: break;
    }
}

void paste_brush_text()
{
    // Without text on the clipboard the brush is left as it is.
    std::string text;
    if (clipboard_text(&text))
        apply_brush_text(text);
}

void copy_brush_text()
{
    if (current_brush())
        put_text_on_clipboard(current_brush_to_text());
}

// Expects an id from 0x9050 to 0x9054, since the default case takes anything else as 0x9054. The
// first two go through setters of the colour manager, while the three component links are plain
// flags flipped in place.
void flip_color_link(int32_t id)
{
    ColorMgr* colours = get_color_mgr();
    if (!colours)
        return;
    switch (id) {
    case 0x9050: colours->set_transparent(!colours->transparent); break;
    case 0x9051: colours->set_link(!colours->link); break;
    case 0x9052: toggle(colours->link_hue); break;
    case 0x9053: toggle(colours->link_sat); break;
    default: toggle(colours->link_val); break;   // 0x9054
    }
}

// The always-enabled rows.
bool option_listed(int32_t id)
{
    // Ids enabled without any condition. An id listed here never reaches the tests in
    // is_option_command_enabled, so one that gains a condition has to be removed from this list or
    // from the ranges below.
    static constexpr int32_t kSingles[] = {
        0x9002, 0x9011, 0x9012, 0x9013, 0x9018, 0x9021, 0x9022, 0x9023, 0x9026, 0x9027, 0x9028,
        0x9040, 0x9045, 0x904A, 0x9050, 0x9051, 0x9055, 0x905A, 0x9069, 0x906A, 0x9070, 0x9081,
        0x9082, 0x9083, 0x908A, 0x908B, 0x9090, 0x9091, 0x9093, 0x90B0, 0x90B3, 0x90C7, 0x90E0, 0x90E4,
    };
    if (std::find(std::begin(kSingles), std::end(kSingles), id) != std::end(kSingles))
        return true;
    return option_in(id, 0x9031, 0x9039) || option_in(id, 0x9061, 0x9064) || option_in(id, 0x90A0, 0x90A3) ||
           option_in(id, 0x90B4, 0x90BA) || option_in(id, 0x90C0, 0x90C4) || option_in(id, 0x90CA, 0x90CC) ||
           option_in(id, 0x90D0, 0x90D4);
}

// The rows that set numbered parameters; false when the id is none of them.
bool run_parameter_row(int32_t id)
{
    // A true result ends the dispatch in run_option_command, so each id handled here must not also
    // be expected in a later row.
    switch (id) {
    case 0x9028: toggle(params::color_picker_option_30480); return true;
    case 0x9045: toggle(params::xinput); return true;
    case 0x9055: toggle(params::hand_multitouch); return true;
    case 0x905A: toggle(params::vector_auto_deselect); return true;
    case 0x9069: toggle(params::dressup_mode); return true;
    case 0x906A: toggle(params::mirror_on); return true;
    case 0x9070: toggle(params::canvas_tablet_option_10504); return true;
    case 0x9082: toggle(params::stroke_eraser); return true;
    case 0x908B: toggle(params::hand_tool2); return true;
    case 0x90B3: toggle(params::auto_diff_save); return true;
    case 0x90C7: toggle(params::psd_save_ex); return true;
    case 0x90E0: params::command_option_30600 = 0; return true;
    case 0x90E4: params::command_option_30600 = 4; return true;
    default: break;
    }
    // The order of values in each list is the order of the ids. Adding a choice means widening the
    // range and the list together, because nth_value trusts the range test.
    if (option_in(id, 0x90B4, 0x90BA))
        params::auto_diff_save_interval = nth_value(id, 0x90B4, {60, 120, 180, 300, 600, 900, 1200});
    else if (option_in(id, 0x90C0, 0x90C4))
        params::auto_save_minutes = nth_value(id, 0x90C0, {0, 5, 10, 15, 20});
    else if (option_in(id, 0x90CA, 0x90CC))
        params::tool_switch_time = nth_value(id, 0x90CA, {1000000, 300, 500});
    else if (option_in(id, 0x90D0, 0x90D4))
        params::tablet_correction = nth_value(id, 0x90D0, {0, 5, 10, 15, 20});
    else
        return false;
    return true;
}

// The rows that change the brush; false when the id is none of them.
bool run_brush_row(int32_t id)
{
    if (option_in(id, 0x9031, 0x9040)) {
        // 0x9035 gives 5 * 255 / 10 = 127 and 0x9039 gives 229. 0x9040 is the tenth step, but its
        // hexadecimal offset is 16, which would give 408, so density_of treats it apart. The ids
        // 0x903A to 0x903F fall in the gap and are consumed without changing the brush.
        if (id <= 0x9039 || id == 0x9040)
            set_brush_param(2, density_of(id));
        return true;
    }
    if (option_in(id, 0x90A0, 0x90A3)) {
        // Four consecutive ids map to four consecutive brush parameters: 0x90A0 flips parameter 39
        // and 0x90A3 flips 42.
        flip_brush_switch(39 + (id - 0x90A0));
        return true;
    }
    switch (id) {
    case 0x9011: step_brush_size(true); return true;
    case 0x9012: step_brush_size(false); return true;
    // These three ids write fixed values to the same parameter, so choosing one replaces the
    // other.
    case 0x9071: set_brush_param(44, 1.0); return true;
    case 0x9075: set_brush_param(44, 5.0); return true;
    case 0x907A: set_brush_param(44, 10.0); return true;
    case 0x9092: paste_brush_text(); return true;
    case 0x9093: copy_brush_text(); return true;
    case 0x909A: cancel_brush_type(); return true;
    case 0x90B0: flip_brush_switch(46); return true;
    default: return false;
    }
}

// Last stop of the dispatch. Without a picture nothing happens, and an id with no case is ignored.
void run_picture_row(int32_t id, Pic* pic)
{
    if (!pic)
        return;
    switch (id) {
    case 0x901A: mirror_left_half(*pic); break;
    case 0x901B: mirror_right_half(*pic); break;
    case 0x9060: crop_to_division(pic); break;
    case 0x9068: export_kisekae(pic); break;
    case 0x9085:
        // The guides belong to the tools of the current view, not to the picture, so both the view
        // and its tools are checked.
        if (CanvasView* view = get_current_canvas_view(); view && view->tools)
            view->tools->clear_koma_guides();
        break;
    case 0x90EC: replay_picture_log(pic); break;
    default: break;
    }
}

}  // namespace

// Decides only whether a command is offered. run_option_command does not call it, so the handlers
// make their own checks for a missing picture, brush or view.
bool is_option_command_enabled(int32_t id)
{
    if (option_listed(id))
        return true;
    Pic* pic = get_current_pic();
    switch (id) {
    case 0x9016: return params::gui_scale > kGuiScaleMin;
    case 0x9017: return params::gui_scale < kGuiScaleMax;
    case 0x9019:
    case 0x9029:
    case 0x9068:
    case 0x9085: return pic != nullptr;
    case 0x901A:
    case 0x901B: return pic && plain_raster_layer(pic->current_layer());
    case 0x9052:
    case 0x9053:
    // The three component links can be changed only while the main colour link is on.
    case 0x9054: return get_color_mgr() && get_color_mgr()->link;
    case 0x9060: return pic && division_mode != 0;
    case 0x9071:
    case 0x9075:
    // With no current brush this reads 0, so the three ids are disabled then as well.
    case 0x907A: return current_brush_int(34) == 1;
    case 0x9092: return clipboard_has_text();
    case 0x909A: return !brush_type_records_points();
    case 0x90EC: return pic && pic->drawing_log;
    default: return false;
    }
}

// The parameter and brush rows are tried first and stop the dispatch once they recognise the id.
// What remains goes to the switch, then to the division modes, and finally to the commands that
// work on a picture.
void run_option_command(int32_t id)
{
    if (run_parameter_row(id) || run_brush_row(id))
        return;
    switch (id) {
    case 0x9002:
        if (c_config* config = get_config())
            config->export_key_html();
        return;
    case 0x9013: toggle_hsv_picker_style(); return;
    case 0x9016: step_gui_scale(false); return;
    case 0x9017: step_gui_scale(true); return;
    case 0x9018: {
        const POINT at = screen_cursor();
        pick_screen_color_to_back(at.x, at.y);
        return;
    }
    case 0x9019: pick_from_layer(true); return;
    case 0x9021: swap_colors(); return;
    case 0x9022: {
        const POINT at = screen_cursor();
        pick_screen_color(at.x, at.y);
        return;
    }
    case 0x9023: reset_colors(); return;
    case 0x9029: pick_from_layer(false); return;
    case 0x9050:
    case 0x9051:
    case 0x9052:
    case 0x9053:
    case 0x9054: flip_color_link(id); return;
    case 0x9081: choose_temp_folder(); return;
    // Kept as 0 or 1, and any other value turns to 0.
    case 0x9083: stamp_first_dab = stamp_first_dab ? 0 : 1; return;
    case 0x908A: save_brush_text_once = true; return;
    default: break;
    }
    // 0x9061 to 0x9064 select modes 0 to 3. Mode 0 disables the division crop, which has no case
    // for it.
    if (option_in(id, 0x9061, 0x9064))
        division_mode = id - 0x9061;
    else
        run_picture_row(id, get_current_pic());
}

}  // namespace paint
