#pragma once
// Stand-ins for base helpers that are still to arrive.
#include <string>

void debug_print_line(const std::string& text);
