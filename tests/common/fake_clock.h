#pragma once
// A clock for budgeted idle work in tests (installed with kvplatform::set_time_source): each
// reading moves it fake_clock_step milliseconds.
#include "platform/win32_types.h"

inline DWORD fake_clock_now = 0;
inline DWORD fake_clock_step = 0;
inline DWORD fake_clock() { return fake_clock_now += fake_clock_step; }
