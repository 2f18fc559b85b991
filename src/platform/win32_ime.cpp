/*
 * Logs requests to open or close an input method in one process-wide list, which can be copied out
 * or cleared under the same mutex. The context handle is the window handle cast, so no lookup is
 * needed.
 */
#include "platform/win32_ime.h"

#include <mutex>
#include <vector>

#include "platform/test_hooks.h"

namespace {

std::mutex& ime_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold ime_mutex while using the reference. The vector is never deleted, so it outlasts static
// destruction.
std::vector<kvplatform::ime_open_request>& ime_log() {
    static auto* log = new std::vector<kvplatform::ime_open_request>;
    return *log;
}

}  // namespace

// The context is the window itself: there is nothing else to hold on to.
HIMC ImmGetContext(HWND window) { return reinterpret_cast<HIMC>(window); }

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
    if (!context) return FALSE;
    const std::lock_guard<std::mutex> lock(ime_mutex());
    ime_log().push_back({reinterpret_cast<HWND>(context), open != FALSE});
    return TRUE;
}

BOOL ImmReleaseContext(HWND window, HIMC context) { return window && context ? TRUE : FALSE; }

namespace kvplatform {

std::vector<ime_open_request> ime_open_requests() {
    const std::lock_guard<std::mutex> lock(ime_mutex());
    return ime_log();
}

void clear_ime_open_requests() {
    const std::lock_guard<std::mutex> lock(ime_mutex());
    ime_log().clear();
}

}  // namespace kvplatform
