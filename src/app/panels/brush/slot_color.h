#pragma once
// The colour text of a stored brush: "red,green,blue", three decimal integers (blanks around
// each allowed), each taken by its low byte.
#include <string>

// False, and rgb untouched, for a text that does not give exactly three integers.
bool parse_slot_color(const std::string& text, unsigned char rgb[3]);
