#pragma once
// Debugger output. The text goes to standard error when the environment variable KOVRAL_DEBUG
// is set, and always into a trace buffer that tests read (platform/test_hooks.h).
#include "platform/win32_types.h"

void OutputDebugStringA(LPCSTR text);
