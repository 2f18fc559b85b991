#pragma once
// The multimedia timer: milliseconds from a monotonic clock, wrapping at 2^32 (every 49.7 days),
// so callers compare times by unsigned difference.
#include "platform/win32_types.h"

DWORD timeGetTime();

// The calling thread's processor time in microseconds (what it ran, not what it waited).
uint64_t kv_thread_cpu_us();
