// How long the message being handled waited, and the rule that drops drag moves which waited
// out a busy moment: the hand, zoom and rotate tools and the vector node drag share it. Their
// releases take the drag to where the pointer was released, which the dropped moves did not.
#pragma once

#include <cstdint>

#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace paint {

// timeGetTime minus the message's own time.
inline int32_t message_lag() { return static_cast<int32_t>(timeGetTime() - static_cast<DWORD>(GetMessageTime())); }

// A move whose message waited this much longer than the press's is stale.
constexpr int32_t kStaleLagMs = 100;

// Only moves that waited longer than the press are stale: those after a press that waited itself
// are fresher and carry the drag.
inline bool stale_since_press(int32_t press_lag) { return int64_t{message_lag()} - press_lag >= kStaleLagMs; }

}  // namespace paint
