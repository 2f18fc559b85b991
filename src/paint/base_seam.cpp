/*
 * Adds the line feed itself, then sends the text to the debugger.
 */
#include "paint/base_seam.h"

#include "platform/win32_trace.h"

void brush_trace_line(const std::string& text) { OutputDebugStringA((text + "\n").c_str()); }
