#pragma once
// The optional input-device libraries: "kv_snavi" brings a 3D mouse and "kv_tabletpc" Windows
// pointer input for pens. The first main window binds them from the program's "\plugin" folder
// by export name; without them (or with a missing entry) the devices are simply absent and
// nothing is said. The libraries stay loaded; their entry points are process-wide. GUI thread.
//
// They are declared in base, not with the tools, because the toolkit's window procedure calls the
// pointer library; the setting "tabletpc_api" chooses the pointer tablet.
#include <cstdint>
#include <string>

#include "platform/win32_window.h"

namespace paint {

// The 3D-mouse library's entries.
struct snavi_entry_points {
    void (*init)(HWND window) = nullptr;
    // Nonzero when the message belongs to the 3D mouse.
    int (*event_filter)(void* message, long* result) = nullptr;
    // 1: the motion ended; 2: motion data is ready.
    int (*get_event_type)() = nullptr;
    // Fills and answers the caller's record of six 32-bit integers.
    int32_t* (*get_motion_data)(int32_t* record) = nullptr;
    int (*get_button_number)() = nullptr;  // looked up, never called

    // The event filter uses the three message entries only when all three were found.
    bool present() const { return event_filter && get_event_type && get_motion_data; }
};
snavi_entry_points& snavi_api();

// The record "get_pen_info" fills: the pointer's screen position and its pressure (0..1024).
struct pen_info {
    int32_t screen_x = 0;
    int32_t screen_y = 0;
    int32_t pressure = 0;
    int32_t reserved = 0;
    HWND window = nullptr;
};

// The pointer library's entries. The three message hooks answer 1 when they take the message
// as pen input.
using pointer_hook = int (*)(HWND, UINT, WPARAM, LPARAM);
struct tabletpc_entry_points {
    void (*init)(HWND window) = nullptr;
    pointer_hook pointer_down = nullptr;
    pointer_hook pointer_update = nullptr;
    pointer_hook pointer_up = nullptr;
    void (*get_pen_info)(pen_info* info) = nullptr;
};
tabletpc_entry_points& tabletpc_api();

// The pen pressure the pointer library last reported (0..1024; 1024 at start).
int& pointer_pressure();
// Calls "get_pen_info", keeps its pressure as `pointer_pressure` and traces it; an empty record
// without the library.
pen_info read_pen_info();

// The setting "tabletpc_api", read once when the first main window is built: pen input through
// the pointer library instead of Wintab.
bool& tabletpc_api_setting();

// Bind the library at `app_dir` + "\plugin\kv_snavi.dll" (or "kv_tabletpc.dll") and call its
// init entry with the window. A missing file or failed load binds nothing; a pointer library
// that lacks "get_pen_info" is not bound. True when the library was bound.
bool load_snavi(const std::string& app_dir, HWND window);
bool load_tabletpc(const std::string& app_dir, HWND window);

}  // namespace paint
