/*
 * Connects window messages to the virtual handlers of control objects. The control's address sits
 * in the window's user data; toolkit_window_proc reads it, passes the message through
 * handle_message to window_message, and afterwards releases a context the canvas fetched. Windows
 * are made lazily by handle(), parents before children, and either side may end first: a control
 * destroys its window, and a window destroyed by the system detaches from its control. Mouse and
 * pen input share the left_held state and end in the same handlers.
 */
#include "core/vcvcl/tctrl.h"

#include <QDebug>

#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/toolkit_services.h"
#include "paint/base/input_devices.h"
#include "platform/win32_input.h"
#include "platform/win32_msgbox.h"

namespace {

constexpr char kClassName[] = "v_ctrl";
constexpr UINT kTabletPacket = 0x7FF0;
constexpr UINT kTabletProximity = 0x7FF5;
constexpr UINT CF_DIB = 8;

bool g_class_registered = false;

// Runs before each window creation but registers once; a failed registration leaves the flag
// false, so the next creation tries again.
void register_class() {
    if (g_class_registered) return;
    WNDCLASSA wc{};
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK at all; the two redraw styles repaint
    // the whole window when its size changes.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = toolkit_window_proc;
    wc.hInstance = toolkit_instance();
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    g_class_registered = RegisterClassA(&wc) != 0;
}

// The paint context on the canvas for one WM_PAINT, given back also when a handler throws.
class paint_scope {
public:
    explicit paint_scope(TControl* control) : control_(control) {
        // A context fetched earlier must go back first, or its handle would be overwritten and
        // lost. This also clears dc_fetched, so the paint context is never handed to ReleaseDC.
        control_->canvas->release_fetched_dc();
        control_->canvas->dc = BeginPaint(control_->window, &paint_);
    }
    ~paint_scope() {
        EndPaint(control_->window, &paint_);
        control_->canvas->dc = nullptr;
    }
    paint_scope(const paint_scope&) = delete;
    paint_scope& operator=(const paint_scope&) = delete;

private:
    TControl* control_;
    PAINTSTRUCT paint_{};
};

// GetKeyState reports a pressed key in the top bit of a short, which makes the value negative.
bool key_is_down(int virtual_key) { return GetKeyState(virtual_key) < 0; }

}  // namespace

// Shared by all controls: the window that took the mouse on a left press, or null. Code that
// releases the capture must clear it too, as TKVSlider does before opening its menu.
HWND& toolkit_captured_window() {
    static HWND captured = nullptr;
    return captured;
}

// A key press only adds flags, while a release reads shift, ctrl and alt afresh, so a flag set
// once stays until some key goes up. Space and henkan follow the key named in the message instead
// of the keyboard state.
void update_modifier_keys(bool key_down, WPARAM virtual_key) {
    modifier_state& held = held_modifiers();
    if (key_down) {
        held.shift = held.shift || key_is_down(VK_SHIFT);
        held.ctrl = held.ctrl || key_is_down(VK_CONTROL);
        held.alt = held.alt || key_is_down(VK_MENU);
        if (virtual_key == VK_SPACE) held.space = true;
        else if (virtual_key == VK_CONVERT) held.henkan = true;
        else if (virtual_key == VK_NONCONVERT) held.muhenkan = true;
        return;
    }
    held.shift = key_is_down(VK_SHIFT);
    held.ctrl = key_is_down(VK_CONTROL);
    held.alt = key_is_down(VK_MENU);
    held.muhenkan = key_is_down(VK_NONCONVERT);
    if (virtual_key == VK_SPACE) held.space = false;
    else if (virtual_key == VK_CONVERT) held.henkan = false;
}

TControl::TControl() : canvas(new TCanvas(this)) {}

TControl::~TControl() {
    // Each watcher leaves the list before it is told, so it is notified once even if its handler
    // changes the list, and watchers added meanwhile are still reached.
    while (!watchers.empty()) {
        TControlWatcher* watcher = watchers.back();
        watchers.pop_back();
        watcher->control_gone();
    }
    // Children are detached, not deleted; without this they would later try to remove themselves
    // from a parent that is gone. Their windows still go down in destroy_window, which walks the
    // same list.
    for (int i = 0; i < children.size(); ++i) children[i]->parent = nullptr;
    destroy_window();
    if (parent) parent->children.remove(this);
    delete canvas;
}

// The field and the user data are cleared before DestroyWindow, so messages sent during
// destruction go to DefWindowProcA and reach no handler. As a result the WM_DESTROY branch that
// posts the quit message does not run on this path. The control stays usable, and handle() can
// make a new window.
void TControl::destroy_window() {
    for (int i = 0; i < children.size(); ++i) children[i]->destroy_window();
    if (!window) return;
    canvas->release_fetched_dc();
    const HWND w = window;
    window = nullptr;
    SetWindowLongPtrA(w, GWLP_USERDATA, 0);
    DestroyWindow(w);
}

// The counterpart for a window that Windows is taking down itself: the context is forgotten
// without ReleaseDC, and the null window lets handle() create another.
void TControl::window_destroyed() {
    if (canvas->dc_fetched) {
        canvas->dc = nullptr;
        canvas->dc_fetched = false;
    }
    window = nullptr;
}

// Saving and restoring the context undoes the colours, fonts and pens that on_paint selects, so
// handlers start from the toolkit font each time.
void TControl::paint_dispatch() {
    HDC dc = canvas->dc;
    SaveDC(dc);
    select_toolkit_font(dc);
    on_paint();
    RestoreDC(dc, -1);
}

// With both buttons held the left drag wins.
void TControl::on_mouse_move(int px, int py, WPARAM flags) {
    if (left_held) on_left_drag(px, py, flags);
    else if (right_held) on_right_drag(px, py, flags);
    else on_hover(px, py, flags);
}

RECT TControl::client_rect() { return RECT{0, 0, width, height}; }

std::string TControl::get_text() {
    if (!window) return caption;
    // Room for 255 bytes and the terminating zero; longer window text is cut there.
    char buffer[256] = {};
    SendMessageA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

void TControl::create_wnd() {
    if (window) return;
    register_class();
    if (parent && !parent->window) {
        // Creating the parent also creates its children's windows, this one included, hence the
        // second test before going on.
        parent->handle();
        if (window) return;
    }
    DWORD style;
    if (parent || parent_window) {
        style = WS_CHILD;
    } else {
        style = WS_OVERLAPPEDWINDOW;
        QMessageLogger(__FILE__, __LINE__, "TControl::create_wnd").debug() << "overlap";
    }
    if (style_flag) style |= 0x8;
    if (visible) style |= WS_VISIBLE;
    DWORD ex_style = extended_style;
    if (is_tool_window()) ex_style |= WS_EX_TOOLWINDOW;
    // A popup replaces the style built so far: it is no child window, and the parent's window
    // serves only as its owner.
    if (is_popup()) {
        ex_style |= WS_EX_TOOLWINDOW;
        style = visible ? WS_VISIBLE : 0;
    }
    const HWND owner_window = parent ? parent->window : parent_window;
    const HWND made = CreateWindowExA(ex_style, kClassName, caption.c_str(), style, x, y, width, height, owner_window,
                                      nullptr, toolkit_instance(), nullptr);
    if (!made) return;
    window = made;
    // The address is stored only after CreateWindowExA returns, so WM_CREATE and the other early
    // messages never reach the control. That is why on_window_created and on_resize are called by
    // hand below.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    // Remembered so that window_pos_changed calls on_resize only for a client size not yet seen.
    client_width_seen = client.right - client.left;
    client_height_seen = client.bottom - client.top;
    on_window_created();
    on_resize();
}

void TControl::create_children_windows() {
    for (int i = 0; i < children.size(); ++i) children[i]->handle();
}

// Children's windows are created only along with this one; on later calls it merely returns the
// handle.
HWND TControl::handle() {
    if (!window) {
        create_wnd();
        create_children_windows();
    }
    return window;
}

// Takes effect only while there is no window, since an existing one is not moved to the new
// parent. A parent control, if set, has precedence over this handle.
HWND TControl::set_parent_window(HWND parent_handle) {
    parent_window = parent_handle;
    return handle();
}

void TControl::set_cursor_id(int id) {
    if (cursor_id != id) cursor_id = id;
}

void TControl::handle_message(TMessage& message) {
    message.result = static_cast<int32_t>(window_message(message.msg, message.wParam, message.lParam));
}

// WM_WINDOWPOSCHANGED is not passed to DefWindowProcA, which would send WM_SIZE and WM_MOVE, so
// size and position changes are reported from here. Resizing is judged by the client area, and the
// new bounds are stored before the handlers run.
void TControl::window_pos_changed(const WINDOWPOS& pos) {
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    const bool moved = pos.x != x || pos.y != y;
    x = pos.x;
    y = pos.y;
    width = pos.cx;
    height = pos.cy;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    if (cw != client_width_seen || ch != client_height_seen) {
        client_width_seen = cw;
        client_height_seen = ch;
        on_resize();
    }
    if (moved) on_move();
}

// A refused query leaves the window open. Other windows only get on_close, which decides what
// happens to them; for the main window DefWindowProcA answers WM_CLOSE by destroying it, and
// WM_DESTROY then posts the quit message.
LRESULT TControl::close_message(UINT msg, WPARAM wParam, LPARAM lParam) {
    bool allow = true;
    on_close_query(&allow);
    if (!allow) return 0;
    if (!main_window) {
        on_close();
        return 0;
    }
    return can_close() ? DefWindowProcA(window, msg, wParam, lParam) : 0;
}

void TControl::mouse_message(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The signed macros matter: during a capture the mouse can be left of or above the window,
    // giving negative coordinates.
    const int px = GET_X_LPARAM(lParam), py = GET_Y_LPARAM(lParam);
    if (!mouse_enabled) return;
    const bool left_message = msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ||
                              msg == WM_LBUTTONDBLCLK;
    // While the pen touches, pointer_message already reports its moves, so the mouse messages
    // Windows derives from the pen would count them twice.
    if (left_message && pen_contact) return;
    switch (msg) {
    case WM_MOUSEMOVE: on_mouse_move(px, py, wParam); break;
    case WM_LBUTTONDOWN:
        if (focus_on_click) SetFocus(window);
        // Capture is taken before the handler so that drags continue outside the window, and so
        // that the handler can give it up again.
        SetCapture(window);
        toolkit_captured_window() = window;
        left_held = true;
        on_left_down(px, py, wParam);
        break;
    case WM_LBUTTONUP:
        toolkit_captured_window() = nullptr;
        ReleaseCapture();
        on_left_up(px, py, wParam);
        // Cleared after the handler, which still sees the button as held.
        left_held = false;
        break;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN, so
        // the held state has to be set here too. No capture is taken.
        left_held = true;
        on_double_click(px, py, wParam);
        break;
    case WM_RBUTTONDOWN:
        right_held = true;
        on_right_down(px, py, wParam);
        break;
    case WM_RBUTTONUP:
        on_right_up(px, py, wParam);
        right_held = false;
        break;
    default: break;
    }
}

// Without a hook, or when the hook does not return 1, the message goes to DefWindowProcA, which
// can turn it into ordinary mouse messages. Otherwise the pen data is read and passed to the same
// handlers as the left button.
LRESULT TControl::pointer_message(UINT msg, WPARAM wParam, LPARAM lParam) {
    const paint::tabletpc_entry_points& library = paint::tabletpc_api();
    const paint::pointer_hook hook = msg == WM_POINTERDOWN   ? library.pointer_down
                                     : msg == WM_POINTERUP ? library.pointer_up
                                                           : library.pointer_update;
    if (!hook) return DefWindowProcA(window, msg, wParam, lParam);
    if (hook(window, msg, wParam, lParam) != 1) {
        // Overwrites the pressure left by an earlier pen stroke with a fixed value.
        if (msg == WM_POINTERUPDATE) paint::pointer_pressure() = 1024;
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    // Updated before the mouse_enabled test, so that contact is tracked even while the control
    // ignores input.
    if (msg == WM_POINTERDOWN) pen_contact = true;
    if (msg == WM_POINTERUP) pen_contact = false;
    if (!mouse_enabled) return 0;
    const paint::pen_info pen = paint::read_pen_info();
    if (pen.window != window) return DefWindowProcA(window, msg, wParam, lParam);
    const POINT origin = client_origin_to_screen();
    // The pen reports screen coordinates: screen x 500 with the client origin at 420 gives 80.
    const int px = pen.screen_x - origin.x, py = pen.screen_y - origin.y;
    if (msg == WM_POINTERDOWN) {
        if (focus_on_click) SetFocus(window);
        left_held = true;
        on_left_down(px, py, wParam);
    } else if (msg == WM_POINTERUPDATE) {
        on_mouse_move(px, py, wParam);
    } else {
        toolkit_captured_window() = nullptr;
        on_left_up(px, py, wParam);
        left_held = false;
    }
    return 0;
}

// Most branches return 0 to mark the message as handled, so Windows' default action does not
// follow; messages not listed get it from DefWindowProcA.
LRESULT TControl::window_message(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        if (window) on_resize();
        return 0;
    case WM_DESTROY:
        if (main_window) PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        activated = true;
        on_activate(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETFOCUS: on_set_focus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_KILLFOCUS: on_kill_focus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_PAINT: {
        // The inner block ends the paint before anything else uses the canvas, and also when
        // on_paint throws.
        const paint_scope scope(this);
        paint_dispatch();
        return 0;
    }
    case WM_CLOSE:
    case WM_QUERYENDSESSION: return close_message(msg, wParam, lParam);
    // DefWindowProcA is not asked, so the white class brush is never painted. Answering 1 claims
    // the erase is done, while 0 leaves the window marked as needing it.
    case WM_ERASEBKGND: return erase_background ? 0 : 1;
    case WM_ACTIVATEAPP:
        if (wParam == 0) proximity_count = 0;
        if (TApplication* app = toolkit_application()) app->active = wParam == 1;
        on_activate_app(wParam == 1);
        return 0;
    case WM_SETCURSOR: on_set_cursor(); return 0;
    case WM_WINDOWPOSCHANGED: window_pos_changed(*reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Modifiers are brought up to date first, so on_key_down sees the key just pressed. System
        // keys end here too, so the default Alt handling does not run.
        update_modifier_keys(true, wParam);
        on_key_down(wParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        update_modifier_keys(false, wParam);
        on_key_up(wParam);
        return 0;
    case WM_CHAR: on_char(LOBYTE(wParam)); return 0;
    case WM_COMMAND:
        // A nonzero high word is a notification code from a child control; zero is a menu choice
        // and goes to the application's handler table.
        if (HIWORD(wParam) != 0) on_command(HIWORD(wParam), LOWORD(wParam), lParam);
        else if (TApplication* app = toolkit_application()) app->run_command_handler(LOWORD(wParam));
        return 0;
    case WM_INITMENUPOPUP: on_init_menu_popup(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: mouse_message(msg, wParam, lParam); return 0;
    case WM_MOUSEWHEEL: {
        // Unlike the other mouse messages, the wheel message carries screen coordinates, so the
        // client origin is subtracted.
        const POINT origin = client_origin_to_screen();
        on_mouse_wheel(GET_X_LPARAM(lParam) - origin.x, GET_Y_LPARAM(lParam) - origin.y,
                       GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    }
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP: return pointer_message(msg, wParam, lParam);
    case WM_RENDERFORMAT:
        if (wParam == CF_DIB) on_render_format();
        return 0;
    case WM_RENDERALLFORMATS: on_render_all_formats(); return 0;
    case kTabletPacket: on_tablet_packet(); return 0;
    case kTabletProximity:
        // A nonzero low word counts as an entry and zero as a departure: after two entries and one
        // departure the count is 1 and in_proximity stays true.
        proximity_count += LOWORD(static_cast<DWORD_PTR>(lParam)) != 0 ? 1 : -1;
        in_proximity = proximity_count != 0;
        on_tablet_proximity(lParam);
        return 0;
    default: return DefWindowProcA(window, msg, wParam, lParam);
    }
}

// Leaving a parent destroys the window. A new one appears at once only if the new parent already
// has its own; otherwise it waits for handle().
void TControl2::set_parent(TControl* p) {
    if (p == parent) return;
    if (parent) {
        destroy_window();
        parent->children.remove(this);
    }
    parent = p;
    if (!p) return;
    p->children.push_back(this);
    if (p->window) handle();
}

// With a window the fields are not written here: SetWindowPos sends WM_WINDOWPOSCHANGED before it
// returns, and window_pos_changed stores them. That path may call on_resize as well as the last
// line, so on_resize must tolerate running twice. The null second argument also puts the window on
// top of its siblings.
void TControl2::set_bounds(int left, int top, int w, int h) {
    if (left == x && top == y && w == width && h == height) return;
    const bool resized = w != width || h != height;
    if (window) {
        SetWindowPos(window, nullptr, left, top, w, h, 0);
    } else {
        x = left;
        y = top;
        width = w;
        height = h;
    }
    if (resized) on_resize();
}

void TControl2::set_bounds_if_changed(int left, int top, int w, int h) {
    if (left == x && top == y && w == width && h == height) return;
    set_bounds(left, top, w, h);
}

POINT TControl::client_origin_to_screen() {
    POINT origin{0, 0};
    ClientToScreen(handle(), &origin);
    return origin;
}

// FALSE skips the background erase, so on_paint has to cover the whole area itself. Painting comes
// later, with the next WM_PAINT.
void TControl2::invalidate() {
    if (window) InvalidateRect(window, nullptr, FALSE);
}

int TWinControl::client_height() {
    // Before the window exists, the outer height stands in for the client height; client_width
    // does the same.
    if (!window) return height;
    RECT r{0, 0, 0, 0};
    GetClientRect(window, &r);
    return r.bottom - r.top;
}

int TWinControl::client_width() {
    if (!window) return width;
    RECT r{0, 0, 0, 0};
    GetClientRect(window, &r);
    return r.right - r.left;
}

LRESULT WINAPI toolkit_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // No control is stored yet during creation, nor any more once destruction has cut the link.
    if (!control) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The last message a window receives, so the link is cut here and later use of the control
    // cannot touch a dead handle.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        control->window_destroyed();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    TMessage message{msg, wParam, lParam, 0};
    // An exception must not travel through Windows' own call frames. A handler that throws, such
    // as the slider on unreadable typed text, ends in the box and a result of 0.
    try {
        control->handle_message(message);
    } catch (...) {
        control->canvas->release_fetched_dc();
        MessageBoxA(nullptr, "error", "error", MB_OK);
        return 0;
    }
    // The control is still used after its handler returns, so a handler must not delete its own
    // control.
    control->canvas->release_fetched_dc();
    return message.result;
}
