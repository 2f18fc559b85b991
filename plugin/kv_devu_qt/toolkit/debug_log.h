#pragma once
// The library's one-line debug output: the text and a line end to the debugger output.
#include <string>

namespace kvdevu {

void debug_log(std::string text);

}  // namespace kvdevu
