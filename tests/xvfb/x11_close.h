#pragma once
// Asks a top-level window to close, as a window manager's close button does (WM_DELETE_WINDOW).
// Kept apart from the tests: Xlib's macros clash with GoogleTest's names.
bool close_x11_window(unsigned long window);
