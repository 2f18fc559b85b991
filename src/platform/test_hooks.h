#pragma once
// Seams through which tests replace what the platform would otherwise read from the machine.
// Each setter returns what it replaces, so a test can put it back.
#include "platform/win32_qt.h"
#include "platform/win32_gdi.h"
#include "platform/win32_memory.h"

#include <optional>
#include <string>
#include <vector>

namespace kvplatform {

// The clock behind timeGetTime; null restores the monotonic clock. The input events' clocks are
// mapped onto it anew.
using time_source = DWORD (*)();
time_source set_time_source(time_source source);

// The clock behind kv_thread_cpu_us (microseconds); null restores the thread's own.
using thread_cpu_source = uint64_t (*)();
thread_cpu_source set_thread_cpu_source(thread_cpu_source source);

// The source of GlobalMemoryStatus; it receives a zeroed record with dwLength set. Null
// restores the system's figures.
using memory_status_source = void (*)(MEMORYSTATUS* status);
memory_status_source set_memory_status_source(memory_status_source source);

// The processor count GetSystemInfo reports; 0 restores the system's count.
int set_processor_count(int count);

// The number of threads blocked in WaitForSingleObject on an event right now (-1 for a handle
// that is no event), so a test can pulse only once its waiters are really waiting.
int event_waiter_count(HANDLE event);

// Stamps the messages synthesised from now on with the given time (GetMessageTime) instead of
// the time their Qt event happened, so that a message can look stale; no value goes back to the
// events' times.
std::optional<LONG> set_message_time_stamp(std::optional<LONG> time);

// Presses or releases a key (or mouse button) as GetKeyState reports it.
void set_key_down(int virtual_key, bool down);

// The virtual screen GetSystemMetrics reports (SM_XVIRTUALSCREEN to SM_CYVIRTUALSCREEN) in place
// of the bounds of Qt's screens; no value goes back to the screens.
std::optional<RECT> set_virtual_screen(std::optional<RECT> rect);

// What the input-method calls were asked, in order: the window of each ImmSetOpenStatus and the
// state it asked for. Linux has no call that switches an input method on for a window, so the
// calls only record.
struct ime_open_request {
    HWND window;
    bool open;
};
std::vector<ime_open_request> ime_open_requests();
void clear_ime_open_requests();
// Takes the keyboard layout as Japanese (true) or not (false) instead of asking the X server;
// nothing returns to asking it.
std::optional<bool> set_japanese_keyboard_layout(std::optional<bool> japanese);

// Everything OutputDebugStringA received (the newest megabyte at most).
std::string trace_buffer();
void clear_trace_buffer();

}  // namespace kvplatform

namespace kvplatform {

// The next count calls of a window render target's EndDraw fail as a lost device would.
void fail_next_end_draws(int count);

}  // namespace kvplatform
