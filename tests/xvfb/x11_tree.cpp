#include "xvfb/x11_tree.h"

#include <X11/Xlib.h>

namespace {

// A window that goes while it is read answers an error, which leaves its record empty instead of
// ending the test program as Xlib's own handler would.
int ignore_error(Display*, XErrorEvent*)
{
    return 0;
}

x11_window read_tree(Display* display, Window window)
{
    x11_window record;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return record;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    record.id = window;
    record.rect = QRect(x, y, attributes.width, attributes.height);
    record.shows = attributes.map_state == IsViewable;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return record;
    for (unsigned int i = 0; i < count; ++i)
        record.children.push_back(read_tree(display, children[i]));
    if (children)
        XFree(children);
    return record;
}

}  // namespace

x11_window x11_screen_windows()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    XErrorHandler previous = XSetErrorHandler(ignore_error);
    const x11_window tree = read_tree(display, DefaultRootWindow(display));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return tree;
}
