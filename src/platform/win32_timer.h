#pragma once
// Window timers. Each (window, id) pair is a Qt timer on the GUI thread; every tick runs the
// timer procedure with WM_TIMER's arguments (or, without a procedure, sends WM_TIMER to a
// toolkit window's procedure). A timer dies with its window. A null window gets an id the
// platform chooses, as on Windows, so the id given to SetTimer is not what its ticks carry.
#include "platform/win32_window.h"

constexpr UINT WM_TIMER = 0x0113;
// The bounds Windows applies to an interval.
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

typedef void(WINAPI* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD time);

// Starts or restarts the timer. A window's timer answers non-zero; a null window's answers the
// id chosen for it (the given id when it names a running null-window timer, which is then
// replaced). 0 for a dead window or when no Qt application exists.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
// FALSE when no such timer runs.
BOOL KillTimer(HWND window, UINT_PTR id);
