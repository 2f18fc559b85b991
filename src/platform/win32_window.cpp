// Window records, classes, creation and destruction, the message calls, geometry, focus,
// capture and painting. The widget side (Qt events into messages) is window_widget.cpp.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QX11Info>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "platform/event_times.h"
#include "platform/test_hooks.h"
#include "platform/win32_dib_layout.h"
#include "platform/win32_gdi_objects.h"
#include "platform/win32_qt.h"
#include "platform/win32_time.h"
#include "platform/test_hooks.h"
#include "platform/window_impl.h"
#include "platform/x11_windows.h"

#include <xcb/xcb.h>

namespace {

// Windows limits a window to this many pixels each way; the backing store follows the size,
// up to a quarter of a gigabyte (a size beyond it is refused before anything is allocated).
constexpr int kMaxWindowSide = 32767;
// 2^26 pixels of 4 bytes are 256 MiB: 8192 x 8192 is just accepted, while 32767 x 32767 passes the
// side limit and is refused here.
constexpr int64_t kMaxBackingPixels = int64_t{1} << 26;

// The state that the window calls share. It has no lock of its own. A record lives in windows from
// its creation until destroy_window, or the death of a foreign widget, erases it.
struct window_registry {
    std::unordered_map<uintptr_t, std::unique_ptr<kv_window>> windows;
    std::unordered_map<std::string, std::shared_ptr<kv_window_class>> classes;
    // Qt widgets that are not toolkit windows, with the handle made for each, so that asking twice
    // gives the same handle.
    std::unordered_map<const QWidget*, HWND> foreign;
    // Handles are never reused, so a stale handle is refused instead of reaching a new window.
    uintptr_t next_handle = 0x10010;
    ATOM next_atom = 0xC000;
    HWND focus = nullptr;
    HWND capture = nullptr;
    LONG message_time = 0;
    // How many window procedures are running inside one another; above 0, destroy_window puts off
    // deleting the widget.
    int dispatch_depth = 0;
};

window_registry& reg() {
    static window_registry* r = new window_registry;  // outlives widgets that die at exit
    return *r;
}

HWND new_handle() {
    HWND h = reinterpret_cast<HWND>(reg().next_handle);
    reg().next_handle += 4;
    return h;
}

// A RECT's right and bottom lie just outside the area, a QRect's just inside: RECT {0, 0, 100, 50}
// becomes a QRect with right 99 and bottom 49, still 100 wide and 50 high. win_rect adds the 1
// back.
QRect qrect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
RECT win_rect(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

QRect client_rect(const kv_window* w) { return QRect(0, 0, w->rect.width(), w->rect.height()); }

// A 32-bit top-down DIB of the client size, white as a fresh window.
bool size_backing(kv_window* w, int width, int height) {
    if (int64_t{width} * height > kMaxBackingPixels) return false;
    // The header asks for at least 1 x 1, so a window of no size still owns memory. The true size,
    // possibly 0, is stored in the layout afterwards, and kv_backing_image tests that one. The
    // negative height makes the rows run from the top down.
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), std::max(width, 1), -std::max(height, 1), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    kv_dib_layout dib;
    if (!kv_dib_layout_from_header(h, nullptr, &dib)) return false;
    dib.bits = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(dib.pixel_bytes())));
    if (!dib.bits) return false;
    std::memset(dib.bits, 0xFF, static_cast<size_t>(dib.pixel_bytes()));
    dib.width = width;
    dib.height = height;
    if (!w->backing) {
        w->backing = kv_gdi_track(new kv_gdi_bitmap);
        w->backing->stock = true;  // nobody but the window deletes it
        w->backing->surface = w;
    }
    // The overlapping top-left part of the old picture is kept and the rest stays white. The
    // bitmap object survives a resize and only its memory is exchanged, so a pointer or QImage
    // onto the old rows must not be used after this.
    kv_dib_layout& old = w->backing->dib;
    const int rows = std::min(old.height, height);
    const int64_t bytes = static_cast<int64_t>(std::min(old.width, width)) * 4;
    for (int y = 0; y < rows && bytes > 0; ++y) std::memcpy(dib.row(y), old.row(y), static_cast<size_t>(bytes));
    std::free(old.bits);
    old = dib;
    return true;
}

// The cast holds only for the toolkit's own windows; a foreign record may point to any kind of
// QWidget.
kv_window_widget* own_widget(const kv_window* w) { return static_cast<kv_window_widget*>(w->widget.data()); }

// Records the area even while redrawing is switched off, so nothing is lost when WM_SETREDRAW
// turns it on again. A request to erase stays pending until BeginPaint, even if later calls do not
// ask for one.
void invalidate(kv_window* w, const QRect& area, bool erase) {
    const QRect r = area & client_rect(w);
    if (r.isEmpty()) return;
    w->update += r;
    w->erase_pending = w->erase_pending || erase;
    if (w->widget && w->redraw) w->widget->update(r);
}

LPARAM pack(int low, int high) { return MAKELPARAM(low, high); }

// Applies a position, size and visibility change with WM_WINDOWPOSCHANGING before and
// WM_WINDOWPOSCHANGED after (the latter only when something changed).
BOOL set_window_pos(HWND h, int x, int y, int cx, int cy, UINT flags) {
    kv_window* w = kv_own_window_from(h);
    if (!w) return FALSE;
    WINDOWPOS pos{h, nullptr, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) pos.x = w->rect.x(), pos.y = w->rect.y();
    if (flags & SWP_NOSIZE) pos.cx = w->rect.width(), pos.cy = w->rect.height();
    // The procedure gets a pointer to pos and may change position, size or flags, so everything
    // below reads pos and not the arguments. It may also destroy the window, hence the fresh
    // lookup.
    kv_send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(w = kv_own_window_from(h))) return FALSE;
    const QRect old = w->rect;
    // A width of 40000 becomes 32767 and a height of -5 becomes 0.
    const QRect now(pos.x, pos.y, std::clamp(pos.cx, 0, kMaxWindowSide), std::clamp(pos.cy, 0, kMaxWindowSide));
    const bool visible = w->style & WS_VISIBLE;
    const bool showing = (pos.flags & SWP_SHOWWINDOW) && !visible;
    const bool hiding = (pos.flags & SWP_HIDEWINDOW) && visible;
    const bool moved = now.topLeft() != old.topLeft();
    const bool sized = now.size() != old.size();
    // This comes before the record is touched, so a refused size leaves rectangle, style and
    // pixels as they were.
    if (sized && !size_backing(w, now.width(), now.height())) return FALSE;
    // Stored before the widget is changed: if Qt reports the new geometry through
    // kv_window_moved_by_qt, that function finds the same rectangle and stops. In the other order
    // the change would start a second round of messages.
    w->rect = now;
    if (w->widget && (moved || sized)) w->widget->setGeometry(now);
    if (sized) {
        const bool all = w->window_class->style & (CS_HREDRAW | CS_VREDRAW);
        // Growing from 100 x 50 to 120 x 60 exposes a strip 20 wide on the right and one 10 high
        // at the bottom; shrinking exposes nothing. A class with either redraw style repaints the
        // whole client area instead.
        const QRegion exposed = all ? QRegion(client_rect(w)) : QRegion(client_rect(w)).subtracted(QRect(QPoint(0, 0), old.size()));
        for (const QRect& r : exposed) invalidate(w, r, true);
    }
    if (showing) {
        w->style |= WS_VISIBLE;
        if (w->widget) w->widget->show();
        invalidate(w, client_rect(w), true);
    }
    if (hiding) {
        w->style &= ~WS_VISIBLE;
        if (w->widget) w->widget->hide();
    }
    if (!moved && !sized && !showing && !hiding) return TRUE;
    // The message carries the final values. DefWindowProcA derives WM_MOVE and WM_SIZE from them,
    // and the two NOCLIENT flags hold back the one whose value did not change.
    pos.x = now.x(), pos.y = now.y(), pos.cx = now.width(), pos.cy = now.height();
    if (!moved) pos.flags |= SWP_NOMOVE | SWP_NOCLIENTMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE | SWP_NOCLIENTSIZE;
    kv_send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

// The window and its descendants, parents before children.
void collect_tree(HWND h, std::vector<HWND>* out) {
    kv_window* w = kv_window_from(h);
    if (!w) return;
    out->push_back(h);
    for (HWND c : w->children) collect_tree(c, out);
}

// A null or unknown parent is ignored, so a top-level window can be passed as well.
void remove_child(HWND parent, HWND child) {
    if (kv_window* p = kv_window_from(parent)) p->children.erase(std::remove(p->children.begin(), p->children.end(), child), p->children.end());
}

// Destroys the tree of windows; the widget is deleted unless it is dying already.
BOOL destroy_window(HWND h, bool widget_dying) {
    kv_window* w = kv_own_window_from(h);
    // The flag makes a second DestroyWindow from inside WM_DESTROY or WM_NCDESTROY return at once,
    // so the records collected below stay in the registry until both rounds of messages are over.
    if (!w || w->destroying) return FALSE;
    if (!widget_dying && (w->style & WS_VISIBLE)) {
        // Hidden while the window is still whole, so its procedure sees the usual position
        // messages before WM_DESTROY.
        set_window_pos(h, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!kv_own_window_from(h)) return TRUE;  // its procedure destroyed it meanwhile
    }
    std::vector<HWND> tree;
    collect_tree(h, &tree);
    // The whole tree is marked before the first message goes out. From then on IsWindow answers
    // FALSE for each of these windows, and none of them holds the focus or the capture.
    for (HWND t : tree) {
        kv_window_from(t)->destroying = true;
        if (reg().focus == t) reg().focus = nullptr;
        if (reg().capture == t) reg().capture = nullptr;
    }
    // WM_DESTROY goes to parents before children, WM_NCDESTROY to children before parents, so a
    // parent gets its last message when its descendants have had theirs.
    for (HWND t : tree)
        if (kv_window* d = kv_window_from(t)) kv_send(d, WM_DESTROY, 0, 0);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        if (kv_window* d = kv_window_from(*it)) kv_send(d, WM_NCDESTROY, 0, 0);
    w = kv_window_from(h);
    remove_child(w->parent, h);
    // Taken now because the record that holds it is erased below. A QPointer becomes null by
    // itself if the widget dies first.
    QPointer<QWidget> root = w->widget;
    for (HWND t : tree) {
        kv_window* d = kv_window_from(t);
        // The widgets of the whole tree let go of their handles before the root widget is deleted,
        // since Qt then deletes the child widgets with it.
        if (d->widget) own_widget(d)->detach();
        reg().windows.erase(reinterpret_cast<uintptr_t>(t));
    }
    if (root && !widget_dying) {
        root->hide();
        // Inside a window procedure, an event handler of this very widget may be further up the
        // call stack, so its deletion waits for the event loop.
        if (kv_in_dispatch()) {
            root->deleteLater();
        } else {
            delete root.data();
        }
    }
    return TRUE;
}

// The screen position of a window's client origin (a foreign widget's top-left).
QPoint client_origin(HWND h) {
    // A null handle, or a window without a widget, gives (0, 0), which makes null stand for the
    // screen in MapWindowPoints.
    kv_window* w = kv_window_from(h);
    return w && w->widget ? w->widget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
}

// The new focus is stored before any message, so GetFocus inside WM_KILLFOCUS already names the
// new window. If that procedure moves the focus elsewhere, WM_SETFOCUS is not sent to a window
// that no longer has it.
HWND switch_focus(HWND to) {
    const HWND from = reg().focus;
    if (from == to) return from;
    reg().focus = to;
    if (kv_window* old = kv_own_window_from(from)) kv_send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
    if (kv_window* now = kv_own_window_from(to); now && reg().focus == to) kv_send(now, WM_SETFOCUS, reinterpret_cast<WPARAM>(from), 0);
    return from;
}

// QWidget::nativeEvent, reached from outside the widget.
struct native_event_access : QWidget {
    using QWidget::nativeEvent;
};

// A Qt widget has no window procedure, so the message is first offered to its nativeEvent as a
// MSG. If the widget does not take it, keys, WM_SETREDRAW and WM_CLOSE are turned into the
// matching Qt calls, and other messages answer 0.
LRESULT foreign_message(kv_window* w, UINT message, WPARAM wparam, LPARAM lparam) {
    QWidget* widget = w->widget;
    if (!widget) return 0;
    MSG native{w->handle, message, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {0, 0}};
    long result = 0;
    // nativeEvent is protected in QWidget. The using declaration makes its name reachable, and the
    // member pointer taken through it still has QWidget's type, so it works on any widget and
    // calls the widget's own override.
    if ((widget->*(&native_event_access::nativeEvent))(QByteArray(kvplatform::kNativeMessageType), &native, &result))
        return result;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const int key = kv_qt_key_from_vk(static_cast<int>(wparam));
        if (!key) return 0;
        Qt::KeyboardModifiers modifiers;
        if (GetKeyState(VK_SHIFT) < 0) modifiers |= Qt::ShiftModifier;
        if (GetKeyState(VK_CONTROL) < 0) modifiers |= Qt::ControlModifier;
        // The WM_SYSKEY messages stand for keys pressed with Alt, so Alt is set for them even when
        // GetKeyState does not show it.
        if (GetKeyState(VK_MENU) < 0 || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) modifiers |= Qt::AltModifier;
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(widget, &event);
        return 0;
    }
    case WM_SETREDRAW:
        widget->setUpdatesEnabled(wparam != 0);
        if (wparam) widget->update();
        return 0;
    case WM_CLOSE:
        widget->close();
        return 0;
    default:
        return 0;
    }
}

// Makes a record for a plain Qt widget the first time its handle is asked for. The record has no
// procedure, class or backing; foreign windows must be kept away from code that uses those, which
// is what kv_own_window_from is for.
HWND foreign_handle(QWidget* widget) {
    auto it = reg().foreign.find(widget);
    if (it != reg().foreign.end()) return it->second;
    auto w = std::make_unique<kv_window>();
    w->handle = new_handle();
    w->widget = widget;
    w->style = WS_VISIBLE;
    const HWND h = w->handle;
    reg().windows.emplace(reinterpret_cast<uintptr_t>(h), std::move(w));
    reg().foreign.emplace(widget, h);
    // The widget is partly destroyed when this signal arrives, so its address serves just as a map
    // key here. Without the erase, a later widget at the same address would inherit this handle.
    QObject::connect(widget, &QObject::destroyed, [widget, h] {
        reg().foreign.erase(widget);
        reg().windows.erase(reinterpret_cast<uintptr_t>(h));
    });
    return h;
}

// True for a toolkit window at the top of its tree: a top-level window, or a window inside a Qt
// widget, which stands for the program's top-level window that holds it.
bool top_of_tree(const kv_window& w) {
    if (w.foreign()) return false;
    const kv_window* parent = w.parent ? kv_window_from(w.parent) : nullptr;
    return !parent || parent->foreign();
}

// WM_ACTIVATEAPP goes to the windows at the top of each tree when the application becomes active
// or inactive, as Windows sends it to the top-level windows of the thread.
void follow_application_state() {
    static bool active = true;
    // A static initialiser runs once, so the signal is connected a single time although each
    // CreateWindowExA comes through here. It needs qApp, which the caller has checked.
    static const bool connected = [] {
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
            const bool now = state == Qt::ApplicationActive;
            if (now == active) return;
            active = now;
            // The handles are collected first because a procedure may create or destroy windows,
            // which would upset a loop over the map. Each handle is looked up again before its
            // message.
            std::vector<HWND> tops;
            for (const auto& [handle, w] : reg().windows)
                if (top_of_tree(*w)) tops.push_back(w->handle);
            for (HWND h : tops)
                if (kv_window* w = kv_own_window_from(h)) kv_send(w, WM_ACTIVATEAPP, now ? TRUE : FALSE, 0);
        });
        return true;
    }();
    (void)connected;
}

}  // namespace

kv_window::~kv_window() {
    // Foreign windows have no backing. For the others the bitmap is marked as stock, so the window
    // itself has to release it here.
    if (!backing) return;
    kv_gdi_detach_bitmap(backing);
    kv_gdi_destroy(backing);
}

// The drawing is already in the backing store, so only the widget is asked to show it again. The
// update region stays as it is, and no WM_PAINT follows from the program's own drawing.
void kv_window::surface_changed(const RECT& area) {
    if (widget && redraw) widget->update(qrect(area));
}

// The pointer is good until the window is destroyed, and any message may do that. Code that goes
// on after kv_send must keep the handle and look it up again.
kv_window* kv_window_from(HWND handle) {
    auto it = reg().windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == reg().windows.end() ? nullptr : it->second.get();
}

kv_window* kv_own_window_from(HWND handle) {
    kv_window* w = kv_window_from(handle);
    return w && !w->foreign() ? w : nullptr;
}

// Window procedures are called from here, which keeps the depth right for kv_in_dispatch. After
// the call window may be gone, so it is not read again.
LRESULT kv_send(kv_window* window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (window->foreign()) return foreign_message(window, message, wparam, lparam);
    if (!window->proc) return 0;
    ++reg().dispatch_depth;
    const LRESULT result = window->proc(window->handle, message, wparam, lparam);
    --reg().dispatch_depth;
    return result;
}

bool kv_in_dispatch() { return reg().dispatch_depth > 0; }

// The image does not copy: it reads and writes the backing store's memory, and it must not outlive
// the next resize or the window. An empty window gives a null image.
QImage kv_backing_image(const kv_window* window) {
    const kv_dib_layout& dib = window->backing->dib;
    if (dib.width <= 0 || dib.height <= 0) return QImage();
    return QImage(dib.bits, dib.width, dib.height, static_cast<int>(dib.stride), QImage::Format_RGB32);
}

void kv_window_moved_by_qt(kv_window* window, const QRect& rect) {
    // A change that set_window_pos made itself is already stored and ends here. A move made on
    // Qt's side goes on and sends the position messages.
    if (rect == window->rect) return;
    set_window_pos(window->handle, rect.x(), rect.y(), rect.width(), rect.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void kv_paint_pending(kv_window* window) {
    if (window->update.isEmpty()) return;
    // WM_PAINT may destroy the window, so the handle is kept for the lookup afterwards.
    const HWND h = window->handle;
    kv_send(window, WM_PAINT, 0, 0);
    // A procedure that does not validate would be asked forever; once is enough here.
    if (kv_window* w = kv_own_window_from(h)) w->update = QRegion();
}

HWND kv_focus_window() { return reg().focus; }

void kv_set_focus_from_qt(HWND window) { switch_focus(window); }

void kv_focus_left_to_qt(HWND window) {
    // If the focus has already moved on, this late report is ignored. Otherwise it passes to the
    // toolkit window that Qt now has in focus, or to none when that is a plain widget.
    if (reg().focus != window) return;
    auto* next = dynamic_cast<kv_window_widget*>(QApplication::focusWidget());
    switch_focus(next ? next->handle() : nullptr);
}

namespace {
// While this holds a value, all three kv_stamp_message_time forms use it instead of their own
// time.
std::optional<LONG> g_message_time_stamp;
}  // namespace

void kv_stamp_message_time() {
    reg().message_time = g_message_time_stamp ? *g_message_time_stamp : static_cast<LONG>(timeGetTime());
}

void kv_stamp_message_time(const QInputEvent& event) {
    reg().message_time = g_message_time_stamp ? *g_message_time_stamp : static_cast<LONG>(kv_event_time(event));
}

void kv_stamp_message_time(LONG time) { reg().message_time = g_message_time_stamp ? *g_message_time_stamp : time; }

std::optional<LONG> kvplatform::set_message_time_stamp(std::optional<LONG> time) {
    // After the swap the parameter holds the former stamp, which the caller can later pass back to
    // restore it.
    std::swap(g_message_time_stamp, time);
    return time;
}

LONG GetMessageTime() { return reg().message_time; }

namespace kvplatform {

void stamp_message_time() { kv_stamp_message_time(); }

void stamp_message_time(const QInputEvent& event) { kv_stamp_message_time(event); }

int virtual_key_for_event(const QKeyEvent& event) { return kv_vk_from_qt(event); }

HWND window_for_widget(QWidget* widget) {
    if (!widget) return nullptr;
    // A toolkit widget that has no handle any more falls through and is treated like any other Qt
    // widget.
    if (auto* own = dynamic_cast<kv_window_widget*>(widget); own && own->handle()) return own->handle();
    return foreign_handle(widget);
}

QWidget* widget_for_window(HWND window) {
    kv_window* w = kv_window_from(window);
    return w ? w->widget.data() : nullptr;
}

}  // namespace kvplatform

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // On Windows a class name value up to 0xFFFF is an atom and not a pointer to text, so it is
    // refused before it is read as a string.
    if (!wc || !wc->lpszClassName || reinterpret_cast<uintptr_t>(wc->lpszClassName) <= 0xFFFF) return 0;
    // The first registration of a name stays; a second one answers 0 and changes nothing.
    if (reg().classes.count(wc->lpszClassName)) return 0;
    auto c = std::make_shared<kv_window_class>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    reg().classes.emplace(c->name, c);
    return reg().next_atom++;
}

HMODULE GetModuleHandleA(LPCSTR name) {
    // The program is the only module the stand-in knows.
    return name ? nullptr : reinterpret_cast<HMODULE>(0x400000);
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    return name == IDI_APPLICATION ? reinterpret_cast<HICON>(0x10000 + IDI_APPLICATION_ID) : nullptr;
}

// Builds the record, its backing and its widget, then sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
// WM_SIZE and WM_MOVE in that order. Each procedure call may destroy the window, so it is looked
// up by handle before the next message, and the result is null when it did not survive.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!class_name || !qApp) return nullptr;
    follow_application_state();
    auto c = reg().classes.find(class_name);
    if (c == reg().classes.end()) return nullptr;
    kv_window* parent_window = kv_window_from(parent);
    if ((parent && !parent_window) || ((style & WS_CHILD) && !parent_window)) return nullptr;
    // The default in x also replaces y, and the default in width also replaces height: such a
    // window starts at (0, 0) or measures 100 x 100.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 100;
    auto owned = std::make_unique<kv_window>();
    kv_window* w = owned.get();
    w->handle = new_handle();
    w->window_class = c->second;
    w->proc = c->second->proc;
    w->id = reinterpret_cast<LONG_PTR>(menu);
    w->style = style & ~WS_VISIBLE;  // shown below, after the creation messages
    w->ex_style = ex_style;
    w->parent = parent_window ? parent : nullptr;
    w->rect = QRect(x, y, std::clamp(width, 0, kMaxWindowSide), std::clamp(height, 0, kMaxWindowSide));
    // This happens before the window is registered, so on failure the unique_ptr frees the record
    // and nothing else has to be undone.
    if (!size_backing(w, w->rect.width(), w->rect.height())) return nullptr;
    const HWND h = w->handle;
    reg().windows.emplace(reinterpret_cast<uintptr_t>(h), std::move(owned));
    if (parent_window) parent_window->children.push_back(h);
    // A window without WS_CHILD is a top-level window; a parent given to it is its owner, which
    // it stays above.
    const Qt::WindowFlags kind = (style & WS_CHILD) ? Qt::Widget : (ex_style & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    w->widget = new kv_window_widget(h, parent_window ? parent_window->widget.data() : nullptr, kind);
    w->widget->setGeometry(w->rect);

    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), window_name, class_name, ex_style};
    // A result of 0 refuses the window. DefWindowProcA answers TRUE and stores the title, so a
    // procedure that keeps this message to itself must do both.
    if (!kv_send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        destroy_window(h, false);
        return nullptr;
    }
    RECT nc = win_rect(w->rect);
    if (kv_window* d = kv_own_window_from(h)) kv_send(d, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&nc));
    kv_window* d = kv_own_window_from(h);
    // WM_CREATE cancels with -1, not with 0. If the window is already gone, destroy_window finds
    // no record and does nothing.
    if (!d || kv_send(d, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        destroy_window(h, false);
        return nullptr;
    }
    if ((d = kv_own_window_from(h))) kv_send(d, WM_SIZE, SIZE_RESTORED, pack(d->rect.width(), d->rect.height()));
    if ((d = kv_own_window_from(h))) kv_send(d, WM_MOVE, 0, pack(d->rect.x(), d->rect.y()));
    if (!kv_own_window_from(h)) return nullptr;
    // Shown last, so WM_SHOWWINDOW and the position messages reach a procedure that has finished
    // WM_CREATE.
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return kv_own_window_from(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND window) { return destroy_window(window, false); }

void kv_destroy_window_of_dying_widget(HWND window) { destroy_window(window, true); }

// A window in the middle of its destruction no longer counts, although its record still exists and
// can still receive messages.
BOOL IsWindow(HWND window) {
    kv_window* w = kv_window_from(window);
    return w && !w->destroying ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC procedure, LPARAM lparam) {
    if (!procedure) return FALSE;
    std::vector<uintptr_t> handles;
    for (const auto& entry : reg().windows)
        if (!entry.second->parent && !entry.second->destroying) handles.push_back(entry.first);
    // Handles grow with each new window, so the sorted list runs from the oldest window to the
    // newest, whatever the order in the hash map.
    std::sort(handles.begin(), handles.end());
    for (uintptr_t h : handles) {
        // A window the procedure destroyed meanwhile is skipped.
        if (!IsWindow(reinterpret_cast<HWND>(h))) continue;
        if (!procedure(reinterpret_cast<HWND>(h), lparam)) return FALSE;
    }
    // Then the top-level windows of the other programs on the display.
    for (HWND other : kvplatform::other_program_windows())
        if (!procedure(other, lparam)) return FALSE;
    return TRUE;
}

LRESULT DefWindowProcA(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
    kv_window* w = kv_own_window_from(h);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        if (cs && cs->lpszName) w->text = cs->lpszName;
        if (cs && cs->lpszName && !(w->style & WS_CHILD) && w->widget) w->widget->setWindowTitle(QString::fromStdString(kvplatform::cp932_to_utf8(w->text)));
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->window_class->background;
        RECT client = win_rect(client_rect(w));
        // A class without a brush answers 0. BeginPaint then leaves fErase TRUE, which tells the
        // procedure to clear the background itself.
        return brush && FillRect(reinterpret_cast<HDC>(wparam), &client, brush) ? 1 : 0;
    }
    case WM_PAINT: {
        // Even with nothing to draw, the pair is needed: BeginPaint empties the update region and
        // sends WM_ERASEBKGND if an erase is pending.
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETTEXT:
        w->text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
        if (!(w->style & WS_CHILD) && w->widget) w->widget->setWindowTitle(QString::fromStdString(kvplatform::cp932_to_utf8(w->text)));
        return TRUE;
    case WM_GETTEXT: {
        if (wparam == 0 || !lparam) return 0;
        // One byte is kept for the terminating zero: the text "hello" with a buffer of 4 copies
        // "hel" and answers 3.
        const size_t n = std::min<size_t>(w->text.size(), wparam - 1);
        std::memcpy(reinterpret_cast<char*>(lparam), w->text.data(), n);
        reinterpret_cast<char*>(lparam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    // WM_MOVE and WM_SIZE come from here, so a procedure that handles WM_WINDOWPOSCHANGED without
    // passing it on gets neither of them. The move goes first and may destroy the window, hence
    // the lookup before the size.
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
        if (!(pos->flags & SWP_NOCLIENTMOVE)) kv_send(w, WM_MOVE, 0, pack(pos->x, pos->y));
        if ((w = kv_own_window_from(h)) && !(pos->flags & SWP_NOCLIENTSIZE)) kv_send(w, WM_SIZE, SIZE_RESTORED, pack(pos->cx, pos->cy));
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(static_cast<DWORD_PTR>(lparam)) != HTCLIENT || !w->window_class->cursor) return FALSE;
        SetCursor(w->window_class->cursor);
        return TRUE;
    case WM_MOUSEWHEEL:
        // An unhandled wheel goes up to the parent window.
        if (kv_window* p = kv_own_window_from(w->parent)) return kv_send(p, message, wparam, lparam);
        return 0;
    case WM_SETREDRAW:
        w->redraw = wparam != 0;
        // Invalidations made while redrawing was off reached the record but not the widget, so the
        // whole widget is updated now.
        if (w->redraw && w->widget) w->widget->update();
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!proc) return 0;
    return proc(window, message, wparam, lparam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (kvplatform::is_other_program_window(window)) return kvplatform::send_to_other_program(window, message, wparam, lparam);
    kv_window* w = kv_window_from(window);
    return w ? kv_send(w, message, wparam, lparam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!kv_window_from(window) || !qApp) return FALSE;
    // Runs later on the application's event loop. The handle is captured and not the record,
    // because the window may be gone by then and the message is then dropped. Whatever lparam
    // points to must live until delivery, since just the number is kept.
    QMetaObject::invokeMethod(
        qApp,
        [=] {
            if (kv_window* w = kv_window_from(window)) kv_send(w, message, wparam, lparam);
        },
        Qt::QueuedConnection);
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    if (qApp) QCoreApplication::exit(exit_code);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    kv_window* w = kv_own_window_from(window);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->user_data;
    case GWLP_ID: return w->id;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->window_class->instance);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    kv_window* w = kv_own_window_from(window);
    if (!w) return 0;
    const LONG_PTR previous = GetWindowLongPtrA(window, index);
    switch (index) {
    // The former procedure is returned, and a subclassing procedure passes it to CallWindowProcA
    // for messages it does not handle.
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_USERDATA: w->user_data = value; break;
    case GWLP_ID: w->id = value; break;
    // The visible bit keeps its present value, because it must agree with the widget; ShowWindow
    // and SetWindowPos change both together.
    case GWL_STYLE: w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE); break;
    case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
    default: return 0;
    }
    return previous;
}

HWND GetParent(HWND window) {
    kv_window* w = kv_window_from(window);
    return w ? w->parent : nullptr;
}

HWND SetParent(HWND window, HWND parent) {
    kv_window* w = kv_own_window_from(window);
    kv_window* p = kv_window_from(parent);
    if (!w || (parent && !p) || parent == window) return nullptr;
    const HWND old = w->parent;
    if (old == parent) return old;
    remove_child(old, window);
    w->parent = parent;
    if (p) p->children.push_back(window);
    if (w->widget) {
        // Qt hides a widget when its parent changes, so the position is set again and a visible
        // window is shown again.
        w->widget->setParent(p ? p->widget.data() : nullptr, p ? Qt::Widget : Qt::Window);
        w->widget->setGeometry(w->rect);
        if (w->style & WS_VISIBLE) w->widget->show();
    }
    return old ? old : HWND_DESKTOP;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    kv_window* w = kv_own_window_from(window);
    return w ? static_cast<BOOL>(kv_send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""))) : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (kvplatform::is_other_program_window(window)) return kvplatform::other_program_window_text(window, buffer, size);
    kv_window* w = kv_own_window_from(window);
    if (!w || !buffer || size <= 0) return 0;
    return static_cast<int>(kv_send(w, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL ShowWindow(HWND window, int command) {
    kv_window* w = kv_own_window_from(window);
    if (!w) return FALSE;
    const bool was = w->style & WS_VISIBLE;
    const bool show = command != SW_HIDE;
    // Returns the former visibility, not success, and sends no message when nothing changes.
    if (show == was) return was;
    kv_send(w, WM_SHOWWINDOW, show, 0);
    // Called with the handle, so it notices by itself if WM_SHOWWINDOW destroyed the window.
    set_window_pos(window, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    return was;
}

BOOL IsWindowVisible(HWND window) {
    // A window is visible when it and each parent above it have WS_VISIBLE. The climb ends at a
    // foreign parent, where Qt's own answer counts.
    for (kv_window* w = kv_own_window_from(window); w; w = kv_own_window_from(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (kv_window* f = kv_window_from(w->parent); f && f->foreign()) return f->widget && f->widget->isVisible();
    }
    return kv_own_window_from(window) ? TRUE : FALSE;
}

// The window to insert after is ignored, so the stacking order does not change.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    return set_window_pos(window, x, y, width, height, flags);
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return set_window_pos(window, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND window, RECT* rect) {
    kv_window* w = kv_window_from(window);
    if (!w || !rect) return FALSE;
    // A foreign record's rect is not kept up to date, so the size comes from the widget.
    const QSize size = w->foreign() ? (w->widget ? w->widget->size() : QSize()) : w->rect.size();
    *rect = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    // Windows here have no frame of their own, so the client size is also the window size and just
    // has to be moved to the screen position.
    if (!GetClientRect(window, rect)) return FALSE;
    const QPoint origin = client_origin(window);
    *rect = RECT{origin.x(), origin.y(), origin.x() + rect->right, origin.y() + rect->bottom};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (!kv_window_from(window) || !point) return FALSE;
    const QPoint origin = client_origin(window);
    point->x += origin.x();
    point->y += origin.y();
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!kv_window_from(window) || !point) return FALSE;
    const QPoint origin = client_origin(window);
    point->x -= origin.x();
    point->y -= origin.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    if ((from && !kv_window_from(from)) || (to && !kv_window_from(to))) return 0;
    // With from at (100, 50) and to at (30, 20) the shift is (70, 30), so the point (5, 5) becomes
    // (75, 35).
    const QPoint d = client_origin(from) - client_origin(to);
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += d.x();
        points[i].y += d.y();
    }
    return MAKELONG(static_cast<WORD>(d.x()), static_cast<WORD>(d.y()));
}

BOOL EnableWindow(HWND window, BOOL enable) {
    kv_window* w = kv_window_from(window);
    if (!w) return FALSE;
    if (w->foreign()) {
        const bool was_disabled = w->widget && !w->widget->isEnabled();
        if (w->widget) w->widget->setEnabled(enable);
        return was_disabled;
    }
    const bool was_disabled = w->style & WS_DISABLED;
    // Returns when the window already is in the wanted state, which is also why the XOR below
    // always flips the bit the right way.
    if (was_disabled == !enable) return was_disabled;
    w->style ^= WS_DISABLED;
    if (w->widget) w->widget->setEnabled(enable);
    if ((w = kv_own_window_from(window))) kv_send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
    kv_window* w = kv_window_from(window);
    if (!w) return FALSE;
    return w->foreign() ? (w->widget && w->widget->isEnabled()) : !(w->style & WS_DISABLED);
}

HWND SetFocus(HWND window) {
    kv_window* w = kv_window_from(window);
    if (window && !w) return nullptr;
    const HWND previous = reg().focus;
    if (w && w->foreign()) {
        if (w->widget) w->widget->setFocus(Qt::OtherFocusReason);
        return previous;
    }
    // The focus is recorded and its messages sent before Qt is told. When Qt then reports the
    // change through kv_set_focus_from_qt, switch_focus finds the same window and sends nothing
    // twice.
    switch_focus(window);
    if ((w = kv_own_window_from(window)) && w->widget) w->widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetFocus() { return reg().focus; }

HWND SetCapture(HWND window) {
    if (!kv_own_window_from(window)) return nullptr;
    // The new owner is stored before the message, so GetCapture inside WM_CAPTURECHANGED already
    // names it.
    const HWND previous = std::exchange(reg().capture, window);
    if (kv_window* old = kv_own_window_from(previous); old && previous != window)
        kv_send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture() {
    const HWND previous = std::exchange(reg().capture, nullptr);
    if (kv_window* old = kv_own_window_from(previous)) kv_send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return reg().capture; }

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    kv_window* w = kv_own_window_from(window);
    if (!w) return FALSE;
    invalidate(w, rect ? qrect(*rect) : client_rect(w), erase);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    kv_window* w = kv_own_window_from(window);
    if (!w) return FALSE;
    w->update = rect ? w->update.subtracted(qrect(*rect)) : QRegion();
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    kv_window* w = kv_own_window_from(window);
    if (!w) return FALSE;
    kv_paint_pending(w);
    return TRUE;
}

BOOL GdiFlush() {
    // Widget updates are only queued; this delivers them now, so drawing appears without a return
    // to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // The backing store's pictures may still wait in the X connection's buffer.
    if (QX11Info::isPlatformX11()) xcb_flush(QX11Info::connection());
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
    kv_window* w = kv_own_window_from(window);
    if (!w) return FALSE;
    const QRect box = w->update.boundingRect();
    if (rect) *rect = box.isEmpty() ? RECT{0, 0, 0, 0} : win_rect(box);
    return box.isEmpty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    kv_window* w = kv_own_window_from(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    HDC dc = kv_gdi_new_dc(w->backing, window);
    paint->hdc = dc;
    const QRect box = w->update.boundingRect();
    paint->rcPaint = box.isEmpty() ? RECT{0, 0, 0, 0} : win_rect(box);
    const bool erase = w->erase_pending;
    // Region and flag are cleared before WM_ERASEBKGND, so whatever its handler invalidates stays
    // for the next paint.
    w->update = QRegion();
    w->erase_pending = false;
    paint->fErase = erase ? TRUE : FALSE;
    if (erase) paint->fErase = kv_send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint) DeleteDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    kv_window* w = kv_own_window_from(window);
    return w ? kv_gdi_new_dc(w->backing, window) : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
    // Accepts only a live device context that was made for this very window; one of another window
    // answers 0 and is not deleted.
    if (!kv_gdi_live_as<kv_gdi_dc>(dc) || dc->window != window || !window) return 0;
    return DeleteDC(dc);
}

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* update_rect,
                   UINT flags) {
    kv_window* w = kv_own_window_from(window);
    if (!w || (update && !kv_gdi_live_as<kv_gdi_region>(update))) return ERROR;
    const QRect client = client_rect(w);
    const QRect source = (scroll ? qrect(*scroll) : client) & client;
    const QRect limit = (clip ? qrect(*clip) : client) & client;
    const QRect area = source & limit;
    // Scrolling a 100 x 100 client by dy = -10 moves rows 10 to 99 up to rows 0 to 89, so moved
    // covers rows 0 to 89 and rows 90 to 99 are exposed.
    const QRect moved = source.translated(dx, dy) & limit;
    if (!moved.isEmpty()) {
        QImage image = kv_backing_image(w);
        // Source and target overlap in the same memory, so the part is copied out before it is
        // drawn back.
        const QImage part = image.copy(source);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRect(moved);
        painter.drawImage(source.topLeft() + QPoint(dx, dy), part);
    }
    const QRegion exposed = QRegion(area).subtracted(moved);
    // What was waiting to be painted inside the scrolled area moves with the pixels.
    const QRegion pending = w->update & source;
    // With dy = -10 a pending strip at rows 50 to 59 now waits at rows 40 to 49; what leaves the
    // clip area is dropped.
    w->update = w->update.subtracted(pending) + (pending.translated(dx, dy) & limit);
    if (flags & SW_INVALIDATE) {
        // Without SW_INVALIDATE the exposed strips are not queued for WM_PAINT, and the caller has
        // to paint them from the returned region or rectangle.
        for (const QRect& r : exposed) invalidate(w, r, flags & SW_ERASE);
    }
    if (update) {
        update->rects.clear();
        for (const QRect& r : exposed) update->rects.push_back(win_rect(r));
    }
    const QRect box = exposed.boundingRect();
    if (update_rect) *update_rect = box.isEmpty() ? RECT{0, 0, 0, 0} : win_rect(box);
    // The pixels have already moved in the backing store, so the widget just has to show this area
    // again.
    if (w->widget && w->redraw) w->widget->update(area);
    const int n = exposed.rectCount();
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}
