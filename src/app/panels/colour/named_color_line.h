#pragma once
// One line of the named colour list "/color_list/col.txt", as the user writes it by hand: the
// name (code page 932) up to the first "#" or "@" that starts a character (a lead byte is taken
// with the byte after it), then either "#" and six hexadecimal digits (either case; bytes after
// them ignored) or "@" and three runs of decimal digits (the first right after "@", anything but
// digits between them, each kept to its low 8 bits).
#include <cstdint>
#include <string>

struct named_color_line {
    std::string name;  // code page 932
    uint8_t r = 0, g = 0, b = 0;
};

// False, leaving the entry alone, for a line that does not match: no mark, a line ending in a
// lead byte, fewer than six digits or one that is not hexadecimal after "#", fewer than three
// numbers after "@" or one too large for an int. Never throws.
bool parse_named_color_line(const std::string& line, named_color_line* entry);
