#pragma once
// Stand-in for the debug-trace helper of the base library, which is still to arrive.
#include <string>

void brush_trace_line(const std::string& text);
