/*
 * Passes the canvas window's input to the hosted view and keeps the picture in place on the screen
 * when the window is rearranged. hold_screen_position records the screen point of the picture
 * origin; the next on_resize with a hold state other than 0 has restored_centre work out the
 * centre that brings the origin back there, and then sizes the buffers. The mouse, wheel and paint
 * handlers do nothing while no view is set.
 */
#include "paint/canvas/tcui.h"

#include <QWidget>

#include "paint/canvas/canvas_view.h"
#include "paint/seams/app_tool_services.h"
#include "paint/view/pic_view.h"
#include "platform/win32_qt.h"

namespace paint {

namespace {

// Wintab's messages with the default message base.
constexpr UINT kTabletPacket = 0x7FF0;
constexpr UINT kTabletProximity = 0x7FF5;
constexpr UINT kTabletPacketExt = 0x7FF8;

}  // namespace

HWND tcui_host::window() const { return window_->window; }
bool tcui_host::has_parent() const { return window_->parent || window_->parent_window; }
int tcui_host::client_width() const { return window_->client_width(); }
int tcui_host::client_height() const { return window_->client_height(); }
TCanvas* tcui_host::canvas() const { return window_->canvas; }
TControl* tcui_host::control() const { return window_; }

TCUI::TCUI() : hold_owner(this) {
    erase_background = false;
    focus_on_click = false;
}

TCUI::~TCUI() = default;

void TCUI::handle_message(TMessage& m) {
    switch (m.msg) {
    // A result of 1 tells Windows that the background is taken care of, so it is not cleared
    // before each paint.
    case WM_ERASEBKGND: m.result = 1; return;
    // Asks for the arrow and tab keys, which a dialog would otherwise use to move the focus.
    case WM_GETDLGCODE: m.result |= DLGC_WANTARROWS | DLGC_WANTTAB; return;
    case WM_MOUSEWHEEL: {
        if (!view) return;
        // Wheel messages carry screen coordinates, while the view takes client ones.
        const POINT origin = client_origin_to_screen();
        view->wheel(GET_X_LPARAM(m.lParam) - origin.x, GET_Y_LPARAM(m.lParam) - origin.y,
                    GET_WHEEL_DELTA_WPARAM(m.wParam));
        return;
    }
    case kTabletPacket: m.result = 1; return;  // packets are polled
    case kTabletProximity:
        // The low word is non-zero when the pen enters the tablet context and zero when it leaves.
        if (view) view->pen_in_range = LOWORD(static_cast<DWORD_PTR>(m.lParam)) != 0;
        m.result = 1;
        return;
    case kTabletPacketExt: m.result = 0; return;
    default: TWinControl2::handle_message(m);
    }
}

void TCUI::on_paint() {
    if (view) view->redraw_all();
}

void TCUI::on_set_cursor() { set_tool_cursor(); }

void TCUI::on_left_down(int x, int y, WPARAM) {
    if (view) view->mouse_down(0, x, y);
}
void TCUI::on_left_up(int x, int y, WPARAM) {
    if (view) view->mouse_up(0, x, y);
}
void TCUI::on_right_down(int x, int y, WPARAM) {
    if (view) view->mouse_down(1, x, y);
}
void TCUI::on_right_up(int x, int y, WPARAM) {
    if (view) view->mouse_up(1, x, y);
}
void TCUI::on_left_drag(int x, int y, WPARAM) {
    if (view) view->mouse_move(x, y);
}
void TCUI::on_right_drag(int x, int y, WPARAM) {
    if (view) view->mouse_move(x, y);
}
void TCUI::on_hover(int x, int y, WPARAM) {
    if (view) view->mouse_move(x, y);
}

bool TCUI::origin_on_screen(const c_view_transform& t, int out[2]) {
    double s[2];
    t.picture_to_screen(0, 0, s);
    POINT p{static_cast<LONG>(s[0]), static_cast<LONG>(s[1])};
    // A window whose client origin is the screen's maps by (0, 0): the result 0 then is no failure.
    const bool mapped = MapWindowPoints(window, HWND_DESKTOP, &p, 1) != 0 || IsWindow(window);
    out[0] = p.x;
    out[1] = p.y;
    return mapped;
}

void TCUI::restored_centre(int w, int h, double out[2]) {
    out[0] = out[1] = 0;
    // Without a usable hold the centre stays (0, 0), the picture origin.
    if (!hold_owner || !hold_owner->view || !window || !hold_valid) return;
    c_view_transform t;
    view->get_transform(t);
    // The new size goes in before the mapping, so the origin is measured where it would fall in
    // the resized window.
    t.width = w;
    t.height = h;
    int now[2];
    hold_valid = origin_on_screen(t, now);
    // The scroll is the held point less the present one: held at (300, 200) and now at (310, 180)
    // gives (-10, 20).
    t.scroll_by(held_point[0] - now[0], held_point[1] - now[1]);
    out[0] = t.centre_x;
    out[1] = t.centre_y;
}

void TCUI::on_resize() {
    if (!window || !view) return;
    const int w = client_width(), h = client_height();
    if (hold_state == 0) return view->resize_buffers(w, h);
    // Cleared first, so one hold serves one resize; states 1 and 2 are treated alike here.
    hold_state = 0;
    double centre[2];
    restored_centre(w, h, centre);
    view->centre_x = centre[0];
    view->centre_y = centre[1];
    // Drawing is allowed again only once the restored centre is in place.
    view->suspended = 0;
    view->resize_buffers(w, h);
    if (redraw_widget) SendMessageA(kvplatform::window_for_widget(redraw_widget), WM_SETREDRAW, 1, 0);
}

void TCUI::hold_screen_position(QWidget* widget, bool redraw_off) {
    hold_state = 1;
    redraw_widget = widget;
    if (!hold_owner || !hold_owner->view) return;
    if (redraw_off) view->suspended = 1;
    handle();
    c_view_transform t;
    view->get_transform(t);
    hold_valid = origin_on_screen(t, held_point);
}

// Only marks the hold; the scrolling back waits for the next resize.
void TCUI::release_screen_position() { hold_state = 2; }

}  // namespace paint
