#pragma once
// The windows of other programs on the X display, as EnumWindows, GetWindowTextA and SendMessageA
// meet them: such a handle carries the X window's id, in a range the program's own handles never
// reach.
#include <vector>

#include "platform/win32_window.h"

namespace kvplatform {

// The client windows of other processes on the display, where a window manager's frame holds
// them: those it lists on the root, else the client window inside each child of the root (the
// child itself without a window manager); none off X11.
std::vector<HWND> other_program_windows();
bool is_other_program_window(HWND window);
// The window's title in code page 932, copied as GetWindowTextA copies it; 0 when it has none.
int other_program_window_text(HWND window, char* buffer, int size);
// The message as an X client message of the type "KOVRAL_MESSAGE" (format 32: message, wParam
// and lParam in its first three values). The other program handles it in its own time; 1 when the
// server took it, 0 when the window has gone.
LRESULT send_to_other_program(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace kvplatform
