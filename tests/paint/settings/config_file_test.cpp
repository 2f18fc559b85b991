/*
 * Pins how the settings store parses, saves and converts its entries, in a text form of key=value
 * lines and a binary form of length-prefixed strings. Tests write raw bytes into a temporary
 * application folder, load them and compare entries, or save a store and compare the file's bytes.
 * Failures differ by form: a missing file is quiet in both, while an unreadable one throws as text
 * and shows a message box as binary.
 */
#include "paint/settings/config_file.h"

#include "paint/settings/settings_folder.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cstdint>

using paint::c_config_file;

namespace {

// Builds the four bytes lowest first, whatever the host's own order: 300 gives 2C 01 00 00. The
// shift works on the unsigned value, so -5 gives FB FF FF FF.
std::string int32_bytes(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// A string as the binary form stores it, length first and no terminator: "k" becomes 01 00 00 00
// 6B.
std::string binary_string(const std::string& s) {
    return int32_bytes(static_cast<std::int32_t>(s.size())) + s;
}

class ConfigFileTest : public testing::Test {
protected:
    SettingsFolder folder;
    MessageBoxRecorder boxes;
    c_config_file store;
};

TEST_F(ConfigFileTest, TextLinesKeepCommentsOutTrimKeysAndKeepValues) {
    // A line is cut at its first equals sign: " b = 2 " gives key "b" with the value " 2 ", blanks
    // kept, and "c==3" gives "=3". A line without the sign is dropped, while one that starts with
    // it is kept under the empty key.
    folder.write("\\a.cfg", "#a=1\r\n b = 2 \r\nc==3\r\nd\r\n=e");
    ASSERT_TRUE(store.load_text(folder.path("\\a.cfg")));
    EXPECT_TRUE(store.loaded);
    ASSERT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(store.get_string("b", "?"), " 2 ");
    EXPECT_EQ(store.get_string("c", "?"), "=3");
    EXPECT_EQ(store.get_string("", "?"), "e");
    EXPECT_EQ(store.find("#a"), nullptr);
    EXPECT_EQ(store.find("d"), nullptr);
}

TEST_F(ConfigFileTest, LaterLineWinsAndBlankLinesVanish) {
    folder.write("\\a.cfg", "x=1\r\n\r\n\n\r\nx=2\n");
    ASSERT_TRUE(store.load_text(folder.path("\\a.cfg")));
    EXPECT_EQ(store.get_int("x", 0), 2);
    EXPECT_EQ(store.entries().size(), 1u);
}

TEST_F(ConfigFileTest, MissingFilesAreNoErrorAndChangeNothing) {
    // An entry that is already there shows that a failed load does not clear the store.
    store.put("k", "v");
    EXPECT_FALSE(store.load_text(folder.path("\\none.cfg")));
    EXPECT_FALSE(store.load_binary(folder.path("\\none.cfgb")));
    EXPECT_FALSE(store.loaded);
    EXPECT_EQ(store.entries().size(), 1u);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConfigFileTest, SaveWritesKeysInByteOrderWithCrLfBetween) {
    store.put("b", "2");
    store.put("A", "1");
    store.put("a", "3");
    store.put("\x82\xa0", "sjis");  // a Shift-JIS character sorts after every ASCII key
    // Neither out nor sub exists yet, so the save has to create the folders on the way.
    store.save_text(folder.path("\\out\\sub\\s.cfg"));
    EXPECT_EQ(folder.read("/out/sub/s.cfg"), "A=1\r\na=3\r\nb=2\r\n\x82\xa0=sjis");
    // The save writes under this side name first and must leave nothing there once it has
    // succeeded.
    EXPECT_FALSE(folder.exists(std::string("/out/sub/s.cfg") + ".kvtmp"));
}

TEST_F(ConfigFileTest, EmptyStoreSavesEmptyFile) {
    store.save_text(folder.path("\\e.cfg"));
    EXPECT_TRUE(folder.exists("/e.cfg"));
    EXPECT_EQ(folder.read("/e.cfg"), "");
}

TEST_F(ConfigFileTest, SaveReplacesExistingFileAndKeepsItWhenWritingFails) {
    folder.write("\\k.cfg", "old=1");
    store.put("new", "2");
    store.save_text(folder.path("\\k.cfg"));
    EXPECT_EQ(folder.read("/k.cfg"), "new=2");

    // The side file cannot be created: the save fails and the old file is untouched.
    folder.make_dir("/k.cfg.kvtmp");
    // The store now differs from the file, so a save that wrote into the old file before failing
    // would show in the last check.
    store.put("newer", "3");
    EXPECT_ANY_THROW(store.save_text(folder.path("\\k.cfg")));
    EXPECT_ANY_THROW(store.save_binary(folder.path("\\k.cfg")));
    EXPECT_EQ(folder.read("/k.cfg"), "new=2");
}

TEST_F(ConfigFileTest, BinaryRoundTripCarriesAnyBytes) {
    store.put("plain", "1");
    // The text form could not carry this pair: the key would be cut at its equals sign and the
    // value at its line break.
    store.put("with=equals", "line\r\nbreak");
    store.put(" spaced ", "");
    // The explicit length 7 keeps the zero byte and what follows it in the key. The 300-byte value
    // needs a second byte of its length prefix.
    store.put(std::string("nul\0key", 7), std::string(300, '\xFF'));
    store.save_binary(folder.path("\\s.cfgb"));

    c_config_file back;
    ASSERT_TRUE(back.load_binary(folder.path("\\s.cfgb")));
    EXPECT_TRUE(back.loaded);
    EXPECT_EQ(back.entries(), store.entries());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConfigFileTest, BinaryLayoutIsVersionCountAndLengthPrefixedPairs) {
    store.put("b", "xy");
    store.put("a", "");
    store.save_binary(folder.path("\\s.cfgb"));
    // Version 1, then the count 2, then the pairs in key order although "b" was put first. The
    // empty value still takes four bytes for its length 0.
    EXPECT_EQ(folder.read("/s.cfgb"), int32_bytes(1) + int32_bytes(2) + binary_string("a") +
                                          binary_string("") + binary_string("b") +
                                          binary_string("xy"));
}

TEST_F(ConfigFileTest, BinaryWrongVersionIsReportedWithSpaceAndChangesNothing) {
    // The record after the wrong version is well formed, so the empty store below shows that the
    // version is judged before any pair is read.
    folder.write("\\v.cfgb", int32_bytes(2) + int32_bytes(1) + binary_string("k") + binary_string("v"));
    const std::string path = folder.path("\\v.cfgb");
    EXPECT_FALSE(store.load_binary(path));
    EXPECT_FALSE(store.loaded);
    EXPECT_TRUE(store.entries().empty());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], sjis("読み込みエラー ") + folder.os_path("\\v.cfgb"));   // as the system writes it
}

// Damaged files end in the read-error message, never in a crash or a huge allocation; pairs
// read before the damage stay.
TEST_F(ConfigFileTest, DamagedBinaryFilesAreReportedWithoutSpace) {
    const std::string good = binary_string("k") + binary_string("v");
    // Each case breaks the layout at another place. In the first the count promises two pairs: k=v
    // is read and stays, then the key length -5 stops the load. The last keeps five of seven
    // bytes, the length 3 and a single letter.
    const struct {
        const char* name;
        std::string bytes;
        size_t entries_kept;
    } cases[] = {
        {"negative key length", int32_bytes(1) + int32_bytes(2) + good + int32_bytes(-5), 1},
        {"oversized value length",
         int32_bytes(1) + int32_bytes(1) + binary_string("k") + int32_bytes(0x7FFFFFF0) + "abc", 0},
        {"count beyond the records", int32_bytes(1) + int32_bytes(0x7FFFFFFF) + good, 1},
        {"negative count", int32_bytes(1) + int32_bytes(-1), 0},
        {"cut inside the count", int32_bytes(1) + "\x01\x00", 0},
        {"cut inside a string", int32_bytes(1) + int32_bytes(1) + binary_string("key").substr(0, 5), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("\\d.cfgb", c.bytes);
        c_config_file damaged;
        boxes.texts.clear();
        const std::string path = folder.path("\\d.cfgb");
        EXPECT_FALSE(damaged.load_binary(path));
        EXPECT_FALSE(damaged.loaded);
        EXPECT_EQ(damaged.entries().size(), c.entries_kept);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], sjis("読み込みエラー") + folder.os_path("\\d.cfgb"));
    }
}

TEST_F(ConfigFileTest, BinaryFileThatCannotBeOpenedIsReported) {
    // A folder under the file's name exists but cannot be read as a file, which sets this case
    // apart from a missing file and its silent false.
    folder.make_dir("/dir.cfgb");
    EXPECT_FALSE(store.load_binary(folder.path("\\dir.cfgb")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], sjis("読み込みエラー") + folder.os_path("\\dir.cfgb"));
}

TEST_F(ConfigFileTest, TextFileThatCannotBeOpenedThrows) {
    // The same obstacle as in the binary test, but the text loader throws, so its caller has to
    // catch.
    folder.make_dir("/dir.cfg");
    EXPECT_ANY_THROW(store.load_text(folder.path("\\dir.cfg")));
    EXPECT_FALSE(store.loaded);
}

TEST_F(ConfigFileTest, PresetTextPutsItemZeroAloneThenFivePerLine) {
    const struct {
        int count;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "a=0"},
        {2, "a=0\r\nb=1"},
        {6, "a=0\r\nb=1|c=2|d=3|e=4|f=5"},
        {7, "a=0\r\nb=1|c=2|d=3|e=4|f=5\r\ng=6"},
    };
    for (const auto& c : cases) {
        c_config_file s;
        // Keys run from 'a' upward, so key order equals number order. With seven items, a stands
        // alone, b to f fill the second line and g starts the third.
        for (int i = 0; i < c.count; ++i) s.set_int(std::string(1, static_cast<char>('a' + i)), i);
        EXPECT_EQ(s.to_preset_text(), c.text) << c.count;
    }
}

TEST_F(ConfigFileTest, PresetItemsParseBackThroughTheLineParser) {
    store.put("size", "12.5");
    // The bar that joins preset items is plain text to the line parser, so a value may hold one
    // and reads back whole.
    store.put("name", "pen|x");
    c_config_file back;
    back.parse_line("name=pen|x");
    back.parse_line("size=12.5");
    EXPECT_EQ(back.entries(), store.entries());
}

TEST_F(ConfigFileTest, NumbersAreDecimalTextAndMalformedOnesThrow) {
    store.set_int("i", -42);
    store.set_double("d", 0.1);
    store.put("bad", "12abc");
    EXPECT_EQ(store.get_string("i", ""), "-42");
    // Seventeen significant digits are enough for any double to read back as the same value, which
    // the exact comparison below relies on.
    EXPECT_EQ(store.get_string("d", ""), "0.10000000000000001");
    EXPECT_EQ(store.get_double("d", 0), 0.1);
    EXPECT_EQ(store.get_int("absent", 7), 7);
    EXPECT_EQ(store.get_double("absent", 2.5), 2.5);
    // The default stands in for an absent key only; text that does not convert as a whole throws
    // instead of giving 12 or the default.
    EXPECT_THROW(store.get_int("bad", 0), boost::bad_lexical_cast);
    EXPECT_THROW(store.get_double("bad", 0), boost::bad_lexical_cast);
}

TEST_F(ConfigFileTest, ExchangeIntReadsOrWritesByMode) {
    int v = 5;
    // In read mode the variable's own value serves as the default: with no such key, 5 stays, and
    // the store gains no entry.
    store.exchange_int("k", v);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(store.find("k"), nullptr);
    store.store_mode = true;
    v = 17;
    store.exchange_int("k", v);
    EXPECT_EQ(store.get_string("k", ""), "17");
    store.store_mode = false;
    store.put("k", "23");
    store.exchange_int("k", v);
    EXPECT_EQ(v, 23);
}

TEST_F(ConfigFileTest, NullTolerantHelpers) {
    // Without a store the getters hand back the caller's default and the setters do nothing, so
    // callers need no null check of their own.
    EXPECT_EQ(config_get_int(nullptr, "k", 3), 3);
    EXPECT_EQ(config_get_double(nullptr, "k", 1.5), 1.5);
    EXPECT_EQ(config_get_string(nullptr, "k", "d"), "d");
    config_set_int(nullptr, "k", 1);
    config_set_double(nullptr, "k", 1);
    config_set_string(nullptr, "k", "v");

    config_set_int(&store, "i", 4);
    config_set_double(&store, "d", 400.0);
    config_set_string(&store, "s", "t");
    EXPECT_EQ(config_get_int(&store, "i", 0), 4);
    EXPECT_EQ(store.get_string("d", ""), "400");
    EXPECT_EQ(config_get_string(&store, "s", ""), "t");
}

TEST_F(ConfigFileTest, ByIdAccessorsNeedTheMainStore) {
    // No configuration is published in these tests, so there is no main store: the read falls to
    // its default and the write is dropped.
    EXPECT_EQ(config_get_string_by_id(30701, "dflt"), "dflt");
    config_set_string_by_id(30701, "ignored");
    EXPECT_EQ(paint::param_key(30701), "n30701");
}

}  // namespace
