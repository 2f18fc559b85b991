// The Qt widget of a toolkit window: shows the backing store and turns Qt events into the
// window's messages with Windows' parameters.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTimer>
#include <QWheelEvent>
#include <string>

#include "platform/cp932.h"
#include "platform/event_times.h"
#include "platform/window_impl.h"

namespace {

// A release waits at most this long for the pen: the pen's route lags seconds behind the
// pointer's on a loaded machine, but one that stopped must not hold the stroke open.
constexpr int kReleaseWaitsForPenMs = 5000;

WPARAM mouse_key_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// The button messages: down, up, double click.
struct button_messages {
    UINT down;
    UINT up;
    UINT double_click;
};

bool messages_of(Qt::MouseButton button, button_messages* out) {
    switch (button) {
    case Qt::LeftButton: *out = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}; return true;
    case Qt::RightButton: *out = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK}; return true;
    case Qt::MiddleButton: *out = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}; return true;
    default: return false;
    }
}

// The key-message lParam: repeat count 1, scan code, the alt context bit, the previous-state
// bit for an auto-repeat, and both transition bits for a release.
LPARAM key_lparam(const QKeyEvent& event, bool down, bool alt) {
    const quint32 native = event.nativeScanCode();
    const DWORD scan = native > 8 ? (native - 8) & 0xFF : 0;  // X key codes are scan codes plus 8
    DWORD v = 1 | (scan << 16);
    if (alt) v |= 1u << 29;
    if (!down) v |= 3u << 30;
    if (down && event.isAutoRepeat()) v |= 1u << 30;
    return static_cast<LPARAM>(v);
}

// Whether the pen touches after the pointer's press of the same button came (the pointer's route
// ahead of the pen's). Qt makes the mouse event of a tablet event left unaccepted at the window's
// corner; of such a touch, a move with that button up and a second press there, which goes to the
// widget at the corner (a menu bar) and takes the pointer's moves and release away from the window
// the stroke began on: that stroke would never end, and the last one of a bout never be drawn.
bool pointer_pressed_first(const QTabletEvent& event) {
    return event.type() == QEvent::TabletPress && (QGuiApplication::mouseButtons() & event.button());
}

}  // namespace

kv_window_widget::kv_window_widget(HWND handle, QWidget* parent, Qt::WindowFlags kind)
    : QWidget(parent, kind), handle_(handle) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setTabletTracking(true);  // a hovering pen's moves, as Wintab reports them
    // Windows gives the focus only when asked (SetFocus), never on a click or Tab.
    setFocusPolicy(Qt::NoFocus);
    kv_watch_window_events();
}

kv_window_widget::~kv_window_widget() {
    if (handle_) kv_destroy_window_of_dying_widget(handle_);
}

bool kv_window_widget::event(QEvent* event) {
    if (!handle_) return QWidget::event(event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Every key goes to the window, Tab included: Qt's focus chain stays out of it.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (isWindow()) {
            const bool active = event->type() == QEvent::WindowActivate;
            if (kv_window* w = kv_own_window_from(handle_)) kv_send(w, WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, 0), 0);
        }
        return QWidget::event(event);
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        // The packet goes to the window's Wintab contexts; the event stays unaccepted, so Qt's
        // mouse event made from it still brings the window its mouse message, but for a touch
        // whose button the pointer's own press already put down (see pointer_pressed_first).
        kv_wintab_tablet_event(handle_, *static_cast<QTabletEvent*>(event), isEnabled());
        if (!held_.empty()) deliver_held(false);
        event->setAccepted(pointer_pressed_first(*static_cast<QTabletEvent*>(event)));
        return event->isAccepted();
    default:
        return QWidget::event(event);
    }
}

void kv_window_widget::paintEvent(QPaintEvent* event) {
    kv_window* w = kv_own_window_from(handle_);
    if (!w) return;
    kv_paint_pending(w);
    if (!(w = kv_own_window_from(handle_))) return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : event->region()) painter.drawImage(r, kv_backing_image(w), r);
}

// Every mouse message comes in turn: one that came after a release held back for the pen waits
// behind it.
void kv_window_widget::mouse_message(QMouseEvent* event, UINT message) {
    kv_stamp_message_time(*event);
    held_.push_back(held_message{QMouseEvent(*event), message, GetMessageTime()});
    deliver_held(false);
}

// Hands the window the messages held, in turn, up to a release of the left button that waits for
// the pen (unless it waited long enough).
void kv_window_widget::deliver_held(bool waited_long_enough) {
    while (!held_.empty() && handle_) {
        held_message& m = held_.front();
        if (m.message == WM_LBUTTONUP && !m.told) {
            m.told = true;
            const QPoint at = m.event.globalPos();
            kv_wintab_release_came(handle_, POINT{at.x(), at.y()}, static_cast<DWORD>(m.time));
            if (kv_wintab_release_waits(handle_)) return wait_for_pen();
        } else if (m.message == WM_LBUTTONUP && !waited_long_enough && kv_wintab_release_waits(handle_)) {
            return;
        }
        waited_long_enough = false;
        held_message next = std::move(held_.front());
        held_.pop_front();
        kv_stamp_message_time(next.time);
        send_mouse_message(&next.event, next.message);
    }
}

void kv_window_widget::wait_for_pen() {
    const unsigned wait = ++release_waits_;
    QTimer::singleShot(kReleaseWaitsForPenMs, this, [this, wait] {
        if (wait == release_waits_) deliver_held(true);
    });
}

void kv_window_widget::send_mouse_message(QMouseEvent* event, UINT message) {
    kv_sync_key_state(event->modifiers(), event->buttons());
    HWND target = handle_;
    QPoint pos = event->pos();
    const HWND capture = GetCapture();
    if (capture && capture != handle_) {
        kv_window* c = kv_own_window_from(capture);
        if (c && c->widget) {
            target = capture;
            pos = c->widget->mapFromGlobal(event->globalPos());
        }
    }
    // The left button goes down for the pen's contact on this window, if any, and up from it.
    const QPoint global = event->globalPos();
    kv_wintab_pointer_message(handle_, message, POINT{global.x(), global.y()}, event->buttons() & Qt::LeftButton);
    kv_window* w = kv_own_window_from(target);
    if (!w) return;
    kv_cursor_window_is(w->widget);
    // Every mouse message outside a capture is preceded by the cursor query.
    if (!capture) {
        kv_send(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, static_cast<int>(message)));
        if (!(w = kv_own_window_from(target))) return;
    }
    kv_send(w, message, mouse_key_flags(event->buttons(), event->modifiers()), MAKELPARAM(pos.x(), pos.y()));
    if (message == WM_LBUTTONUP) kv_wintab_release_handled();
}

void kv_window_widget::mousePressEvent(QMouseEvent* event) {
    button_messages m;
    if (handle_ && messages_of(event->button(), &m)) mouse_message(event, m.down);
}

void kv_window_widget::mouseReleaseEvent(QMouseEvent* event) {
    button_messages m;
    if (handle_ && messages_of(event->button(), &m)) mouse_message(event, m.up);
}

void kv_window_widget::mouseDoubleClickEvent(QMouseEvent* event) {
    button_messages m;
    kv_window* w = kv_own_window_from(handle_);
    if (!w || !messages_of(event->button(), &m)) return;
    // Without CS_DBLCLKS the second click is a plain press, as on Windows.
    mouse_message(event, (w->window_class->style & CS_DBLCLKS) ? m.double_click : m.down);
}

void kv_window_widget::mouseMoveEvent(QMouseEvent* event) {
    if (handle_) mouse_message(event, WM_MOUSEMOVE);
}

void kv_window_widget::wheelEvent(QWheelEvent* event) {
    kv_window* w = kv_own_window_from(handle_);
    const int delta = event->angleDelta().y();
    if (!w || delta == 0) return;
    kv_stamp_message_time(*event);
    kv_sync_key_state(event->modifiers(), event->buttons());
    const QPoint global = event->globalPosition().toPoint();
    kv_send(w, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(mouse_key_flags(event->buttons(), event->modifiers())), delta),
            MAKELPARAM(global.x(), global.y()));
}

void kv_window_widget::key_message(QKeyEvent* event, bool down) {
    kv_stamp_message_time(*event);
    kv_sync_key_state(event->modifiers(), QApplication::mouseButtons());
    const int vk = kv_vk_from_qt(*event);
    const bool alt = (event->modifiers() & Qt::AltModifier) || vk == VK_MENU;
    const bool sys = alt || vk == VK_F10;
    const LPARAM lparam = key_lparam(*event, down, alt);
    if (vk) {
        kv_set_key_down(vk, down);
        const UINT message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        kv_window* w = kv_own_window_from(handle_);
        if (!w) return;
        kv_send(w, message, static_cast<WPARAM>(vk), lparam);
    }
    if (!down || event->text().isEmpty()) return;
    // The characters follow as the code page's bytes, a double-byte character as two messages.
    const std::string bytes = kvplatform::utf8_to_cp932(event->text().toStdString());
    for (unsigned char c : bytes) {
        kv_window* w = kv_own_window_from(handle_);
        if (!w) return;
        kv_send(w, alt ? WM_SYSCHAR : WM_CHAR, c, lparam);
    }
}

void kv_window_widget::keyPressEvent(QKeyEvent* event) {
    if (handle_) key_message(event, true);
}

void kv_window_widget::keyReleaseEvent(QKeyEvent* event) {
    if (handle_) key_message(event, false);
}

void kv_window_widget::focusInEvent(QFocusEvent*) {
    if (handle_) kv_set_focus_from_qt(handle_);
}

void kv_window_widget::focusOutEvent(QFocusEvent*) {
    if (handle_) kv_focus_left_to_qt(handle_);
}

void kv_window_widget::enterEvent(QEvent*) {
    kv_window* w = kv_own_window_from(handle_);
    if (!w) return;
    kv_cursor_window_is(this);
    if (!GetCapture()) kv_send(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle_), MAKELPARAM(HTCLIENT, static_cast<int>(WM_MOUSEMOVE)));
}

void kv_window_widget::closeEvent(QCloseEvent* event) {
    // The window decides: DefWindowProcA destroys it, a procedure may refuse.
    event->ignore();
    if (kv_window* w = kv_own_window_from(handle_)) kv_send(w, WM_CLOSE, 0, 0);
}

void kv_window_widget::resizeEvent(QResizeEvent*) {
    kv_window* w = kv_own_window_from(handle_);
    if (w && isWindow()) kv_window_moved_by_qt(w, geometry());
}

void kv_window_widget::moveEvent(QMoveEvent*) {
    kv_window* w = kv_own_window_from(handle_);
    if (w && isWindow()) kv_window_moved_by_qt(w, geometry());
}
