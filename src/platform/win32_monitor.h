#pragma once
// Monitors over Qt's screens, in the screens' device-independent pixels (the program is not
// DPI-aware). A handle stays bound to its screen and fails once that screen is gone.
#include "platform/win32_gdi.h"

typedef struct HMONITOR__* HMONITOR;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;  // the whole monitor
    RECT rcWork;     // less the task bars
    DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;

// The monitor holding the point, else by the flag: none, the primary one, or the nearest one.
// Null without a Qt application or screen.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// cbSize must be sizeof(MONITORINFO).
BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
