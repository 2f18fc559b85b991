#pragma once
// The input-method calls the forms use to switch the input method of a text field on and off.
// Linux has no call that switches an input method on for a window, so these only record the
// window and the state asked for (platform/test_hooks.h reads the record); the program never
// switches the input method on by itself here.
#include "platform/win32_types.h"

typedef struct HIMC__* HIMC;

// A context for the window (null for a null window).
HIMC ImmGetContext(HWND window);
// Records the context's window and the state; false for a null context.
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmReleaseContext(HWND window, HIMC context);
