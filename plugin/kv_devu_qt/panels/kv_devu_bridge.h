#pragma once
// The library's side of the interface block: the 22 entry points the program calls and the
// callbacks written into each window's binding record. From the fourth entry point on, and in
// every window callback, whatever a control raises is swallowed: that one notification, event or
// frame is dropped and the program never sees the failure.
#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

void write_entry_points(KvDevuEntry* entries);

// The window callbacks the bind_window entry point writes (the reserved slots stay as they are).
void bind_window_callbacks(KvpWindowBinding* record);

}  // namespace kvdevu
