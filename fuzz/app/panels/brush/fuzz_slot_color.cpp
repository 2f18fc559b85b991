// The colour text of a stored brush as a brush-set file may hold it: any text either gives three
// bytes that equal the low bytes of its three comma-separated integers, read again by an
// independent scan, or is refused without touching the result.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/panels/brush/slot_color.h"

namespace {

// The low byte of a blank-trimmed decimal integer with an optional sign; false for anything else.
bool low_byte(const std::string& piece, unsigned char* out)
{
    size_t i = 0;
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i])))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        negative = piece[i++] == '-';
    const size_t digits = i;
    unsigned value = 0;
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9')
        value = value * 10 + unsigned(piece[i++] - '0');
    if (i == digits)
        return false;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t'))
        ++i;
    if (i != piece.size())
        return false;
    *out = static_cast<unsigned char>((negative ? 0u - value : value) & 0xff);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Numbers of at most nine digits: the independent scan does not saturate as strtol does.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos)
        return 0;
    for (size_t i = 0, run = 0; i < text.size(); ++i) {
        run = text[i] >= '0' && text[i] <= '9' ? run + 1 : 0;
        if (run > 9)
            return 0;
    }
    unsigned char rgb[3] = {7, 7, 7};
    const bool ok = parse_slot_color(text, rgb);
    unsigned char expected[3];
    size_t start = 0;
    int pieces = 0;
    bool all = true;
    while (pieces < 4) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (pieces < 3)
            all = low_byte(piece, &expected[pieces]) && all;
        ++pieces;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    const bool expected_ok = all && pieces == 3;
    if (ok != expected_ok)
        __builtin_trap();
    if (!ok && (rgb[0] != 7 || rgb[1] != 7 || rgb[2] != 7))
        __builtin_trap();
    if (ok && (rgb[0] != expected[0] || rgb[1] != expected[1] || rgb[2] != expected[2]))
        __builtin_trap();
    return 0;
}
