// Navigation that imitates gestures: the two-finger style with one pointer (tool 26, and the
// hand while its multi-touch style option is on), whose gesture centre stays on screen between
// presses, and the pen-tilt tools 20, 21 and 22, which steer the view with the pen's
// orientation and pressure.
#include "paint/canvas/ctools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "paint/base/geometry.h"
#include "paint/base/modifier_keys.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/tools/tablet.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// Below this pressure the tilt tools act as if pressed this lightly; above the cap, as the cap.
constexpr double kTiltPressureFloor = 20;
constexpr double kTiltPressureCap = 300;
constexpr uint32_t kTiltTapMs = 220;
constexpr uint32_t kTiltRotateZoomTapMs = 250;
constexpr double kTiltRestartTravel = 10;
constexpr double kForgottenCentre = 100000;

double distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

bool mirrored_once(const CanvasView& view) { return view.mirror_x != view.mirror_y; }

// The key that turns and zooms: space for the hand, alt for tool 26.
bool turning_key_held(bool hand) { return hand ? held_modifiers().space : held_modifiers().alt; }

void gesture_update(c_ctools& tools, int x, int y, bool hand)
{
    CanvasView& view = *tools.view;
    gesture_state& g = tools.gesture;
    const gesture_centre_state& centre = gesture_centre();
    const bool turn = hand ? held_modifiers().space && !centre.reset : held_modifiers().alt;
    if (turn) {
        const double d = distance(x - centre.x, y - centre.y);
        if (g.distance_at_press <= 0 || d <= 0)
            return;
        const double zoom = g.zoom_at_press * d / g.distance_at_press;
        const double turned = g.current_angle - g.press_angle;
        const double angle = mirrored_once(view) ? g.angle_at_press + turned : g.angle_at_press - turned;
        // The picture point under the centre at the press stays under it.
        double p[2];
        view.screen_to_picture_at(centre.x, centre.y, zoom, angle, p);
        view.set_view(view.centre_x - p[0] + g.centre_picture[0], view.centre_y - p[1] + g.centre_picture[1], zoom,
                      angle, true);
        return;
    }
    double o1[2], o2[2], q0[2], q1[2];
    view.picture_to_screen(0, 0, o1);
    view.screen_to_picture(g.previous_point[0], g.previous_point[1], q0);
    view.screen_to_picture(x, y, q1);
    view.set_view(view.centre_x + q0[0] - q1[0], view.centre_y + q0[1] - q1[1], view.zoom, view.angle, true);
    view.picture_to_screen(0, 0, o2);
    // The centre moves with the picture, so it stays on the same picture point.
    gesture_centre_state& moved = gesture_centre();
    moved.x += o2[0] - o1[0];
    moved.y += o2[1] - o1[1];
    g.accumulated_pan[0] += o2[0] - o1[0];
    g.accumulated_pan[1] += o2[1] - o1[1];
}

// The guide from the gesture centre to the pointer, in the view's canvas overlay.
void show_guide(CanvasView& view, int x, int y)
{
    const gesture_centre_state& centre = gesture_centre();
    double a[2], b[2];
    view.screen_to_picture(centre.x, centre.y, a);
    view.screen_to_picture(x, y, b);
    auto guide = std::make_unique<SubPath>();
    guide->add_item({a[0], a[1]}, {a[0], a[1]}, {a[0], a[1]}, 1, 1);
    guide->add_item({b[0], b[1]}, {b[0], b[1]}, {b[0], b[1]}, 1, 1);
    view.clear_canvas_path();
    view.add_canvas_subpath(guide.release());
}

}  // namespace

gesture_centre_state& gesture_centre()
{
    static gesture_centre_state centre;
    return centre;
}

void forget_gesture_centre()
{
    gesture_centre_state& centre = gesture_centre();
    if (centre.in_progress)
        return;
    centre.x = centre.y = kForgottenCentre;
}

double tilt_zoom_value(double start_zoom, int reference_tilt, int tilt, double k)
{
    const int exponent = reference_tilt - tilt;
    double factor = 1 + 0.01 * k;
    if (exponent < 0)
        factor = 1 / factor;
    double zoom = start_zoom;
    for (int i = std::abs(exponent); i > 0; --i)
        zoom *= factor;
    return zoom;
}

// Two-finger style -------------------------------------------------------------------------------

void gesture_press(c_ctools& tools, int x, int y, bool)
{
    CanvasView& view = *tools.view;
    gesture_state& g = tools.gesture;
    gesture_centre_state& centre = gesture_centre();
    centre.in_progress = 1;
    g.previous_point[0] = x;
    g.previous_point[1] = y;
    view.navigating = 1;
    centre.reset = centre.x > kNoGestureCentreAbove;
    if (centre.reset) {
        centre.x = view.width / 2;
        centre.y = view.height / 2;
    }
    g.press_point[0] = x;
    g.press_point[1] = y;
    view.screen_to_picture(centre.x, centre.y, g.centre_picture);
    g.angle_at_press = view.angle;
    g.press_angle = vector_angle(x - centre.x, y - centre.y);
    g.zoom_at_press = view.zoom;
    g.distance_at_press = distance(x - centre.x, y - centre.y);
    g.current_angle = g.press_angle;
    g.accumulated_pan[0] = g.accumulated_pan[1] = 0;
}

void gesture_drag(c_ctools& tools, int x, int y, bool hand)
{
    const gesture_centre_state& centre = gesture_centre();
    if (turning_key_held(hand))
        tools.gesture.current_angle = vector_angle(x - centre.x, y - centre.y);
    if (!centre.reset)
        show_guide(*tools.view, x, y);
    if (hand)
        tools.hand_gesture_update(x, y);
    else
        tools.multitouch_update(x, y);
    tools.gesture.previous_point[0] = x;
    tools.gesture.previous_point[1] = y;
}

void gesture_release(c_ctools& tools, int x, int y, bool hand)
{
    CanvasView& view = *tools.view;
    gesture_centre_state& centre = gesture_centre();
    view.navigating = 0;
    view.clear_canvas_path();
    if (!hand) {
        tools.gesture.current_angle = vector_angle(x - centre.x, y - centre.y);
        tools.multitouch_update(x, y);
    }
    end_navigation(&view);
    centre.in_progress = 0;
    centre.x = x;
    centre.y = y;
    if (hand && !held_modifiers().space)
        centre.x = kForgottenCentre;
}

void c_ctools::hand_gesture_update(int x, int y) { gesture_update(*this, x, y, true); }
void c_ctools::multitouch_update(int x, int y) { gesture_update(*this, x, y, false); }
void c_ctools::multitouch_press(int x, int y, int) { gesture_press(*this, x, y, false); }
void c_ctools::multitouch_drag(int x, int y, int) { gesture_drag(*this, x, y, false); }
void c_ctools::multitouch_release(int x, int y, int) { gesture_release(*this, x, y, false); }

// Pen tilt ----------------------------------------------------------------------------------------

namespace {

struct tilt_reading {
    double d;  // the pressure, kept within 20..300
    double k;  // d / 300
    int32_t angle;
    int32_t tilt;
};

tilt_reading read_pen(CanvasView& view, int x, int y)
{
    c_tablet* tablet = view.get_tablet();
    tablet->poll(x, y);
    const double d = std::min(std::max(tablet->latest.pressure, kTiltPressureFloor), kTiltPressureCap);
    return {d, d / kTiltPressureCap, tablet->latest.values[0], tablet->latest.values[1]};
}

// The turn of the pen's angle value since the reference; only the horizontal mirror flips it.
double tilt_turn(const CanvasView& view, const tilt_reading& r, int32_t reference)
{
    const double delta = (r.angle - reference) * 2 * M_PI * r.d / 750 / 300;
    return view.mirror_x ? -delta : delta;
}

// Tools 21 and 22: a pen that travelled more than 10 pixels since the last move starts the
// tilt's references afresh at the present zoom.
double tilt_zoom(CanvasView& view, tilt_state& t, const tilt_reading& r, int x, int y)
{
    double zoom = tilt_zoom_value(t.reference_zoom, t.reference_tilt, r.tilt, r.k);
    if (std::fabs(x - t.last_point[0]) + std::fabs(y - t.last_point[1]) > kTiltRestartTravel) {
        zoom = t.reference_zoom = view.zoom;
        t.reference_tilt = r.tilt;
    }
    return zoom;
}

void remember_point(tilt_state& t, int x, int y)
{
    t.last_point[0] = x;
    t.last_point[1] = y;
}

// A quick tap of tool 21 or 22 fits the whole picture into 80 percent of the window.
void fit_picture(CanvasView& view, double angle)
{
    if (!view.pic)
        return;
    const double zoom = std::min(0.8 * view.height / view.pic->height, 0.8 * view.width / view.pic->width);
    view.set_view(view.pic->width / 2, view.pic->height / 2, zoom, angle, true);
}

uint32_t held_for(const tilt_state& t) { return timeGetTime() - t.press_time; }

}  // namespace

void c_ctools::tilt_gesture_press(int x, int y, int)
{
    tilt.press_time = timeGetTime();
    const tilt_reading r = read_pen(*view, x, y);
    tilt.reference_angle = r.angle;
    tilt.reference_tilt = r.tilt;
    tilt.reference_zoom = view->zoom;
    view->navigating = 1;
    tilt.first_move = 1;
    remember_point(tilt, x, y);
}

void c_ctools::tilt_rotate_drag(int x, int y, int)
{
    const tilt_reading r = read_pen(*view, x, y);
    if (tilt.first_move) {
        tilt.reference_angle = r.angle;
        tilt.first_move = 0;
        return;
    }
    const double delta = tilt_turn(*view, r, tilt.reference_angle);
    double p0[2], p1[2];
    view->screen_to_picture(tilt.last_point[0], tilt.last_point[1], p0);
    view->screen_to_picture(x, y, p1);
    // Turned about the pen's picture point, and moved against its motion scaled by k.
    const double phi = -delta, c = std::cos(phi), s = std::sin(phi);
    const double u = view->centre_x - p1[0], v = view->centre_y - p1[1];
    view->set_view(c * u - s * v + p1[0] - (p1[0] - p0[0]) * r.k, c * v + s * u + p1[1] - (p1[1] - p0[1]) * r.k,
                   view->zoom, view->angle - delta, true);
    remember_point(tilt, x, y);
    tilt.reference_angle = r.angle;
}

void c_ctools::tilt_zoom_drag(int x, int y, int)
{
    const tilt_reading r = read_pen(*view, x, y);
    const double zoom = tilt_zoom(*view, tilt, r, x, y);
    double p0[2], p1[2];
    view->screen_to_picture(tilt.last_point[0], tilt.last_point[1], p0);
    view->screen_to_picture(x, y, p1);
    // About the pen's point, while the picture follows the pen fully.
    const double t = view->zoom / zoom;
    view->set_view((view->centre_x - p1[0]) * t + p1[0] - (p1[0] - p0[0]),
                   (view->centre_y - p1[1]) * t + p1[1] - (p1[1] - p0[1]), zoom, view->angle, true);
    remember_point(tilt, x, y);
}

void c_ctools::tilt_rotate_zoom_drag(int x, int y, int)
{
    const tilt_reading r = read_pen(*view, x, y);
    double zoom = tilt_zoom(*view, tilt, r, x, y);
    if (r.d == kTiltPressureFloor)
        zoom = view->zoom;  // a light pen turns without zooming
    const double delta = tilt_turn(*view, r, tilt.reference_angle);
    double p0[2], p1[2];
    view->screen_to_picture(tilt.last_point[0], tilt.last_point[1], p0);
    view->screen_to_picture(x, y, p1);
    const double pan[2] = {(p1[0] - p0[0]) * r.k, (p1[1] - p0[1]) * r.k};
    const double t = view->zoom / zoom, phi = -delta, c = std::cos(phi), s = std::sin(phi);
    const double u = (view->centre_x - p1[0]) * t, v = (view->centre_y - p1[1]) * t;
    view->set_view(c * u - s * v + p1[0] - t * pan[0], c * v + s * u + p1[1] - t * pan[1], zoom, view->angle - delta,
                   true);
    tilt.reference_angle = r.angle;
    remember_point(tilt, x, y);
}

void c_ctools::tilt_rotate_release(int x, int y, int)
{
    view->navigating = 0;
    if (held_for(tilt) >= kTiltTapMs)
        return view->set_angle(view->angle, true);
    // A quick tap turns back to angle 0 about the release point.
    double p[2];
    view->screen_to_picture(x, y, p);
    const double a = -view->angle, c = std::cos(a), s = std::sin(a);
    const double u = view->centre_x - p[0], v = view->centre_y - p[1];
    view->set_view(p[0] + c * u - s * v, p[1] + c * v + s * u, view->zoom, 0, true);
}

void c_ctools::tilt_zoom_release(int, int, int)
{
    view->navigating = 0;
    if (held_for(tilt) >= kTiltTapMs)
        return view->set_angle(view->angle, true);
    fit_picture(*view, view->angle);
}

void c_ctools::tilt_rotate_zoom_release(int, int, int)
{
    view->navigating = 0;
    if (held_for(tilt) >= kTiltRotateZoomTapMs)
        return view->set_angle(view->angle, true);
    fit_picture(*view, 0);
}

}  // namespace paint
