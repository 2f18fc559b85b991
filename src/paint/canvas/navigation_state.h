#pragma once
// The state of the navigation tools in a tool controller (hand, zoom, rotate, the held-key hand
// and rotate, the two-finger style gestures and the pen-tilt gestures), the gesture centre that
// every view shares, and the small geometry the tools share. Navigation never touches the
// picture: it changes how a view shows it.
//
// Moving around the picture. A press with a navigation tool (or while a key holds the hand or
// rotate) reaches the controller's navigation operations, which change only the view's transform:
// the hand pans with pan_by (the window's own pixels scrolled, only the exposed 32 x 32 blocks
// rendered, in the quick quality while the view's navigating flag is set), turns or zooms about
// where the key came down; the other tools go through set_view, set_angle and zoom_at. A move whose
// message is 100 ms or more staler than the press's (GetMessageTime against timeGetTime) is dropped
// whole; the release applies what the dropped moves left, so the view ends where the pointer did.
// Every change ends in on_view_changed: on_view_transform_changed (view_services.h) erases
// and redraws the frame of every navigator following the view (view_frame_follower), lets the
// application's hook tell its listeners and copies the transform to a linked view; the release
// clears the flags and redraws in full quality. A navigator drag drives the followed view the same
// way (scroll_by, pan_by, set_zoom, set_angle), and a view's destruction lets its navigators go.
#include <cstdint>

namespace paint {

class CanvasView;
class c_ctools;

// Hand, zoom, rotate and the held-key tools, in the order the tools use them.
struct navigation_state {
    uint32_t press_time = 0;   // timeGetTime at the press
    int32_t press_lag = 0;     // timeGetTime - GetMessageTime at the press
    double last_point[2] = {0, 0};
    double drag_distance = 0;  // client pixels travelled since the press
    double distance_base[2] = {0, 0};
    int32_t hand_mode = 0;  // 0 pan, 1 rotate, 2 zoom
    double rotate_anchor[2] = {0, 0};
    double zoom_anchor[2] = {0, 0};
    uint8_t space_at_press = 0;
    uint8_t alt_at_press = 0;
    double zoom_start = 1;
    double zoom_start_distance = 0;
    // The rotate tools' turn as the pointer asked for it, and the view's angle it gave: the view
    // takes an angle within half a degree of none as none, which must not swallow each small move
    // of a slow turn.
    double asked_angle = 0;
    double shown_angle = 0;
    // Set when a click of the held-key rotate reset the rotation: the press turns no more.
    uint8_t reset_done = 0;
    // The tool state's change counter as the held-key tools last saw it.
    int32_t change_count_seen = 0;
};

// The two-finger style gestures (the multi-touch hand and tool 26).
struct gesture_state {
    double centre_picture[2] = {0, 0};  // the picture point under the gesture centre at the press
    double angle_at_press = 0;
    double press_angle = 0;    // direction of the press point seen from the centre
    double current_angle = 0;  // direction of the pointer, while the turning key is held
    double zoom_at_press = 1;
    double distance_at_press = 0;
    double press_point[2] = {0, 0};
    double previous_point[2] = {0, 0};
    double accumulated_pan[2] = {0, 0};
};

// The pen-tilt gestures (tools 20, 21 and 22).
struct tilt_state {
    uint8_t first_move = 0;
    int32_t reference_angle = 0;
    double reference_zoom = 1;
    int32_t reference_tilt = 0;
    double last_point[2] = {0, 0};
    uint32_t press_time = 0;
};

// The gesture centre, shared by every view for the whole run, in client pixels. An x above
// kNoGestureCentreAbove means there is none: the next press takes the view's centre instead.
struct gesture_centre_state {
    double x = 1000000;
    double y = 1000000;
    uint8_t reset = 0;        // the press found no centre and took the view's
    uint8_t in_progress = 0;  // from the press to the release of a two-finger gesture
};
constexpr double kNoGestureCentreAbove = 10000;
gesture_centre_state& gesture_centre();
// A key released outside a gesture forgets the centre (both coordinates 100000).
void forget_gesture_centre();

// The angle of p2 - centre minus that of p1 - centre, each in [0, 2 pi); 0 when either point is
// the centre.
double angle_difference_about(const double p1[2], const double p2[2], const double centre[2]);
// start_zoom x (1 + 0.01 k)^(reference_tilt - tilt), multiplied out step by step (the factor
// inverted for a negative exponent).
double tilt_zoom_value(double start_zoom, int reference_tilt, int tilt, double k);
// The rotate tool's shift snap: new_angle onto the nearest multiple of pi/2 within
// pi/4 + 0.001, searched upwards from -2 pi (new_angle itself when none is found).
double snap_quarter_turn(double new_angle);

// What every release that ends a navigation gesture does: the view's navigating and
// held-navigation flags cleared, every cell rendered again, and the change told.
void end_navigation(CanvasView* view);
// The two-finger style gesture of the hand (hand true: space turns and zooms) and of tool 26
// (alt turns and zooms), ctools_gestures.cpp.
void gesture_press(c_ctools& tools, int x, int y, bool hand);
void gesture_drag(c_ctools& tools, int x, int y, bool hand);
void gesture_release(c_ctools& tools, int x, int y, bool hand);

}  // namespace paint
