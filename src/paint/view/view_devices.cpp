// Navigation by the 3D mouse and by the game controller: both zoom, turn and pan the view,
// render nearest-neighbour while it moves and in full quality once it rests.
#include "paint/view/view_devices.h"

#include <algorithm>
#include <cmath>

#include "paint/settings/config_params.h"
#include "paint/view/pic_view.h"
#include "platform/win32_xinput.h"

namespace paint {

bool mouse3d_view_moved = false;
bool gamepad_view_moved = false;

namespace {

bool g_mouse3d_was_moving = false;
bool g_gamepad_was_moving = false;

// A stick value with its dead zone (-limit, limit) taken out; the rest starts at 0.
int beyond_dead_zone(int v, int limit) {
    if (v > -limit && v < limit) return 0;
    return v > 0 ? v - limit : v + limit;
}

}  // namespace

void end_3d_mouse_motion() { mouse3d_view_moved = false; }

void PicView::move_by_device(const device_motion& m, bool* was_moving) {
    bool moved = m.zoom != zoom || m.angle != angle;
    if (m.pan_x || m.pan_y) {
        moved = true;
        shift_centre_by(m.pan_x, m.pan_y);
        full_blit_pending = 1;
    }
    if (m.angle != angle) {
        apply_angle(m.angle, true);
        full_blit_pending = 1;
    }
    if (m.zoom != zoom) {
        set_zoom(std::min(std::max(m.zoom, kMinFreeZoom), kMaxFreeZoom));
        full_blit_pending = 1;
    }
    navigating = moved;
    // The first event without motion after a motion: the fine rendering takes over.
    if (!moved && *was_moving) mark_all_cells_dirty();
    *was_moving = moved;
}

void PicView::apply_3d_mouse_motion(int dx, int dy, int dzoom, int drotate) {
    device_motion m{zoom, angle, dx / 16, dy / 16};
    if (dzoom > 0) m.zoom = zoom * (1 + dzoom / 5000.0);
    if (dzoom < 0) m.zoom = zoom * (1 + dzoom / 7000.0);
    if (drotate != 0) m.angle = angle - drotate / 5000.0;
    move_by_device(m, &g_mouse3d_was_moving);
    mouse3d_view_moved = g_mouse3d_was_moving;
}

void PicView::step_game_controller() {
    if (!params::xinput) return;
    XINPUT_STATE state;
    if (XInputGetState(0, &state) != ERROR_SUCCESS) return;
    const XINPUT_GAMEPAD& pad = state.Gamepad;
    const int lx = beyond_dead_zone(pad.sThumbLX, 4000);
    const int ly = pad.sThumbLY > -4000 && pad.sThumbLY < 4000 ? 0 : pad.sThumbLY;
    const int rx = beyond_dead_zone(pad.sThumbRX, 7000);
    const int ry = beyond_dead_zone(pad.sThumbRY, 10000);
    device_motion m{zoom, angle, -lx / 300, ly / 300};
    if (ry != 0) m.zoom = zoom * (1 + ry / 120000.0);
    if (rx != 0) m.angle = angle - rx / 65000.0;
    if (pad.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) m.zoom *= 0.9;
    if (pad.wButtons & XINPUT_GAMEPAD_DPAD_UP) m.zoom *= 1.1111111111111112;
    if (pad.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) m.angle += -0.15707963267948966;
    if (pad.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) m.angle += 0.15707963267948966;
    move_by_device(m, &g_gamepad_was_moving);
    gamepad_view_moved = g_gamepad_was_moving;
}

}  // namespace paint
