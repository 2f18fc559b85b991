/*
 * Finds another program's window by its title and sends it a message, waiting for the answer; the
 * handle is cached so that windows are enumerated only while none is held.
 */
#include "paint/base/recorder_window.h"

#include <cstring>

namespace {

constexpr const char* kRecorderTitle = "KovralRecorder";

HWND& cached_recorder()
{
    static HWND window = nullptr;
    return window;
}

// Every window titled exactly like the recorder becomes the candidate: the last one wins.
BOOL WINAPI match_recorder(HWND window, LPARAM found)
{
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(title, kRecorderTitle) == 0)
        *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

}  // namespace

LRESULT notify_recorder_window()
{
    HWND& window = cached_recorder();
    if (!window) {
        // The callback writes through this pointer straight into the cached handle, so a match
        // needs no further assignment.
        EnumWindows(match_recorder, reinterpret_cast<LPARAM>(&window));
        if (!window)
            return 0;
    }
    return SendMessageA(window, kRecorderStrokeMessage, 0, 0);
}

void forget_recorder_window()
{
    cached_recorder() = nullptr;
}
