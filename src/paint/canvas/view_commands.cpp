/*
 * Decides whether a view command is available and carries it out on a CanvasView. Both sides work
 * from the numeric id: the enabling test reads the view's present state, while run_command sends
 * id ranges to helpers for new views, scrolling, rotation and vanishing points before its own
 * switch handles the rest. The helpers share the view's zoom, angle, mirror flags and ruler
 * points, and vanishing points also pass through the main configuration file. A new id has to be
 * added to both switches and must stay clear of the ranges tested earlier.
 */
#include "paint/canvas/view_commands.h"

#include <cmath>
#include <string>

#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_ruler.h"
#include "paint/canvas/canvas_view.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_tool_services.h"
#include "paint/seams/app_view_services.h"
#include "paint/seams/zoom_steps.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/view/view_services.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

// Load and save ids are these bases plus a slot from 1 to 6, so the base values themselves are not
// commands. For example, 0x8B63 loads slot 3 and 0x8B73 saves it.
constexpr int kVanishingLoad = 0x8B60;
constexpr int kVanishingSave = 0x8B70;

bool is_vanishing_point_command(int id)
{
    return (id > kVanishingLoad && id <= kVanishingLoad + 6) || (id > kVanishingSave && id <= kVanishingSave + 6);
}

// Exactly one of the two mirror flags.
bool flipped(const PicView& view) { return (view.mirror_x != 0) != (view.mirror_y != 0); }

// Uses the same integer halves as reset_view: a picture 801 wide gives 400 in both places.
// Rounding differently in one of them would keep the reset command enabled at the reset position.
bool is_reset(const CanvasView& view)
{
    return view.zoom == 1 && view.angle == 0 && view.centre_x == view.pic->width / 2 &&
           view.centre_y == view.pic->height / 2;
}

// Zooms are compared as whole ten-thousandths, so a smaller difference can vanish: 1.00004 and
// 1.00001 both become 10000 and count as equal.
bool zoom_below_largest(const CanvasView& view) { return int(view.zoom * 10000) < int(max_zoom_step() * 10000); }

bool zoom_above_smallest(const CanvasView& view) { return int(view.zoom * 10000) > int(min_zoom_step() * 10000); }

// Slot 3, point 1 gives "vp3_p1", to which the readers and writers add ".x" or ".y". These are the
// stored key names, so changing the format would orphan points saved earlier.
std::string slot_key(int slot, int point) { return "vp" + std::to_string(slot) + "_p" + std::to_string(point); }

void read_point(const std::string& key, double out[2])
{
    const c_config_file* store = get_main_config();
    out[0] = config_get_double(store, key + ".x", 0);
    out[1] = config_get_double(store, key + ".y", 0);
}

void write_point(const std::string& key, const double p[2])
{
    c_config_file* store = get_main_config();
    config_set_double(store, key + ".x", p[0]);
    config_set_double(store, key + ".y", p[1]);
}

}  // namespace

int rotation_step_down(int tenths)
{
    const int t = tenths == -3600 ? 3600 : tenths;
    // The strict comparison makes a rotation already on a multiple move a full step: 150 gives 0,
    // and 100 also gives 0. From -3450 nothing lower is left, so the result wraps to 3600, and the
    // next step down gives 3450.
    for (int c = 3600; c >= -3450; c -= 150)
        if (c < t)
            return c;
    return 3600;
}

int rotation_step_up(int tenths)
{
    const int t = tenths == 3600 ? -3600 : tenths;
    // Mirror image of the downward search: -100 gives 0, 3450 wraps to -3600, and from there the
    // next step up is -3450.
    for (int c = -3600; c <= 3450; c += 150)
        if (c > t)
            return c;
    return -3600;
}

bool is_view_command_enabled(CanvasView* view, int32_t id)
{
    // This test and the next come before the null check because their answers do not depend on a
    // view. With no view, a vanishing point command is therefore enabled, yet run_view_command
    // does nothing with it.
    if (is_vanishing_point_command(id))
        return true;
    if (id == 0x8B23)
        return app_open_view_count() > 1;
    if (!view)
        return false;
    // The cases that look into the picture test this first, since a view may have none.
    const bool picture = view->pic != nullptr;
    switch (id) {
    case 0x8B01: case 0x8B02: case 0x8B03: case 0x8B04: case 0x8B05:
    case 0x8B20: case 0x8B21: case 0x8B22: case 0x8B26: case 0x8B27: case 0x8B28: case 0x8B29:
    case 0x8B30: case 0x8B31: case 0x8B32: case 0x8B33: case 0x8B38: case 0x8B39:
    case 0x8B40: case 0x8B41: case 0x8B42: case 0x8B43:
    case 0x8B44: case 0x8B45: case 0x8B46: case 0x8B47: case 0x8B48:
        return true;
    case 0x8B11: return picture && !is_reset(*view);
    case 0x8B12: case 0x8B18: return zoom_below_largest(*view);
    case 0x8B13: case 0x8B19: return zoom_above_smallest(*view);
    case 0x8B14: return view->zoom != 1;
    case 0x8B15: return !view->is_fit_rotated();
    case 0x8B16: return !view->is_fit();
    case 0x8B17: return view->angle != 0;
    case 0x8B24: case 0x8B50: case 0x8B51: case 0x8B52: case 0x8B53: return picture;
    case 0x8B25: return picture && view->pic->ruler_shown;
    default: return false;
    }
}

void run_view_command(CanvasView* view, int32_t id)
{
    if (view)
        view->run_command(id);
}

void CanvasView::run_command(int id)
{
    if (id >= 0x8B01 && id <= 0x8B05) {
        run_new_view_command(id);
        return;
    }
    if (id >= 0x8B30 && id <= 0x8B33) {
        scroll_command(id);
        return;
    }
    if (id >= 0x8B38 && id <= 0x8B48) {
        rotation_command(id);
        return;
    }
    if (is_vanishing_point_command(id)) {
        vanishing_point_command(id);
        return;
    }
    // The cursor position is in client coordinates and serves as the fixed argument of the
    // commands that act at a point; the others ignore it.
    int cursor[2];
    cursor_client_pos(cursor);
    const double at[2] = {double(cursor[0]), double(cursor[1])};
    switch (id) {
    case 0x8B11:
        reset_view();
        break;
    case 0x8B12: set_zoom(next_zoom_step(zoom)); break;
    case 0x8B13: set_zoom(prev_zoom_step(zoom)); break;
    case 0x8B14: set_zoom(1); break;
    case 0x8B15: fit_to_window_rotated(); break;
    case 0x8B16: fit_to_window(); break;
    case 0x8B17: set_angle(0, true); break;
    case 0x8B18: zoom_at(next_zoom_step(zoom), at); break;
    case 0x8B19: zoom_at(prev_zoom_step(zoom), at); break;
    case 0x8B20: set_mirror_x(!mirror_x); break;
    case 0x8B21: set_mirror_y(!mirror_y); break;
    case 0x8B22: set_smoothing(!smoothing); break;
    case 0x8B24: toggle_picture_ruler(pic); break;
    case 0x8B25: ruler_change_axis(); break;
    case 0x8B26: set_quick_supersampling(!quick_supersampling); break;
    case 0x8B27: set_high_quality_pass(!high_quality_pass); break;
    case 0x8B28: set_mirror_x_about(!mirror_x, at); break;
    case 0x8B29: set_mirror_y_about(!mirror_y, at); break;
    case 0x8B50: active_mode = &rot_center_mode; break;
    case 0x8B51: active_mode = &mirror_mode; break;
    case 0x8B52:
    case 0x8B53: {
        double p[2];
        // The symmetry centre and axis anchor are kept in picture coordinates, so the screen
        // position has to be converted before it is stored.
        screen_to_picture(at[0], at[1], p);
        if (id == 0x8B52) {
            rot_symmetry_centre_x = p[0];
            rot_symmetry_centre_y = p[1];
        } else {
            mirror_mode.axis_anchor[0] = p[0];
            mirror_mode.axis_anchor[1] = p[1];
            // The axis runs upright on the screen.
            mirror_mode.axis_angle = -angle;
        }
        break;
    }
    default:
        break;
    }
}

void CanvasView::reset_view()
{
    if (!pic)
        return;
    // The mirror flags are written directly, ahead of set_view, so the view is already unmirrored
    // when the new transform is applied. Cells are marked dirty before the repaint so that it does
    // not rely on content drawn under the old transform.
    mirror_x = 0;
    mirror_y = 0;
    set_view(pic->width / 2, pic->height / 2, 1, 0, true);
    mark_all_cells_dirty();
    repaint();
    on_view_changed();
}

void CanvasView::run_new_view_command(int id)
{
    // Ids 1, 2 and 4 of this group ask for a new main window before opening the view; 3 and 5 open
    // it without one. Ids 4 and 5 pass 1 to app_open_view and return early, the others pass 0.
    if (id == 0x8B01 || id == 0x8B02 || id == 0x8B04)
        app_new_main_window();
    if (id == 0x8B04 || id == 0x8B05) {
        app_open_view(pic, 1);
        return;
    }
    app_open_view(pic, 0);
    if (id != 0x8B02)
        return;
    // The opened view is found by asking for the current one, so this relies on opening having
    // made it current. If there is none, or it is still this view, linking is skipped so that a
    // view is never linked to itself.
    CanvasView* opened = get_current_canvas_view();
    if (!opened || opened == this)
        return;
    linked_view = opened;
    copy_view_transform(this, opened);
}

void CanvasView::scroll_command(int id)
{
    // Both times are milliseconds since system start, and unsigned subtraction keeps the age right
    // when the counter wraps: now 0x10 and message 0xFFFFFFF0 give 32. An age of exactly 100 is
    // already dropped.
    if (timeGetTime() - static_cast<uint32_t>(GetMessageTime()) >= kStaleScrollMs)
        return;
    // The configuration keeps the step with its key bindings; the stand-in answers without it.
    const c_config* config = get_config();
    const double step = config ? config->scroll_step : key_scroll_step();
    switch (id) {
    case 0x8B30: scroll_by(step, 0); break;
    case 0x8B31: scroll_by(-step, 0); break;
    case 0x8B32: scroll_by(0, step); break;
    default: scroll_by(0, -step); break;
    }
}

void CanvasView::rotation_command(int id)
{
    if (id == 0x8B38 || id == 0x8B39) {
        // A single mirror flag swaps the two buttons; with both set the swaps cancel and they act
        // as in an unmirrored view.
        const bool down = (id == 0x8B38) != flipped(*this);
        set_angle_tenths(down ? rotation_step_down(angle_tenths) : rotation_step_up(angle_tenths));
        return;
    }
    int cursor[2];
    cursor_client_pos(cursor);
    const double at[2] = {double(cursor[0]), double(cursor[1])};
    switch (id) {
    case 0x8B40: rotate_relative(kPi / 16); break;
    case 0x8B41: rotate_relative(-kPi / 16); break;
    case 0x8B42: rotate_relative(kPi / 4); break;
    case 0x8B43: rotate_relative(-kPi / 4); break;
    case 0x8B44: rotate_about(kPi / 16, at); break;
    case 0x8B45: rotate_about(-kPi / 16, at); break;
    case 0x8B46: rotate_about(kPi / 4, at); break;
    case 0x8B47: rotate_about(-kPi / 4, at); break;
    case 0x8B48: rotate_about(kPi, at); break;
    default: break;
    }
}

void CanvasView::rotate_relative(double delta)
{
    // A positive delta lowers the angle unless exactly one mirror flag is set. The rotate_about
    // calls pass their delta on without this adjustment.
    const double d = flipped(*this) ? delta : -delta;
    const double turned = angle + d;
    // The tenths are cut toward zero while the exact angle goes to apply_angle, so repeated turns
    // build on the angle and gather no rounding loss. From 0, command 0x8B40 in an unmirrored view
    // turns by -pi/16, which is -112.5 tenths and is stored as -112; a step down from there gives
    // -150.
    angle_tenths = static_cast<int32_t>(std::trunc(turned * 3600 / (2 * kPi)));
    apply_angle(turned, true);
}

void CanvasView::vanishing_point_command(int id)
{
    // Relies on the caller having passed only valid ids: load ids end at 0x8B66, below the save
    // base, so one comparison tells the two apart.
    if (id > kVanishingSave) {
        const int slot = id - kVanishingSave;
        write_point(slot_key(slot, 1), ruler_points[0]);
        write_point(slot_key(slot, 2), ruler_points[1]);
        return;
    }
    const int slot = id - kVanishingLoad;
    read_point(slot_key(slot, 1), ruler_points[0]);
    read_point(slot_key(slot, 2), ruler_points[1]);
    // The brush engine holds its own copy of both points, so a load must update it too or strokes
    // would keep the previous ones. Without an engine only the view's points change.
    if (BrushEngine* engine = brush_engine()) {
        for (int i = 0; i < 2; ++i) {
            engine->ruler_p0[i] = ruler_points[0][i];
            engine->ruler_p1[i] = ruler_points[1][i];
        }
    }
}

}  // namespace paint
