#include "app/window/preset_sizes.h"

#include <limits>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The run of digits at or after pos (skipping other bytes); found tells whether there was one.
// False when it does not fit an int.
bool next_number(const std::string& line, size_t& pos, bool& found, int& value)
{
    while (pos < line.size() && !is_digit(line[pos]))
        ++pos;
    found = pos < line.size();
    long long number = 0;
    for (; pos < line.size() && is_digit(line[pos]); ++pos) {
        number = number * 10 + (line[pos] - '0');
        if (number > std::numeric_limits<int>::max())
            return false;
    }
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool parse_preset_size(const std::string& line, int& width, int& height, int& resolution)
{
    size_t pos = 0;
    bool found = false;
    int w = 0, h = 0, r = 0;
    if (!next_number(line, pos, found, w) || !found)
        return false;
    if (!next_number(line, pos, found, h) || !found)
        return false;
    if (!next_number(line, pos, found, r))
        return false;
    width = w;
    height = h;
    if (found)
        resolution = r;
    return true;
}
