#pragma once
// The companion recorder program: a separate process that shows a top-level window titled
// exactly "KovralRecorder" and is told of every brush stroke that ends (message 0x9B03). The
// window is searched for once and kept for the rest of the process; while none has been found,
// every notice searches again, among this process's windows and the other programs' windows on
// the X display.
#include "platform/win32_window.h"

constexpr UINT kRecorderStrokeMessage = 0x9B03;

// Sends the recorder window the stroke message (wParam and lParam 0) and answers its result;
// 0 without a recorder.
LRESULT notify_recorder_window();
// Forgets the window found (tests make and destroy recorder windows).
void forget_recorder_window();
