#pragma once
// The windows of the X display as the server holds them. Kept apart from the tests: Xlib's macros
// clash with GoogleTest's names.
#include <QRect>
#include <vector>

struct x11_window {
    unsigned long id = 0;
    QRect rect;          // on the screen
    bool shows = false;  // mapped, and every window above it too
    std::vector<x11_window> children;
};

// The screen's root window with every window below it; an empty record without a display.
x11_window x11_screen_windows();
