#pragma once
// The lines of "\config\preset_sizes.txt", the new-picture sizes of the file menu.
#include <string>

// A preset line: the first run of ASCII digits is the width, the next the height, a third one
// (optional) the resolution; everything else separates runs. False, leaving the values, when
// the width or height run is missing, or when a run is too long for an int.
bool parse_preset_size(const std::string& line, int& width, int& height, int& resolution);
