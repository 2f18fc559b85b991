#pragma once
// Inside the stand-in: the window records behind HWND, the Qt widget that backs a toolkit
// window, and the state shared by the window, input and menu code.
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32_input.h"
#include "platform/win32_window.h"

class QInputEvent;
class QKeyEvent;
class QTabletEvent;
class kv_window_widget;

struct kv_window_class {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct kv_window final : kv_gdi_surface {
    ~kv_window();
    void surface_changed(const RECT& area) override;

    HWND handle = nullptr;
    std::shared_ptr<kv_window_class> window_class;  // null for a foreign widget
    WNDPROC proc = nullptr;
    LONG_PTR user_data = 0;
    LONG_PTR id = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;  // a toolkit window or a foreign widget
    std::vector<HWND> children;
    std::string text;
    QRect rect;  // in the parent's client coordinates (the screen for a top-level window)
    QPointer<QWidget> widget;
    kv_gdi_bitmap* backing = nullptr;  // 32-bit top-down, the client size
    QRegion update;
    bool erase_pending = false;
    bool destroying = false;
    bool redraw = true;

    bool foreign() const { return !window_class; }
};

// The record behind a live handle, or null.
kv_window* kv_window_from(HWND handle);
// A toolkit window's record (not a foreign one), or null.
kv_window* kv_own_window_from(HWND handle);
// Runs a toolkit window's procedure (dispatch depth counted, message time untouched).
LRESULT kv_send(kv_window* window, UINT message, WPARAM wparam, LPARAM lparam);
// True while a message sent from a Qt event is being handled (widgets die later then).
bool kv_in_dispatch();
// The backing store as a Qt image over the same pixels.
QImage kv_backing_image(const kv_window* window);
// Destroys the windows of a widget that Qt is deleting (with its parent).
void kv_destroy_window_of_dying_widget(HWND window);
// Applies a size and position Qt gave a top-level window (the user resized it).
void kv_window_moved_by_qt(kv_window* window, const QRect& rect);
// Queues a tablet event as a packet on the Wintab contexts opened on the window; a contact on a
// window that takes no press (a disabled one) goes to none.
void kv_wintab_tablet_event(HWND window, const QTabletEvent& event, bool takes_presses);
// Tells the Wintab contexts of a mouse message handled at the message time on the window, the
// pointer at screen point `at`, the left button held or not: the contexts opened on it take its
// presses and releases, every context learns how far the pointer's route has come.
void kv_wintab_pointer_message(HWND window, UINT message, POINT at, bool left_held);
// Tells the Wintab stand-in that a release of the left button has been handled.
void kv_wintab_release_handled();
// Tells the Wintab contexts opened on the window that a release of the left button came there at
// message time `time`, the pointer at screen point `at`, before the window is given it.
void kv_wintab_release_came(HWND window, POINT at, DWORD time);
// Whether that release waits for the pen: it came before the lift of the pen's contact its press
// went down for, or before any contact of a press the pen may have made. The release is made from
// the lift, so the window gets it, and the messages after it, once the lift is queued, and the
// stroke reads its whole contact.
bool kv_wintab_release_waits(HWND window);
// Sends WM_PAINT when the update region is not empty.
void kv_paint_pending(kv_window* window);

// Focus, capture and the message time, kept by the window code.
HWND kv_focus_window();
void kv_set_focus_from_qt(HWND window);
void kv_focus_left_to_qt(HWND window);
// Stamps the message about to be handled with the time it happened: now, or the input event's.
void kv_stamp_message_time();
void kv_stamp_message_time(const QInputEvent& event);
// The message time of a message handled later than it came (a release that waited).
void kv_stamp_message_time(LONG time);

// Keys: the virtual key of a Qt key event and the Qt key of a virtual key (0 when none).
// Under the Japanese layout the punctuation keys give the codes of a Japanese 106/109 keyboard,
// chosen by the physical key (the X11 key code Qt reports as the native scan code).
int kv_vk_from_qt(const QKeyEvent& event);
// True while the X keyboard layout is the Japanese one.
bool kv_keyboard_is_japanese();
int kv_qt_key_from_vk(int virtual_key);
void kv_set_key_down(int virtual_key, bool down);
// Brings the modifier and mouse-button entries of the key state in line with a Qt event's.
void kv_sync_key_state(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// The cursor window: the one that last had the mouse; SetCursor shapes it.
void kv_cursor_window_is(QWidget* widget);

// The widget of a toolkit window.
class kv_window_widget final : public QWidget {
public:
    kv_window_widget(HWND handle, QWidget* parent, Qt::WindowFlags kind);
    ~kv_window_widget() override;

    HWND handle() const { return handle_; }
    void detach() { handle_ = nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // A mouse message held back with its message time: a release of the left button waiting for
    // the pen, and the mouse messages that came after it.
    struct held_message {
        QMouseEvent event;
        UINT message;
        LONG time;
        bool told = false;  // a release the Wintab stand-in was told of
    };

    void mouse_message(QMouseEvent* event, UINT message);
    void send_mouse_message(QMouseEvent* event, UINT message);
    void deliver_held(bool waited_long_enough);
    void wait_for_pen();
    void key_message(QKeyEvent* event, bool down);

    HWND handle_;
    std::deque<held_message> held_;
    unsigned release_waits_ = 0;  // numbers each wait, so that an earlier wait's limit ends no later one
};
