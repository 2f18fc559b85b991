/*
 * Tests two string lists that split text into lines and join them with CR LF, and pins down where
 * they differ. set_text replaces what c_string_list held and drops empty lines except a leading
 * one, while append_text adds to a TStringList and keeps them. The two `of` overloads copy either
 * list into a vector, so one comparison checks count, order and content.
 */
#include "paint/base/string_list.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using lines = std::vector<std::string>;

lines of(const c_string_list& list) {
    lines out;
    for (int i = 0; i < list.items.size(); ++i) out.push_back(list.items[i]->text);
    return out;
}

lines of(const TStringList& list) {
    lines out;
    for (int i = 0; i < list.items.size(); ++i) out.push_back(*list.items[i]);
    return out;
}

}  // namespace

TEST(StringLists, SplitLines) {
    struct Case {
        std::string text;
        // A leading empty line does stay: "\r\na" gives "" and "a". CR LF is one line end but LF
        // CR is two, so "a\n\rb" has an empty line in the middle, which only TStringList shows.
        lines settings;  // c_string_list: empty lines vanish
        lines list;      // TStringList: empty lines stay
    } cases[] = {
        {"a\r\nb\r\n\r\nc", {"a", "b", "c"}, {"a", "b", "", "c"}},
        {"\r\na", {"", "a"}, {"", "a"}},
        {"a\r\n", {"a"}, {"a", ""}},
        {"", {}, {""}},
        {"a\rb\nc", {"a", "b", "c"}, {"a", "b", "c"}},
        {"a\n\rb", {"a", "b"}, {"a", "", "b"}},
        // A lead byte takes the next byte along, even a line end.
        {"\x95\nx\ny", {"\x95\nx", "y"}, {"\x95\nx", "y"}},
        {"a\n\x95\\b", {"a", "\x95\\b"}, {"a", "\x95\\b"}},
        // A lead byte at the very end stays the last byte of the last line.
        {"ab\x95", {"ab\x95"}, {"ab\x95"}},
    };
    for (const Case& c : cases) {
        c_string_list settings;
        // No expected list holds "old", so set_text must drop earlier items, even when the new
        // text is empty.
        settings.add("old");
        settings.set_text(c.text);
        EXPECT_EQ(of(settings), c.settings) << c.text;
        TStringList list;
        list.append_text(c.text);
        EXPECT_EQ(of(list), c.list) << c.text;
    }
}

TEST(StringLists, JoinWithCrLf) {
    c_string_list s;
    EXPECT_EQ(s.get_text(), "");
    s.add("a");
    s.add("b");
    EXPECT_EQ(s.get_text(), "a\r\nb");
    TStringList t;
    t.append_text("a\n\nb");
    EXPECT_EQ(t.get_text(), "a\r\n\r\nb");
}

TEST(StringLists, IndexOfComparesWholeTexts) {
    c_string_list s;
    s.set_text("ab\na\nab");
    EXPECT_EQ(s.index_of("ab"), 0);
    EXPECT_EQ(s.index_of("a"), 1);
    // "b" ends "ab" but is no whole item, so a substring search would fail here.
    EXPECT_EQ(s.index_of("b"), -1);
    TStringList t;
    t.append_text("x\n\nx");
    EXPECT_EQ(t.index_of(""), 1);
    EXPECT_EQ(t.index_of("x"), 0);
    EXPECT_EQ(t.index_of("y"), -1);
}

TEST(StringLists, DeleteAtChecksTheIndex) {
    TStringList t;
    t.append_text("a\nb\nc");
    t.delete_at(1);
    EXPECT_EQ(of(t), (lines{"a", "c"}));
    // Two items remain, so index 2, valid before the deletion, is now one past the end.
    EXPECT_THROW(t.delete_at(2), const char*);
    EXPECT_THROW(t.delete_at(-1), const char*);
    t.clear();
    EXPECT_EQ(t.items.size(), 0);
}

TEST(StringLists, FilesRoundTrip) {
    temp_dir dir;
    c_string_list s;
    s.add("a");
    s.add("\x95\x5C");
    ASSERT_TRUE(s.save_to_file(dir.path("cfg\\s.txt")));
    // No line end follows the last line: append_text turns a final one into an extra empty item,
    // as "a\r\n" shows above.
    EXPECT_EQ(dir.read_native("cfg/s.txt"), "a\r\n\x95\x5C");
    c_string_list back;
    back.load_from_file(dir.path("cfg\\s.txt"));
    EXPECT_EQ(of(back), (lines{"a", "\x95\x5C"}));
    back.load_from_file(dir.path("missing"));  // a missing file leaves the list alone
    EXPECT_EQ(of(back), (lines{"a", "\x95\x5C"}));

    TStringList t;
    t.add("first");
    t.load_from_file(dir.path("cfg\\s.txt"));  // appends
    EXPECT_EQ(of(t), (lines{"first", "a", "\x95\x5C"}));
    ASSERT_TRUE(t.save_to_file(dir.path("t.txt")));
    EXPECT_EQ(dir.read_native("t.txt"), "first\r\na\r\n\x95\x5C");
}
