// The view navigation tools: the hand in its plain style, the held-key hand (101) and rotate
// (102), the drag zoom (9), click and rectangle zoom (38), click zoom-out (39), the rotate tool
// (10), rotate to vertical (18) and the centre tool (19). They change how the view shows the
// picture and never touch it.
//
// Input timing uses two clocks: the message's own time (GetMessageTime) and the multimedia clock
// read when the message is handled (timeGetTime). A move whose lag exceeds the press's by 100 ms
// or more arrived in a burst of stale messages and is dropped whole, the last point kept, so the
// next accepted move applies the whole delta; when none comes, the release applies it, so the
// view ends where the pointer was let go.
#include "paint/canvas/ctools.h"
#include "paint/canvas/message_lag.h"

#include <cmath>

#include "core/vcvcl/tcanvas.h"
#include "paint/base/modifier_keys.h"
#include "paint/canvas/canvas_view.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tablet.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "paint/view/view_host.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

constexpr uint32_t kClickMs = 430;
constexpr double kClickTravel = 30;
// Rotate to vertical: a release within 5 pixels of the press (squared) is a click.
constexpr double kVerticalClickSquared = 25;
// How far from a quarter turn the rotate tool's shift snap reaches: pi/4 + 0.001.
constexpr double kSnapReach = 0.7863981633974483;

bool key_held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

void view_centre(const CanvasView& view, double out[2])
{
    out[0] = view.width / 2;
    out[1] = view.height / 2;
}

// The view's centre turned about the picture point p by the angle a.
void centre_turned_about(const CanvasView& view, const double p[2], double a, double out[2])
{
    const double c = std::cos(a), s = std::sin(a);
    const double dx = view.centre_x - p[0], dy = view.centre_y - p[1];
    out[0] = p[0] + c * dx - s * dy;
    out[1] = p[1] + c * dy + s * dx;
}

// The rectangle zoom's XOR rectangle, kept in the controller's rubber-band state (the start on
// screen, the start and end picture points, whether it is shown), between the screen images of
// its start and end; drawn again, it goes.
void draw_zoom_rectangle(c_ctools& tools)
{
    double a[2], b[2];
    tools.view->picture_to_screen(tools.line_start[0], tools.line_start[1], a);
    tools.view->picture_to_screen(tools.line_end[0], tools.line_end[1], b);
    if (tools.surface)
        tools.surface->xor_rectangle(RECT{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(b[0]),
                                          static_cast<LONG>(b[1])});
}

void erase_zoom_rectangle(c_ctools& tools)
{
    if (!tools.line_preview_shown)
        return;
    draw_zoom_rectangle(tools);
    tools.line_preview_shown = 0;
}

}  // namespace

void end_navigation(CanvasView* view)
{
    view->navigating = 0;
    view->held_navigation = 0;
    view->mark_all_cells_dirty();
    view->redraw_all();
    view->on_view_changed();
}

// Shared steps ----------------------------------------------------------------------------------

double angle_difference_about(const double p1[2], const double p2[2], const double centre[2])
{
    const auto angle_of = [centre](const double p[2], double* out) {
        const double dx = p[0] - centre[0], dy = p[1] - centre[1];
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length == 0)
            return false;
        const double a = std::acos(std::fmin(1.0, std::fmax(-1.0, dx / length)));
        *out = dy < 0 ? 2 * M_PI - a : a;
        return true;
    };
    double a1 = 0, a2 = 0;
    if (!angle_of(p1, &a1) || !angle_of(p2, &a2))
        return 0;
    return a2 - a1;
}

double snap_quarter_turn(double new_angle)
{
    while (new_angle < -2 * M_PI)
        new_angle += 2 * M_PI;
    while (new_angle > 2 * M_PI)
        new_angle -= 2 * M_PI;
    double g = -2 * M_PI;
    while (std::fabs(g - new_angle) > kSnapReach) {
        g += M_PI / 2;
        if (g >= 4 * M_PI)
            return new_angle;
    }
    return g;
}

void c_ctools::add_drag_distance(int x, int y)
{
    double p[2] = {double(x), double(y)};
    if (view->pen_in_range) {
        c_tablet* tablet = view->get_tablet();
        tablet->poll(x, y);
        // The newest packet the pen gave, at its screen position.
        if (!tablet->packets.empty()) {
            const c_packet& newest = *tablet->packets.back();
            POINT s{static_cast<LONG>(newest.x), static_cast<LONG>(newest.y)};
            if (view->host && view->host->window())
                ScreenToClient(view->host->window(), &s);
            p[0] = s.x;
            p[1] = s.y;
        }
    }
    nav.drag_distance += std::hypot(p[0] - nav.distance_base[0], p[1] - nav.distance_base[1]);
    nav.distance_base[0] = p[0];
    nav.distance_base[1] = p[1];
}

namespace {

// A move 100 ms or more older than the press was is stale. A fresher one is not: a press that
// itself waited behind a repaint would otherwise make the whole drag stale.
bool stale_move(const navigation_state& nav)
{
    return stale_since_press(nav.press_lag);
}

bool released_as_click(const navigation_state& nav)
{
    if (nav.drag_distance == 0)
        return true;
    return timeGetTime() - nav.press_time < kClickMs && nav.drag_distance < kClickTravel;
}

// A turn that goes on from the angle the view has now.
void start_turn(navigation_state& nav, const CanvasView& view)
{
    nav.asked_angle = nav.shown_angle = view.angle;
}

// The angle a turn goes on from: what the last move asked for (whole turns taken off), while the
// view still shows what that gave; the view's own angle once something else turned it.
double turn_base(const CanvasView& view, const navigation_state& nav)
{
    if (view.angle != nav.shown_angle)
        return view.angle;
    const double a = std::fmod(nav.asked_angle, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

void stamp_press(navigation_state& nav, int x, int y)
{
    nav.press_time = timeGetTime();
    nav.press_lag = message_lag();
    nav.drag_distance = 0;
    nav.last_point[0] = nav.distance_base[0] = x;
    nav.last_point[1] = nav.distance_base[1] = y;
}

// The rotate tool's turn from the last point to (x, y) about the window centre, mirrored when
// exactly one mirror flag is set, snapped with shift. False when the snap lands exactly on the
// view's angle (the move is ignored and the last point kept); a snap to the same quarter written
// another way (-pi/2 for a view at 3 pi/2) still turns the view to it and takes the point.
bool rotated_angle(const CanvasView& view, const navigation_state& nav, int x, int y, double* out)
{
    double centre[2];
    view_centre(view, centre);
    const double p[2] = {double(x), double(y)};
    double delta = angle_difference_about(p, nav.last_point, centre);
    if (view.mirror_x != view.mirror_y)
        delta = -delta;
    double angle = turn_base(view, nav) + delta;
    if (held_modifiers().shift) {
        angle = snap_quarter_turn(angle);
        if (view.angle == angle)
            return false;
    }
    *out = angle;
    return true;
}

// Turns the view by the pointer's move (rotated_angle) and takes the point as the last one.
void turn_view(CanvasView& view, navigation_state& nav, int x, int y)
{
    double angle;
    if (!rotated_angle(view, nav, x, y, &angle))
        return;
    view.set_angle(angle, true);
    nav.asked_angle = angle;
    nav.shown_angle = view.angle;
    nav.last_point[0] = x;
    nav.last_point[1] = y;
}

// The zoom tool's zoom for the pointer at (x, y), about the cursor; nothing for a press at the
// window centre.
void zoom_for(CanvasView& view, const navigation_state& nav, int x, int y)
{
    if (nav.zoom_start_distance == 0)
        return;
    double centre[2];
    view_centre(view, centre);
    const double zoom = nav.zoom_start * std::hypot(x - centre[0], y - centre[1]) / nav.zoom_start_distance;
    int cursor[2];
    view.cursor_client_pos(cursor);
    const double p[2] = {double(cursor[0]), double(cursor[1])};
    view.zoom_at(zoom, p);
}

// The plain hand's pan, turn or zoom (its sub-mode) from the last point to (x, y).
void hand_step(CanvasView& view, navigation_state& nav, int x, int y)
{
    const double dx = x - nav.last_point[0], dy = y - nav.last_point[1];
    if (dx == 0 && dy == 0)
        return;
    if (nav.hand_mode == 0)
        view.pan_by(dx, dy);
    else if (nav.hand_mode == 1)
        view.rotate_about((dx + dy) / 200 * M_PI, nav.rotate_anchor);
    else
        view.zoom_at(view.zoom * std::pow(1.1, (dx + dy) / 10), nav.zoom_anchor);
    nav.last_point[0] = x;
    nav.last_point[1] = y;
}

}  // namespace

// Hand, plain style ------------------------------------------------------------------------------

void c_ctools::hand_press(int x, int y, int)
{
    if (params::hand_multitouch)
        return gesture_press(*this, x, y, true);
    nav.space_at_press = key_held(VK_SPACE);
    nav.alt_at_press = key_held(VK_MENU);
    nav.hand_mode = 0;
    view->navigating = 1;
    view->held_navigation = 1;
    nav.last_point[0] = x;
    nav.last_point[1] = y;
    nav.press_lag = message_lag();
}

void c_ctools::hand_drag(int x, int y, int)
{
    if (params::hand_multitouch)
        return gesture_drag(*this, x, y, true);
    const bool space = key_held(VK_SPACE), alt = key_held(VK_MENU), muhenkan = key_held(VK_NONCONVERT);
    int mode = 0;
    if (!nav.space_at_press && !nav.alt_at_press)
        mode = space ? 0 : alt ? 1 : muhenkan ? 2 : 0;
    else
        mode = muhenkan ? 2 : alt ? 1 : 0;
    if (mode != nav.hand_mode) {
        // Entering a mode only records where it starts.
        nav.hand_mode = mode;
        double* anchor = mode == 1 ? nav.rotate_anchor : mode == 2 ? nav.zoom_anchor : nullptr;
        if (anchor) {
            anchor[0] = nav.last_point[0] = x;
            anchor[1] = nav.last_point[1] = y;
        }
        return;
    }
    if (!stale_move(nav))
        hand_step(*view, nav, x, y);
}

void c_ctools::hand_release(int x, int y, int)
{
    if (params::hand_multitouch)
        return gesture_release(*this, x, y, true);
    hand_step(*view, nav, x, y);
    end_navigation(view);
}

// The held-key hand and rotate -------------------------------------------------------------------

void c_ctools::temp_hand_begin()
{
    temp_navigation = 1;
    view->navigating = 1;
    view->held_navigation = 1;
}

void c_ctools::temp_rotate_begin() { temp_hand_begin(); }

void c_ctools::temp_mode_end() { end_navigation(view); }

void c_ctools::temp_hand_press(int x, int y, int)
{
    if (!temp_navigation)
        return;
    nav.last_point[0] = x;
    nav.last_point[1] = y;
}

void c_ctools::temp_hand_drag(int x, int y, int)
{
    if (!temp_navigation)
        return;
    view->scroll_by(x - nav.last_point[0], y - nav.last_point[1]);
    nav.last_point[0] = x;
    nav.last_point[1] = y;
}

void c_ctools::temp_hand_hover(int x, int y, int)
{
    c_tool_data* data = get_tool_data();
    if (!temp_navigation || !data || data->temp_tool != TOOL_TEMP_HAND)
        return;
    // The first move after the temporary tool changed only records where the pointer is.
    if (data->change_count == nav.change_count_seen)
        view->scroll_by(x - nav.last_point[0], y - nav.last_point[1]);
    else
        nav.change_count_seen = data->change_count;
    nav.last_point[0] = x;
    nav.last_point[1] = y;
}

void c_ctools::temp_rotate_press(int x, int y, int)
{
    if (!temp_navigation)
        return;
    stamp_press(nav, x, y);
    start_turn(nav, *view);
    nav.reset_done = 0;
}

void c_ctools::temp_rotate_drag(int x, int y, int)
{
    if (!temp_navigation)
        return;
    add_drag_distance(x, y);
    if (message_lag() <= kStaleLagMs && !nav.reset_done)
        temp_rotate_step(x, y);
}

void c_ctools::temp_rotate_hover(int x, int y, int)
{
    if (!temp_navigation)
        return;
    if (message_lag() <= kStaleLagMs && !nav.reset_done)
        temp_rotate_step(x, y);
}

void c_ctools::temp_rotate_step(int x, int y)
{
    c_tool_data* data = get_tool_data();
    if (nav.reset_done || !data || data->temp_tool != TOOL_TEMP_ROTATE)
        return;
    if (data->change_count == nav.change_count_seen)
        return turn_view(*view, nav, x, y);
    nav.change_count_seen = data->change_count;
    start_turn(nav, *view);
    nav.last_point[0] = x;
    nav.last_point[1] = y;
}

void c_ctools::temp_rotate_release(int x, int y, int)
{
    if (!released_as_click(nav))
        return temp_rotate_step(x, y);
    view->set_angle(0, true);
    nav.reset_done = 1;
}

// Zoom --------------------------------------------------------------------------------------------

void c_ctools::zoom_press(int x, int y, int)
{
    double centre[2];
    view_centre(*view, centre);
    nav.zoom_start_distance = std::hypot(x - centre[0], y - centre[1]);
    nav.zoom_start = view->zoom;
    nav.press_lag = message_lag();
}

void c_ctools::zoom_drag(int x, int y, int)
{
    if (!stale_move(nav))
        zoom_for(*view, nav, x, y);
}

void c_ctools::zoom_release(int x, int y, int) { zoom_for(*view, nav, x, y); }

void c_ctools::zoom_in_press(int x, int y, int)
{
    begin_rubber_band(x, y);
    stamp_press(nav, x, y);
}

void c_ctools::zoom_in_drag(int x, int y, int)
{
    erase_zoom_rectangle(*this);
    view->screen_to_picture(x, y, line_end);
    draw_zoom_rectangle(*this);
    line_preview_shown = 1;
    add_drag_distance(x, y);
}

void c_ctools::zoom_in_release(int x, int y, int)
{
    erase_zoom_rectangle(*this);
    if (released_as_click(nav)) {
        view->zoom_in_at(x, y);
    } else if (line_start[0] != line_end[0] && line_start[1] != line_end[1]) {
        double s[2];
        view->picture_to_screen(line_start[0], line_start[1], s);
        const double w = std::fabs(view->screen_to_picture_length(x - s[0]));
        const double h = std::fabs(view->screen_to_picture_length(y - s[1]));
        if (std::fmax(w, h) > 0) {
            const double zoom = w > h ? view->width / w : view->height / h;
            double a[2], b[2];
            view->screen_to_picture(s[0], s[1], a);
            view->screen_to_picture(x, y, b);
            view->set_view((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, zoom, view->angle, true);
        }
    }
    view->rubber_band_shown = 0;
}

void c_ctools::zoom_out_press(int x, int y, int) { view->zoom_out_at(x, y); }

// Rotate ------------------------------------------------------------------------------------------

void c_ctools::rotate_press(int x, int y, int)
{
    view->navigating = 1;
    stamp_press(nav, x, y);
    start_turn(nav, *view);
}

void c_ctools::rotate_drag(int x, int y, int)
{
    add_drag_distance(x, y);
    if (!stale_move(nav))
        turn_view(*view, nav, x, y);
}

void c_ctools::rotate_release(int x, int y, int)
{
    if (released_as_click(nav))
        view->set_angle(0, true);
    else
        turn_view(*view, nav, x, y);
    end_navigation(view);
}

void c_ctools::rotate2_press(int x, int y, int) { stamp_press(nav, x, y); }

void c_ctools::rotate2_release(int x, int y, int)
{
    // Drags leave the press point where the press stored it.
    const double* press = nav.last_point;
    double p[2];
    view->screen_to_picture(press[0], press[1], p);
    const double dx = x - press[0], dy = y - press[1];
    double centre[2];
    if (dx * dx + dy * dy < kVerticalClickSquared) {
        // Back to angle 0, the clicked picture point kept where it is.
        centre_turned_about(*view, p, -view->angle, centre);
        view->set_view(centre[0], centre[1], view->zoom, 0, true);
    } else {
        // The direction from the release to the press point turns to straight up.
        const double release[2] = {double(x), double(y)}, up[2] = {double(x), 0};
        const double e = angle_difference_about(press, up, release);
        centre_turned_about(*view, p, -e, centre);
        view->set_view(centre[0], centre[1], view->zoom, view->angle - e, true);
    }
    end_navigation(view);
}

void c_ctools::center_view_press(int x, int y, int)
{
    double p[2];
    view->screen_to_picture(x, y, p);
    view->set_view(p[0], p[1], view->zoom, view->angle, true);
}

}  // namespace paint
