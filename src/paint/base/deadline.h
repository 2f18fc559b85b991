#pragma once
// Deadlines of idle work in system timer milliseconds.
#include <cstdint>

#include "platform/win32_time.h"

namespace paint {

// True once the system timer has passed the deadline; safe across the timer's wrap.
inline bool deadline_passed(uint32_t deadline)
{
    return static_cast<int32_t>(timeGetTime() - deadline) > 0;
}

}  // namespace paint
