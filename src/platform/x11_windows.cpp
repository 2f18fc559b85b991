#include "platform/x11_windows.h"

#include <QGuiApplication>
#include <algorithm>
#include <string>
#include <unistd.h>

#include "platform/cp932.h"

// Last: Xlib defines macros (Status, None, Bool) that Qt's headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr uintptr_t kOtherProgramTag = uintptr_t{1} << 48;

// The connection for other programs' windows, opened on first use; null off X11.
Display* x_display()
{
    static Display* display = [] {
        const bool xcb = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
        return xcb ? XOpenDisplay(nullptr) : nullptr;
    }();
    return display;
}

HWND handle_of(Window window) { return reinterpret_cast<HWND>(kOtherProgramTag | window); }
Window window_of(HWND handle) { return reinterpret_cast<uintptr_t>(handle) & (kOtherProgramTag - 1); }

// A request about a window that has gone fails with an X error; the error is noted, not fatal.
bool g_failed = false;
int note_error(Display*, XErrorEvent*)
{
    g_failed = true;
    return 0;
}

// Runs the requests and answers whether the server took them without an error.
template <class Requests>
bool without_errors(Display* display, Requests&& requests)
{
    XSync(display, False);
    g_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_error);
    requests();
    XSync(display, False);
    XSetErrorHandler(previous);
    return !g_failed;
}

// The 32-bit items of a window's property of the type given (format 32): window ids, cardinals;
// empty when the window has no such property.
std::vector<unsigned long> property_items(Display* display, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data && actual == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

// The process id a window gives in _NET_WM_PID; 0 when it gives none.
unsigned long window_pid(Display* display, Window window)
{
    const std::vector<unsigned long> pid = property_items(display, window, "_NET_WM_PID", XA_CARDINAL);
    return pid.size() == 1 ? pid[0] : 0;
}

// True when a window manager manages the window as a program's client window (it carries WM_STATE).
bool is_client_window(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, state, 0, 0, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data) == Success &&
                       type != 0;
    if (data)
        XFree(data);
    return found;
}

std::vector<Window> children_of(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        list.assign(children, children + count);
    if (children)
        XFree(children);
    return list;
}

// The first window at or below this one that carries WM_STATE, depth first; 0 when none does.
Window client_below(Display* display, Window window)
{
    if (is_client_window(display, window))
        return window;
    for (Window child : children_of(display, window))
        if (const Window client = client_below(display, child))
            return client;
    return 0;
}

// The programs' client windows as a desktop finds them: the window manager's list on the root
// (_NET_CLIENT_LIST); without one, for each child of the root the window inside it that carries
// WM_STATE (a window manager puts each client window in a frame of its own), else the child
// itself (no window manager runs).
std::vector<Window> client_windows(Display* display)
{
    const Window root = DefaultRootWindow(display);
    std::vector<Window> clients = property_items(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
    if (!clients.empty())
        return clients;
    for (Window top : children_of(display, root)) {
        const Window client = client_below(display, top);
        clients.push_back(client ? client : top);
    }
    return clients;
}

// The window's title: _NET_WM_NAME in UTF-8, else WM_NAME.
std::string window_title(Display* display, Window window)
{
    std::string title;
    const Atom name_atom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name_atom, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

namespace kvplatform {

std::vector<HWND> other_program_windows()
{
    std::vector<HWND> handles;
    Display* display = x_display();
    if (!display)
        return handles;
    const unsigned long own = static_cast<unsigned long>(getpid());
    without_errors(display, [&] {
        for (Window window : client_windows(display))
            if (window_pid(display, window) != own)
                handles.push_back(handle_of(window));
    });
    return handles;
}

bool is_other_program_window(HWND window)
{
    return (reinterpret_cast<uintptr_t>(window) & kOtherProgramTag) != 0 && window_of(window) != 0;
}

int other_program_window_text(HWND window, char* buffer, int size)
{
    Display* display = x_display();
    if (!display || !buffer || size <= 0)
        return 0;
    std::string title;
    without_errors(display, [&] { title = utf8_to_cp932(window_title(display, window_of(window))); });
    const size_t length = std::min(title.size(), static_cast<size_t>(size - 1));
    title.copy(buffer, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

LRESULT send_to_other_program(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    Display* display = x_display();
    if (!display)
        return 0;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_of(window);
    event.xclient.message_type = XInternAtom(display, "KOVRAL_MESSAGE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(message);
    event.xclient.data.l[1] = static_cast<long>(wparam);
    event.xclient.data.l[2] = static_cast<long>(lparam);
    const bool sent = without_errors(display, [&] { XSendEvent(display, window_of(window), False, NoEventMask, &event); });
    return sent ? 1 : 0;
}

}  // namespace kvplatform
