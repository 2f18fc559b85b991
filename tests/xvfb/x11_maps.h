#pragma once
// Top-level windows as they map on the X display, heard the moment the server maps them (no
// helper program between), so that a test can hold the program that mapped one before it goes on.
// Kept apart from the tests: Xlib's macros clash with GoogleTest's names.
#include <QSize>
#include <map>

struct _XDisplay;

class x11_map_watch {
public:
    // Hears of every top-level window made, resized or mapped from here on.
    x11_map_watch();
    ~x11_map_watch();
    x11_map_watch(const x11_map_watch&) = delete;
    x11_map_watch& operator=(const x11_map_watch&) = delete;

    bool ok() const { return display_ != nullptr; }
    // Waits until a top-level window of the size maps; its id, or 0 when none did within `ms`.
    unsigned long next_map(QSize size, int ms);

private:
    _XDisplay* display_ = nullptr;
    std::map<unsigned long, QSize> sizes_;  // the top-level windows' sizes, as last heard
};
