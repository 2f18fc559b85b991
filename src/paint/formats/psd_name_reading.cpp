#include "paint/formats/psd_name_reading.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp932.h"

namespace paint {

namespace {

// What a character of the code page 932 reading is.
enum class Kind { letter, other_ascii, half_kana, half_mark, common, rare };

bool is_half(Kind k) { return k == Kind::half_kana || k == Kind::half_mark; }
bool is_full(Kind k) { return k == Kind::common || k == Kind::rare; }

// A double-byte character: second level kanji, the vendors' extensions, and the symbols, Greek,
// Cyrillic and box drawing after the kana are rarely written.
Kind double_kind(unsigned code)
{
    const bool rare = (code >> 8) == 0x87 || code >= 0xED00 || (code >= 0x989F && code <= 0xEAA4) ||
                      (code >= 0x839F && code <= 0x84BE) || (code >= 0x81B8 && code <= 0x81FC);
    return rare ? Kind::rare : Kind::common;
}

// The characters of text that is valid code page 932.
std::vector<Kind> cp932_kinds(const std::string& text)
{
    std::vector<Kind> kinds;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (kvplatform::is_cp932_lead_byte(c) && i + 1 < text.size()) {
            kinds.push_back(double_kind(unsigned(c) << 8 | static_cast<unsigned char>(text[++i])));
        } else if (c >= 0xA1 && c <= 0xA4) {
            kinds.push_back(Kind::half_mark);   // "｡", "｢", "｣", "､": not inside a word
        } else if (c >= 0xA5) {
            kinds.push_back(Kind::half_kana);
        } else {
            const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
            kinds.push_back(letter ? Kind::letter : Kind::other_ascii);
        }
    }
    return kinds;
}

// What no person writes in code page 932: half-width katakana beside full-width characters or
// right after a Latin letter, and a half-width mark between two half-width katakana.
int oddities(const std::vector<Kind>& kinds)
{
    int odd = 0;
    for (size_t i = 1; i < kinds.size(); ++i) {
        const Kind a = kinds[i - 1], b = kinds[i];
        odd += (is_half(a) && is_full(b)) || (is_full(a) && is_half(b));
        odd += a == Kind::letter && b == Kind::half_kana;
        odd += a == Kind::half_kana && b == Kind::half_mark && i + 1 < kinds.size() && kinds[i + 1] == Kind::half_kana;
    }
    return odd;
}

// The characters of well-formed UTF-8, each as its own bytes.
std::vector<std::string> utf8_characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

uint32_t code_point(const std::string& c)
{
    static const unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t code = static_cast<unsigned char>(c[0]) & lead_bits[c.size()];
    for (size_t i = 1; i < c.size(); ++i)
        code = code << 6 | (static_cast<unsigned char>(c[i]) & 0x3F);
    return code;
}

// The scripts and symbols people write names in.
bool written_by_people(uint32_t c)
{
    struct Range {
        uint32_t first, last;
    };
    static const Range ranges[] = {
        {0x20, 0x7E},       {0xC0, 0xD6},       {0xD8, 0xF6},       {0xF8, 0x24F},      // Latin
        {0x386, 0x3CE},     {0x400, 0x4FF},     {0x1E00, 0x1EFF},                       // Greek, Cyrillic
        {0x2010, 0x2027},   {0x2030, 0x205E},   {0x2100, 0x27BF},                       // punctuation, symbols
        {0x3000, 0x30FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xF900, 0xFAFF},   // Japanese, Chinese
        {0xAC00, 0xD7A3},   {0xFF01, 0xFF9F},   {0x1F300, 0x1FAFF},                     // Korean, full width, emoji
    };
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// A UTF-8 character without a code page 932 form, or whose form is rarely written.
bool rare_in_cp932(const std::string& character)
{
    bool exact = false;
    const std::string form = kvplatform::utf8_to_cp932_replacing(character, &exact);
    if (!exact)
        return true;
    return form.size() == 2 && double_kind(unsigned(static_cast<unsigned char>(form[0])) << 8 |
                                           static_cast<unsigned char>(form[1])) == Kind::rare;
}

}  // namespace

bool name_field_is_utf8(const std::string& field)
{
    if (kvplatform::is_ascii(field) || !kvplatform::is_valid_utf8(field))
        return false;
    bool cp932 = false;
    kvplatform::cp932_to_utf8_replacing(field, &cp932);
    if (!cp932)
        return true;
    std::vector<std::string> characters = utf8_characters(field);
    if (!std::all_of(characters.begin(), characters.end(), [](const std::string& c) { return written_by_people(code_point(c)); }))
        return false;
    const std::vector<Kind> kinds = cp932_kinds(field);
    if (oddities(kinds) > 0)
        return true;
    characters.erase(std::remove_if(characters.begin(), characters.end(), [](const std::string& c) { return c.size() == 1; }),
                     characters.end());
    const auto rare = std::count(kinds.begin(), kinds.end(), Kind::rare);
    const auto rare_utf8 = std::count_if(characters.begin(), characters.end(), rare_in_cp932);
    return characters.size() >= 2 && rare >= 2 && rare_utf8 < rare;
}

}  // namespace paint
