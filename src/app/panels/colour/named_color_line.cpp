/*
 * Splits one line of text into a name and a colour. parse_named_color_line finds the mark that
 * ends the name, then passes the text after it to the hexadecimal or the decimal reader. Both fill
 * a local entry that is copied out only after everything has succeeded.
 */
#include "app/panels/colour/named_color_line.h"

#include "paint/base/utility.h"
#include "platform/cp932.h"

namespace {

int list_hex_digit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool is_list_digit(char c) { return c >= '0' && c <= '9'; }

bool parse_hex_colour(const std::string& rest, named_color_line* entry)
{
    if (rest.size() < 6)
        return false;
    int d[6];
    for (int i = 0; i < 6; ++i)
        if ((d[i] = list_hex_digit(static_cast<unsigned char>(rest[i]))) < 0)
            return false;
    // Two digits make one byte, high digit first: "FF8000" gives 16 * 15 + 15 = 255, then 128,
    // then 0.
    entry->r = static_cast<uint8_t>(16 * d[0] + d[1]);
    entry->g = static_cast<uint8_t>(16 * d[2] + d[3]);
    entry->b = static_cast<uint8_t>(16 * d[4] + d[5]);
    return true;
}

bool parse_decimal_colour(const std::string& rest, named_color_line* entry)
{
    size_t i = 0;
    int values[3];
    for (int run = 0; run < 3; ++run) {
        const size_t start = i;
        while (i < rest.size() && is_list_digit(rest[i]))
            ++i;
        // An empty run fails the line: "@ 1,2,3" is refused for the space after the mark, while
        // "@1, 2, 3" passes.
        if (i == start)
            return false;
        try {
            values[run] = string_to_int(rest.substr(start, i - start));
        } catch (...) {
            return false;  // too large for an int
        }
        while (i < rest.size() && !is_list_digit(rest[i]))
            ++i;
    }
    // Larger numbers wrap instead of failing: 300 becomes 44.
    entry->r = static_cast<uint8_t>(values[0] & 0xFF);
    entry->g = static_cast<uint8_t>(values[1] & 0xFF);
    entry->b = static_cast<uint8_t>(values[2] & 0xFF);
    return true;
}

}  // namespace

bool parse_named_color_line(const std::string& line, named_color_line* entry)
{
    size_t i = 0;
    while (i < line.size() && line[i] != '#' && line[i] != '@') {
        // The second byte of a code page 932 character can have the value of "@", so both bytes
        // are skipped together; otherwise such a character would cut the name short.
        if (kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(line[i]))) {
            if (i + 1 >= line.size())
                return false;
            ++i;
        }
        ++i;
    }
    if (i >= line.size())
        return false;
    named_color_line parsed;
    const std::string rest = line.substr(i + 1);
    if (!(line[i] == '#' ? parse_hex_colour(rest, &parsed) : parse_decimal_colour(rest, &parsed)))
        return false;
    parsed.name = line.substr(0, i);
    *entry = parsed;
    return true;
}

