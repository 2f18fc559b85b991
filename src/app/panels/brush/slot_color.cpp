/*
 * Splits the text at its commas, parses the pieces with strtol and writes the bytes after all
 * three have passed.
 */
#include "app/panels/brush/slot_color.h"

#include <cstdlib>

bool parse_slot_color(const std::string& text, unsigned char rgb[3])
{
    long values[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',', start);
        // The first two pieces need a comma after them and the third must have none, so "1,2" and
        // "1,2,3,4" both fail.
        if ((i < 2) != (comma != std::string::npos))
            return false;
        const std::string piece = text.substr(start, i < 2 ? comma - start : std::string::npos);
        char* end = nullptr;
        values[i] = std::strtol(piece.c_str(), &end, 10);
        if (end == piece.c_str())
            return false;
        while (*end == ' ' || *end == '\t')
            ++end;
        if (*end != '\0')
            return false;
        start = comma + 1;
    }
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<unsigned char>(static_cast<unsigned long>(values[i]) & 0xff);
    return true;
}
