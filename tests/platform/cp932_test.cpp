#include "platform/cp932.h"

#include "common/hyo_sample.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace kvplatform;

TEST(Cp932, ConvertsBothWays) {
    EXPECT_EQ(cp932_to_utf8("a" + hyo_cp932 + "b"), "a" + hyo_utf8 + "b");
    EXPECT_EQ(utf8_to_cp932("a" + hyo_utf8 + "b"), "a" + hyo_cp932 + "b");
    EXPECT_EQ(cp932_to_utf8("plain ascii\\~"), "plain ascii\\~");
}

TEST(Cp932, TextWithoutAFormComesBackUnchanged) {
    const std::string e_acute = "\xC3\xA9";             // é has no CP932 form
    EXPECT_EQ(utf8_to_cp932(e_acute), e_acute);
    const std::string cut_lead_byte = "ab\x95";          // a double-byte character cut off
    EXPECT_EQ(cp932_to_utf8(cut_lead_byte), cut_lead_byte);
}

// A character without a form, or a byte that is not UTF-8, becomes '?'; the rest converts.
TEST(Cp932, ReplacingConvertsWhatHasAForm) {
    struct Case {
        std::string utf8, cp932;
        bool exact;
    };
    const Case cases[] = {
        {"a" + hyo_utf8, "a" + hyo_cp932, true},
        {"Caf\xC3\xA9 " + hyo_utf8, "Caf? " + hyo_cp932, false},
        {"x\xFFy\xE3\x81", "x?y??", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(utf8_to_cp932_replacing(c.utf8, &exact), c.cp932) << c.utf8;
        EXPECT_EQ(exact, c.exact) << c.utf8;
    }
}

// Overlong forms, surrogates and what lies past U+10FFFF are no UTF-8: "烙ｼ" in code page 932 is
// an overlong form of "<".
TEST(Cp932, WellFormedUtf8IsTheShortestFormOfACharacter) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"a" + hyo_utf8, true},      {"a" + hyo_cp932, false},   {"\xC2\x80", true},
        {"\xC0\xBC", false},         {"\xC1\xBF", false},        {"\xE0\xA0\x80", true},
        {"\xE0\x80\xBC", false},     {"\xE0\x9F\xBF", false},    {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},     {"\xED\xBF\xBF", false},    {"\xEE\x80\x80", true},
        {"\xF0\x90\x80\x80", true},  {"\xF0\x8F\xBF\xBF", false}, {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false}, {"\xE3\x81", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

// Code page 932 where it can be read, '?' for a byte that starts none of its characters.
TEST(Cp932, ReplacingReadsWhatIsCodePage932) {
    const struct {
        std::string cp932, utf8;
        bool exact;
    } cases[] = {
        {"a" + hyo_cp932, "a" + hyo_utf8, true},
        {"ab\x81", "ab?", false},
        {"\x85\x40" + hyo_cp932, "?@" + hyo_utf8, false},
        {"\xFFx\xA0", "?x?", false},
        {"\xB1", "\xEF\xBD\xB1", true},
    };
    for (const auto& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(cp932_to_utf8_replacing(c.cp932, &exact), c.utf8) << c.cp932;
        EXPECT_EQ(exact, c.exact) << c.cp932;
    }
}

// Objects that end with their thread (the application's settings, written back as they go) still
// convert after the thread's own converters have gone.
TEST(Cp932, ConvertsWhileItsThreadEnds) {
    std::string late_text;
    std::thread([&late_text] {
        struct late_writer {
            std::string* out;
            ~late_writer() { *out = kvplatform::utf8_to_cp932("\xE3\x81\x82"); }
        };
        thread_local late_writer writer{&late_text};  // made first, so it ends last
        EXPECT_EQ(kvplatform::utf8_to_cp932("\xE3\x81\x82"), "\x82\xA0");
    }).join();
    EXPECT_EQ(late_text, "\x82\xA0");
}

TEST(Cp932, PathSeparatorsSkipTrailBytes) {
    EXPECT_EQ(to_native_path("dir\\" + hyo_cp932 + "\\x.txt"), "dir/" + hyo_utf8 + "/x.txt");
    EXPECT_EQ(from_native_path("/dir/" + hyo_utf8 + "/x.txt"), "\\dir\\" + hyo_cp932 + "\\x.txt");
}

// A folder named in the program's form and as a Qt dialog reports it is one folder; a "\" byte
// inside "表" is no separator.
TEST(Cp932, SamePathTakesBothSeparatorsAndATrailingOne) {
    struct Case {
        std::string a, b;
        bool same;
    };
    for (const Case& c : std::vector<Case>{{"\\home\\art", "/home/art", true},
                                           {"\\home\\art\\", "/home/art", true},
                                           {"C:/art", "C:\\art\\", true},
                                           {"\\", "/", true},
                                           {"\\" + hyo_cp932 + "\\a", "/" + hyo_cp932 + "/a", true},
                                           {"\\" + hyo_cp932, "/\x95/", false},
                                           {"/home/art", "/home/arts", false},
                                           {"/home/art", "/home", false}})
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " " << c.b;
}
