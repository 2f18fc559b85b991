#include "paint/base_seam.h"

void debug_print_line(const std::string&) {}
