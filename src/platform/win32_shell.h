#pragma once
// Opening a document with the desktop's program for it. Only the verb "open" is known: the file
// goes to the desktop's URL opener. Tests install a handler that records the call instead.
#include "platform/win32_window.h"

#include <functional>

// Above 32 on success; 2 (file not found) or 31 (no association) otherwise.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int show);

namespace kvplatform {

using shell_execute_handler = std::function<bool(const char* verb, const char* file)>;
// Installs a handler (empty: the desktop's opener) and returns the one it replaces.
shell_execute_handler set_shell_execute_handler(shell_execute_handler handler);

}  // namespace kvplatform
