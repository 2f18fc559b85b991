// Which reading a name field without a Unicode block is given: code page 932 text is never taken
// for UTF-8, and the UTF-8 names ImageMagick writes are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/formats/psd_names.h"
#include "platform/cp932.h"

using namespace paint;

namespace {

std::string to_cp932(const std::string& utf8) { return kvplatform::utf8_to_cp932(utf8); }

// Whether a name field without a Unicode block is read as UTF-8: the name shown is then the
// field's UTF-8 in code page 932, not the field itself.
bool read_as_utf8(const std::string& field) { return psd_file_name(field, nullptr).text != field; }

// Every character of code page 932 whose two bytes lie from first to last.
std::vector<std::string> double_byte_characters(unsigned first, unsigned last)
{
    std::vector<std::string> out;
    for (unsigned code = first; code <= last; ++code) {
        const std::string c{char(code >> 8), char(code & 0xFF)};
        if (kvplatform::is_cp932_lead_byte(uint8_t(code >> 8)) && kvplatform::cp932_to_utf8(c) != c)
            out.push_back(c);
    }
    return out;
}

// Every kanji of JIS X 0208 followed by any kana, a mark used with kana, or a printable ASCII
// character: no pair is read as UTF-8.
TEST(PsdNameReading, NoKanjiAndKanaPairIsTakenForUtf8)
{
    const std::vector<std::string> kanji = double_byte_characters(0x889F, 0xEAA4);
    ASSERT_EQ(kanji.size(), 6355u);
    std::vector<std::string> seconds = double_byte_characters(0x829F, 0x82F1);   // hiragana
    for (const std::string& katakana : double_byte_characters(0x8340, 0x8396))
        seconds.push_back(katakana);
    for (const char* mark : {"々", "ー", "、", "。", "・", "ヽ", "ヾ", "ゝ", "ゞ", "〆"})
        seconds.push_back(to_cp932(mark));
    for (char c = ' '; c <= '~'; ++c)
        seconds.push_back(std::string(1, c));
    ASSERT_EQ(seconds.size(), 83u + 86u + 10u + 95u);
    std::vector<std::string> misread;
    for (const std::string& k : kanji)
        for (const std::string& s : seconds)
            if (read_as_utf8(k + s))
                misread.push_back(k + s);
    EXPECT_EQ(misread.size(), 0u) << kvplatform::cp932_to_utf8(misread.empty() ? "" : misread[0]);
}

// Names of half-width katakana stay code page 932, alone and with digits and spaces: every name
// of up to three, and every one of four that is well-formed UTF-8 (a lead byte of two-byte
// UTF-8 followed by a continuation byte, twice).
TEST(PsdNameReading, HalfWidthKatakanaNamesStayCodePage932)
{
    std::vector<std::string> names = {""}, all;
    for (int length = 1; length <= 3; ++length) {
        std::vector<std::string> longer;
        for (const std::string& name : names)
            for (int c = 0xA5; c <= 0xDF; ++c)
                longer.push_back(name + char(c));
        all.insert(all.end(), longer.begin(), longer.end());
        names.swap(longer);
    }
    std::vector<std::string> pairs;
    for (int lead = 0xC2; lead <= 0xDF; ++lead)
        for (int next = 0xA5; next <= 0xBF; ++next)
            pairs.push_back({char(lead), char(next)});
    for (const std::string& a : pairs)
        for (const std::string& b : pairs)
            all.push_back(a + b);
    size_t misread = 0;
    for (const std::string& name : all)
        misread += read_as_utf8(name) + read_as_utf8(name + " 1") + read_as_utf8("2" + name);
    EXPECT_EQ(misread, 0u) << all.size();
    for (const char* name : {"ﾚｲﾔｰ", "ﾚｲﾔｰ 1", "ﾃｨ", "ﾎｼ", "ﾐｽ", "ﾒｲﾝ･ﾚｲﾔｰ", "ﾊﾟｰﾃｨｰ"})
        EXPECT_FALSE(read_as_utf8(to_cp932(name))) << name;
}

// The cases of both readings, and of one: what each field is shown as.
TEST(PsdNameReading, TheReadingAPersonWroteIsTaken)
{
    struct Case {
        std::string field;
        bool utf8;
    };
    const Case cases[] = {
        // Code page 932 that is well-formed UTF-8 too.
        {to_cp932("燿ア"), false},   // "ࠃA"
        {to_cp932("凜々"), false},   // "?X"
        {to_cp932("遙カ"), false},
        {"\xE0\x80\xBC", false},   // "烙ｼ", an overlong form in UTF-8
        {to_cp932("燿ア燿ア"), false},
        // UTF-8 as ImageMagick writes it: Japanese, Cyrillic and accented Latin.
        {"レイヤー 1", true},
        {"新規レイヤー", true},
        {"背景", true},
        {"線画", true},
        {"線画B", true},
        {"下書き", true},
        {"色塗り", true},
        {"影", true},
        {"フォルダ", true},
        {"Café", true},
        {"naïve", true},
        {"Ébauche", true},
        {"Straße", true},
        {"Слой", true},
        {"Слой 1", true},
        {"Фон", true},
        {"Новый слой", true},
        {"Привет", true},
        {"한국어 레이어", true},
        {"レイヤー ✓", true},
        // ASCII, and neither.
        {"plain", false},
        {"\xFF\xFE", false},
    };
    for (const Case& c : cases) {
        const std::string shown = psd_file_name(c.field, nullptr).text;
        EXPECT_EQ(shown, c.utf8 ? kvplatform::utf8_to_cp932_replacing(c.field) : c.field) << c.field;
    }
}

}  // namespace
