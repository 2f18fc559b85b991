/*
 * Thin wrappers over the standard library, Boost and Win32 that hold no state between calls. The
 * text conversions go through boost::lexical_cast, and both case functions share one loop that
 * knows double-byte characters. The trace functions build on each other: a number becomes text,
 * gets a line feed, then reaches the debugger.
 */
#include "paint/base/utility.h"

#include "platform/cp932.h"
#include "platform/win32_memory.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_trace.h"

#include <boost/lexical_cast.hpp>
#include <locale>

int max_int(int a, int b) { return a > b ? a : b; }
int min_int(int a, int b) { return a < b ? a : b; }
unsigned max_uint(unsigned a, unsigned b) { return a > b ? a : b; }
unsigned min_uint(unsigned a, unsigned b) { return a < b ? a : b; }
double max_double(double a, double b) { return a > b ? a : b; }
double min_double(double a, double b) { return a < b ? a : b; }

std::string int_to_string(int value) { return boost::lexical_cast<std::string>(value); }
std::string double_to_string(double value) { return boost::lexical_cast<std::string>(value); }
int string_to_int(const std::string& text) { return boost::lexical_cast<int>(text); }
double string_to_double(const std::string& text) { return boost::lexical_cast<double>(text); }

namespace {

// Changes single-byte characters only: a byte-wise conversion would turn the trail byte of a
// double-byte character such as 0x83 0x61 into 0x83 0x41, a different character.
template <class Change>
std::string change_case(const std::string& text, Change change) {
    std::string out = text;
    // A lead byte makes the loop step over its trail byte as well. A lead byte that ends the text
    // only moves i past the size, which ends the loop.
    for (size_t i = 0; i < out.size(); ++i) {
        if (kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(out[i])))
            ++i;
        else
            out[i] = change(out[i]);
    }
    return out;
}

}  // namespace

std::string to_lower(const std::string& text) {
    // Copies the global locale once per call; the lambda's reference to it stays valid because
    // change_case finishes before this returns.
    const std::locale locale;
    return change_case(text, [&locale](char c) { return std::tolower(c, locale); });
}

std::string to_upper(const std::string& text) {
    const std::locale locale;
    return change_case(text, [&locale](char c) { return std::toupper(c, locale); });
}

std::string trim(const std::string& text) {
    const char* blanks = "\t\n\r ";
    size_t first = text.find_first_not_of(blanks);
    // Empty or all-blank text ends here, since substr would throw std::out_of_range for a start of
    // npos. Otherwise " ab\n" gives first 1, last 2 and a length of 2.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text goes out as a C string, so it ends at its first zero byte.
void debug_print(const std::string& text) { OutputDebugStringA(text.c_str()); }
void debug_print_line(const std::string& text) { debug_print(text + "\n"); }
void debug_print_int(int value) { debug_print_line(int_to_string(value)); }

int native_message_box(const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
}

int get_memory_status(memory_status& status) {
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    // Going through uint32_t keeps the low 32 bits, so 3 GiB (3221225472) is stored as
    // -1073741824; callers must expect negative figures.
    auto low = [](SIZE_T v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    status = {static_cast<int32_t>(s.dwMemoryLoad), low(s.dwTotalPhys),     low(s.dwAvailPhys),   low(s.dwTotalPageFile),
              low(s.dwAvailPageFile),               low(s.dwTotalVirtual), low(s.dwAvailVirtual)};
    return status.avail_virtual;
}

void widen_rgb_to_u16(const uint8_t rgb[3], uint16_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint16_t>(rgb[i] << 8);
}
