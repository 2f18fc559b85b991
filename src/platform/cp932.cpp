#include "platform/cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <sys/stat.h>

namespace kvplatform {
namespace {

// One conversion descriptor per direction and thread: iconv descriptors carry shift state and
// must not be shared between threads.
class converter {
public:
    converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    // The converted text, or false when the input has no form in the target encoding.
    bool convert(const std::string& in, std::string& out) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.assign(in.size() * 3 / 2 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        size_t done = 0;
        while (src_left > 0) {
            char* dst = &out[done];
            size_t dst_left = out.size() - done;
            size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            done = out.size() - dst_left;
            if (r != static_cast<size_t>(-1)) break;
            if (errno != E2BIG) return false;
            out.resize(out.size() * 2);
        }
        out.resize(done);
        return true;
    }

private:
    iconv_t cd_;
};

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
size_t utf8_sequence_length(unsigned char c) {
    return c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
}

// Whether the second byte of a sequence is allowed after its lead: it rules out the overlong
// forms, the surrogates and what lies past U+10FFFF.
bool second_byte_fits(unsigned char lead, unsigned char second) {
    switch (lead) {
    case 0xC0:
    case 0xC1: return false;
    case 0xE0: return second >= 0xA0;
    case 0xED: return second < 0xA0;
    case 0xF0: return second >= 0x90;
    case 0xF4: return second < 0x90;
    default: return lead < 0xF5;
    }
}

// The length of the well-formed sequence at i; 0 when there is none.
size_t utf8_sequence_at(const std::string& text, size_t i) {
    const size_t length = utf8_sequence_length(static_cast<unsigned char>(text[i]));
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return 0;
    if (length > 1 && !second_byte_fits(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1])))
        return 0;
    return length;
}

bool exists(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0;
}

std::string replace_all(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// A thread's converter for one direction. Objects destroyed at exit (the application's
// settings, written back as they go) may still convert after the thread's own converters are
// gone: they then get a converter for that one call.
template <int Direction>
bool convert_on_thread(const char* to, const char* from, const std::string& text, std::string& out) {
    thread_local bool gone = false;  // trivially destructible: readable to the thread's very end
    struct holder {
        converter c;
        holder(const char* t, const char* f) : c(t, f) {}
        ~holder() { gone = true; }
    };
    if (is_ascii(text)) {
        out = text;
        return true;
    }
    if (gone) {
        converter once(to, from);
        return once.convert(text, out);
    }
    thread_local holder h(to, from);
    return h.c.convert(text, out);
}

template <int Direction>
std::string convert_or_keep(const char* to, const char* from, const std::string& text) {
    std::string out;
    return convert_on_thread<Direction>(to, from, text, out) ? out : text;
}

bool to_cp932(const std::string& text, std::string& out) { return convert_on_thread<1>("CP932", "UTF-8", text, out); }

bool from_cp932(const std::string& text, std::string& out) { return convert_on_thread<0>("UTF-8", "CP932", text, out); }

}  // namespace

bool is_ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string cp932_to_utf8(const std::string& text) { return convert_or_keep<0>("UTF-8", "CP932", text); }

std::string utf8_to_cp932(const std::string& text) { return convert_or_keep<1>("CP932", "UTF-8", text); }

bool is_valid_utf8(const std::string& text) {
    for (size_t i = 0, length = 0; i < text.size(); i += length)
        if ((length = utf8_sequence_at(text, i)) == 0) return false;
    return true;
}

// Character by character only when the whole text has no form, so that the common case is one
// conversion.
std::string utf8_to_cp932_replacing(const std::string& text, bool* exact) {
    std::string out;
    const bool whole = to_cp932(text, out);
    if (exact) *exact = whole;
    if (whole) return out;
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8_sequence_at(text, i);
        std::string character;
        out += length > 0 && to_cp932(text.substr(i, length), character) ? character : "?";
        i += std::max<size_t>(length, 1);
    }
    return out;
}

std::string cp932_to_utf8_replacing(const std::string& text, bool* exact) {
    std::string out;
    const bool whole = from_cp932(text, out);
    if (exact) *exact = whole;
    if (whole) return out;
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const size_t length = is_cp932_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        std::string character;
        const bool converted = from_cp932(text.substr(i, length), character);
        out += converted ? character : "?";
        i += converted ? length : 1;
    }
    return out;
}

// In UTF-8 the byte 0x5C is always the backslash itself, so separators are swapped after the
// CP932 trail bytes (which may be 0x5C) have been converted away.
//
// A name the system gave us with no CP932 form came back to the program as its UTF-8 bytes, and
// the program hands it back like that. Such bytes may happen to be valid CP932 as well; then the
// UTF-8 reading is taken when only it names an existing file.
std::string to_native_path(const std::string& path) {
    std::string native = replace_all(cp932_to_utf8(path), '\\', '/');
    if (native == path || is_ascii(path) || !is_valid_utf8(path)) return native;
    std::string raw = replace_all(path, '\\', '/');
    return !exists(native) && exists(raw) ? raw : native;
}

std::string from_native_path(const std::string& path) { return utf8_to_cp932(replace_all(path, '/', '\\')); }

std::string shown_path(const std::string& path) { return utf8_to_cp932(to_native_path(path)); }

namespace {

// The path with "/" separators and no trailing one (the root keeps its own), compared as
// characters: a "\" byte inside a double-byte character is no separator.
std::string comparable_path(const std::string& path) {
    std::string text = replace_all(cp932_to_utf8(path), '\\', '/');
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

bool same_path(const std::string& a, const std::string& b) { return comparable_path(a) == comparable_path(b); }

}  // namespace kvplatform
