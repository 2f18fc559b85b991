#pragma once
// The program's own Win32 control toolkit: each control wraps one native window of the class
// "v_ctrl", turns the window's messages into calls of its virtual operations (whose defaults do
// nothing), keeps a tree of parent and child controls and owns a drawing surface (TCanvas). A
// control's window is made the first time it is needed, parent first, then children depth first.
// Everything runs on the GUI thread.
//
// The toolkit library (kvvcvcl) holds the native control toolkit: controls over platform windows
// with their canvas, popup menus, file dialogs and message boxes, the value sliders, the HSV
// pickers, and TWinHost, the Qt widget hosting a control's window; it uses only the engine's base
// and color areas and the platform (its pickers edit the colour manager, which lists their hosts),
// and keeps small stand-ins of its own for the settings it reads until their owners exist; the
// pointer library it calls is base/input_devices.h.
//
// A control stores itself in its window's user data; toolkit_window_proc hands each message to the
// control's window_message, which calls the matching virtual operation, catches anything a handler
// throws (a box "error") and releases a device context fetched during the message. A TWinHost makes
// its control's window a child of the widget's foreign window at its first polish and keeps it
// sized to the widget; a destroyed control takes its windows along, and a host forgets a window
// destroyed under it and, watching its control, a control deleted under it.
#include <memory>
#include <string>

#include "paint/base/ptrvector.h"
#include "platform/win32_window.h"

class TCanvas;

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {};

// What handle_message receives; result goes back to Windows.
struct TMessage {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int32_t result = 0;
};

// Told by a control's destructor, before anything of the control goes, that it goes.
class TControlWatcher {
public:
    virtual void control_gone() = 0;

protected:
    ~TControlWatcher() = default;
};

class TControl : public TComponent {
public:
    TControl();
    // Clears the window's user data and destroys the windows of the children and then its own,
    // so that no message can reach a freed control; leaves the parent's child list.
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    virtual void on_set_focus(HWND) {}
    virtual void on_paint() {}
    virtual bool can_close() { return true; }
    virtual void paint_dispatch();
    virtual void on_close_query(bool*) {}
    virtual void on_close() {}
    virtual void on_set_cursor() {}
    virtual void on_activate_app(bool) {}
    virtual void on_activate(bool) {}
    virtual void on_command(int, int, LPARAM) {}
    virtual void on_init_menu_popup(HMENU) {}
    virtual int on_render_all_formats() { return 0; }
    virtual int on_render_format() { return 0; }
    virtual void on_resize() {}
    virtual void on_move() {}
    virtual void on_tablet_packet() {}
    virtual void on_left_down(int, int, WPARAM) {}
    virtual void on_left_drag(int, int, WPARAM) {}
    virtual void on_left_up(int, int, WPARAM) {}
    virtual void on_double_click(int x, int y, WPARAM flags) { on_left_down(x, y, flags); }
    virtual void on_right_down(int, int, WPARAM) {}
    virtual void on_right_drag(int, int, WPARAM) {}
    virtual void on_right_up(int, int, WPARAM) {}
    virtual void on_hover(int, int, WPARAM) {}
    virtual void on_tablet_proximity(LPARAM) {}
    virtual void on_mouse_move(int x, int y, WPARAM flags);
    virtual void on_key_down(WPARAM) {}
    virtual void on_key_up(WPARAM) {}
    virtual void on_kill_focus(HWND) {}
    virtual void on_char(BYTE) {}
    virtual bool is_popup() { return false; }
    virtual bool is_tool_window() { return false; }
    virtual LRESULT window_message(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void handle_message(TMessage& message);
    virtual void on_window_created() {}
    virtual void on_mouse_wheel(int, int, int) {}
    virtual int client_height() { return height; }
    virtual int client_width() { return width; }
    virtual RECT client_rect();
    virtual std::string get_text();

    void create_wnd();
    // The window, made together with its children's when missing.
    HWND handle();
    // Makes the window a child of a foreign window (a Qt widget's) and answers it.
    HWND set_parent_window(HWND parent);
    void set_cursor_id(int id);
    // The screen position of the client origin (the window is made first when missing).
    POINT client_origin_to_screen();
    // Forgets the window after Windows destroyed it (WM_NCDESTROY).
    void window_destroyed();

    TCanvas* canvas;
    int32_t tag = 0;
    HWND window = nullptr;
    bool activated = false;
    int32_t proximity_count = 0;
    bool in_proximity = false;
    bool left_held = false;
    bool right_held = false;
    bool erase_background = true;
    bool focus_on_click = false;
    bool style_flag = false;
    bool mouse_enabled = true;
    bool main_window = false;
    bool visible = true;
    DWORD extended_style = 0;
    bool pen_contact = false;
    TControl* parent = nullptr;
    HWND parent_window = nullptr;
    ptrvector<TControl> children;
    // Told when the control goes; a watcher that goes first takes itself off.
    ptrvector<TControlWatcher> watchers;
    std::string caption;
    bool enabled = true;
    int32_t cursor_id = 1;
    int32_t x = 0, y = 0;
    int32_t width = 100, height = 20;
    int32_t client_width_seen = 100, client_height_seen = 20;

protected:
    void create_children_windows();
    // Clears the user data of the window and its children's and destroys them.
    void destroy_window();

private:
    void window_pos_changed(const WINDOWPOS& pos);
    LRESULT close_message(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT pointer_message(UINT msg, WPARAM wParam, LPARAM lParam);
    void mouse_message(UINT msg, WPARAM wParam, LPARAM lParam);
};

class TControl2 : public TControl {
public:
    void set_parent(TControl* p);
    void set_bounds(int left, int top, int w, int h);
    void set_bounds_if_changed(int left, int top, int w, int h);
    void invalidate();
};

class TGraphicControl : public TControl2 {};

class TWinControl : public TControl2 {
public:
    int client_height() override;
    int client_width() override;
};

namespace sgui {

class TWinControl2 : public TWinControl {
public:
    virtual void set_width(int w) { set_bounds(x, y, w, height); }
};

class TGraphicControl2 : public TGraphicControl {
public:
    virtual void set_width(int w) { set_bounds(x, y, w, height); }
};

}  // namespace sgui

// The procedure of every "v_ctrl" window.
LRESULT WINAPI toolkit_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window holding the mouse capture through the toolkit, or null.
HWND& toolkit_captured_window();
// Updates the held modifier flags from a key message (down or up) and its virtual key.
void update_modifier_keys(bool key_down, WPARAM virtual_key);
