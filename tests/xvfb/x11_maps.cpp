/*
 * Follows the root window's substructure events, noting sizes from create and configure events
 * because a map event carries none. Maps that arrive between calls stay queued for the next one.
 */
#include "xvfb/x11_maps.h"

#include <QElapsedTimer>
#include <X11/Xlib.h>
#include <poll.h>

x11_map_watch::x11_map_watch() : display_(XOpenDisplay(nullptr))
{
    if (!display_)
        return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    // The server has the selection before the constructor returns, so a window mapped right after
    // is heard.
    XSync(display_, False);
}

x11_map_watch::~x11_map_watch()
{
    if (display_)
        XCloseDisplay(display_);
}

unsigned long x11_map_watch::next_map(QSize size, int ms)
{
    if (!display_)
        return 0;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Empties Xlib's own queue before waiting: poll sees only the socket, not events already
        // read from it.
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == CreateNotify)
                sizes_[event.xcreatewindow.window] = {event.xcreatewindow.width, event.xcreatewindow.height};
            else if (event.type == ConfigureNotify)
                sizes_[event.xconfigure.window] = {event.xconfigure.width, event.xconfigure.height};
            else if (event.type == DestroyNotify)
                sizes_.erase(event.xdestroywindow.window);
            else if (event.type == MapNotify && sizes_[event.xmap.window] == size)
                return event.xmap.window;
        }
        // With ms 500 and 180 elapsed, poll waits at most 320.
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            return 0;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
}
