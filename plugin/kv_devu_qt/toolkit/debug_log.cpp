/*
 * Sends a message to the debugger as one line, adding the line end to its own copy of the text.
 */
#include "kv_devu_qt/toolkit/debug_log.h"

#include "platform/win32_trace.h"

namespace kvdevu {

void debug_log(std::string text) {
    text += '\n';
    OutputDebugStringA(text.c_str());
}

}  // namespace kvdevu
