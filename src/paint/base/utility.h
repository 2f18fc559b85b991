#pragma once
// Small helpers many parts of the engine call: larger and smaller of two numbers, number and
// case conversions of text, trimming, debug trace, a plain message box, a memory snapshot and
// a colour widening step.
#include "platform/win32_types.h"

#include <cstdint>
#include <string>

int max_int(int a, int b);
int min_int(int a, int b);
unsigned max_uint(unsigned a, unsigned b);
unsigned min_uint(unsigned a, unsigned b);
// The first argument when it is greater (smaller), else the second: with a NaN, the second.
double max_double(double a, double b);
double min_double(double a, double b);

std::string int_to_string(int value);
// 17 significant digits, so that reading the text back gives the same double; "nan", "inf",
// with a minus sign when negative.
std::string double_to_string(double value);
// The whole text must be the number; anything else throws boost::bad_lexical_cast.
int string_to_int(const std::string& text);
double string_to_double(const std::string& text);

// ASCII letters only, through the default locale; every other byte, both bytes of Shift-JIS
// characters included, stays as it is.
std::string to_lower(const std::string& text);
std::string to_upper(const std::string& text);
// Without leading and trailing tab, LF, CR and space.
std::string trim(const std::string& text);

void debug_print(const std::string& text);
void debug_print_line(const std::string& text);
void debug_print_int(int value);

// A message box without owner window; the pressed button's id.
int native_message_box(const std::string& text, const std::string& caption, UINT type);

// A snapshot of the system's memory figures, byte counts cut to their low 32 bits.
struct memory_status {
    int32_t memory_load;  // percent
    int32_t total_phys;
    int32_t avail_phys;
    int32_t total_page_file;
    int32_t avail_page_file;
    int32_t total_virtual;
    int32_t avail_virtual;
};
// Fills the record; returns its last figure.
int get_memory_status(memory_status& status);

// Each colour byte shifted into the paint scale (255 becomes 65280), channel order kept.
void widen_rgb_to_u16(const uint8_t rgb[3], uint16_t out[3]);

// Deletes the object an owning pointer holds (through its virtual destructor), leaving the
// pointer as it was.
template <class T>
void delete_owned_object(T** owner) {
    delete *owner;
}

template <class T>
T* return_argument(T* p) {
    return p;
}
