#pragma once
// Text and path conversion at the operating-system boundary. Inside the program, text is 8-bit
// code page 932 (Shift-JIS) and paths use "\" as separator; the system below us speaks UTF-8
// with "/".
#include <string>

namespace kvplatform {

// True for a byte that starts a double-byte character in code page 932.
inline bool is_cp932_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Whether every byte is ASCII: the text is the same in CP932 and UTF-8.
bool is_ascii(const std::string& text);
// CP932 to UTF-8. Text that is not valid CP932 (for example a name that came from the system
// with no CP932 form) is returned unchanged.
std::string cp932_to_utf8(const std::string& text);
// UTF-8 to CP932. Text with no CP932 form (or invalid UTF-8) is returned unchanged.
std::string utf8_to_cp932(const std::string& text);
// UTF-8 to CP932 where it can be: a character with no CP932 form, or a byte that is not UTF-8,
// becomes '?'. exact, when given, tells whether every character had a form.
std::string utf8_to_cp932_replacing(const std::string& text, bool* exact = nullptr);
// CP932 to UTF-8 where it can be: a byte that starts no character of CP932 becomes '?'. exact,
// when given, tells whether the whole text was CP932.
std::string cp932_to_utf8_replacing(const std::string& text, bool* exact = nullptr);
// Whether the bytes are well-formed UTF-8 (ASCII is): no overlong form, no surrogate, nothing past
// U+10FFFF.
bool is_valid_utf8(const std::string& text);

// A program path ("\" separators, CP932) as the system's path ("/" separators, UTF-8).
std::string to_native_path(const std::string& path);
// A system path or name back into the program's form.
std::string from_native_path(const std::string& path);
// A program path as a person reads it here: the system's separators, still code page 932 text
// for the message or menu it goes into.
std::string shown_path(const std::string& path);
// Whether two paths in the program's form name one place: "\" and "/" both separate (a path a
// Qt dialog reported keeps Qt's "/"), and a trailing separator changes nothing.
bool same_path(const std::string& a, const std::string& b);

}  // namespace kvplatform
