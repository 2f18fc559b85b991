#pragma once
// The multimedia timer: milliseconds from a monotonic clock, wrapping at 2^32 (every 49.7 days),
// so callers compare times by unsigned difference.
#include "platform/win32_types.h"

DWORD timeGetTime();
