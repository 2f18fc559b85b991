#pragma once
// The directory of a Windows .cur file, read without Qt (so that the fuzz target needs none).
#include <string>

namespace kvplatform {

// Reads a .cur file's directory: the hotspot of its first image, and that image alone as an
// icon file (the form Qt's image readers decode). False when the bytes are no cursor file or
// the first image lies outside them.
bool parse_cursor_file(const std::string& bytes, int* hotspot_x, int* hotspot_y, std::string* icon_bytes);

}  // namespace kvplatform
