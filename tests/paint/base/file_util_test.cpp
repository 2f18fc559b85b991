/*
 * Checks the path-splitting helpers on plain strings and the file helpers on a real temporary
 * folder. Paths go to the helpers as Shift-JIS bytes with backslashes, while read_native and
 * write_native reach the same files by UTF-8 names and forward slashes, which shows what really
 * lands on disk. The recurring trap is a character whose second byte equals the backslash and must
 * not be taken for a separator. Tests that touch files make their own temp_dir, so they can run in
 * any order.
 */
#include "paint/base/file_util.h"

#include "common/temp_dir.h"
#include "paint/base/string_list.h"
#include "platform/win32_files.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {
const std::string hyo = "\x95\x5C";  // 表: trail byte 0x5C
const std::string hyo_utf8 = "\xE8\xA1\xA8";

// Sorted so that the tests do not depend on the order in which find_files lists entries. The
// comparison is by byte, so "B.CFG" comes before "a.cfg".
std::vector<std::string> texts(const c_string_list& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.items.size(); ++i) out.push_back(list.items[i]->text);
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST(PathParts, SplitsAtRealSeparatorsOnly) {
    // The extension runs from the last dot of the whole path, even one in a folder name, so
    // my.folder\file gives .folder\file. The stem ends at the first dot of the name, so
    // file.tar.gz gives "file" and ".gz", and the two do not add up to the name.
    struct Case {
        std::string path, folder, name, ext, stem;
    } cases[] = {
        {"a\\b\\c.txt", "a\\b\\", "c.txt", ".txt", "c"},
        {"file", "", "file", "", "file"},
        {"my.folder\\file", "my.folder\\", "file", ".folder\\file", "file"},
        {"file.tar.gz", "", "file.tar.gz", ".gz", "file"},
        {"a\\b\\file.tar.gz", "a\\b\\", "file.tar.gz", ".gz", "file"},
        {"d\\" + hyo, "d\\", hyo, "", hyo},
        {hyo + "\\x" + hyo + ".psd", hyo + "\\", "x" + hyo + ".psd", ".psd", "x" + hyo},
        {"dir\\", "dir\\", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extract_file_path(c.path), c.folder) << c.path;
        EXPECT_EQ(extract_file_name(c.path), c.name) << c.path;
        EXPECT_EQ(extract_file_ext(c.path), c.ext) << c.path;
        EXPECT_EQ(extract_file_stem(c.path), c.stem) << c.path;
    }
}

TEST(PathParts, SmallTextHelpers) {
    EXPECT_EQ(strip_extension("file.tar.gz"), "file.tar");
    // The cut is at the last dot anywhere in the path, so a dot in a folder name takes the rest of
    // the path with it.
    EXPECT_EQ(strip_extension("a.b\\noext"), "a");
    EXPECT_EQ(strip_extension("plain"), "plain");
    EXPECT_EQ(strip_extension(std::string("x.y\0z.w", 7)), "x");  // stops at the zero byte
    EXPECT_EQ(ensure_trailing_char("a\\b", '\\'), "a\\b\\");
    EXPECT_EQ(ensure_trailing_char("a\\b\\", '\\'), "a\\b\\");
    EXPECT_EQ(ensure_trailing_char("", '\\'), "\\");
    // A folder named 表 ends with the byte 0x5C, but not with a separator.
    EXPECT_EQ(ensure_trailing_char("a\\" + hyo, '\\'), "a\\" + hyo + "\\");
    EXPECT_EQ(bak_path("x.psd"), "x.psd.bak");
    EXPECT_EQ(tmp_path("x.psd"), "x.psd.kvtmp");
}

TEST(FileHelpers, ExistenceFoldersAndRenames) {
    temp_dir dir;
    EXPECT_TRUE(file_exists(dir.path()));
    EXPECT_TRUE(is_directory(dir.path()));
    EXPECT_FALSE(file_exists(dir.path("none")));
    EXPECT_FALSE(is_directory(dir.path("none")));
    ASSERT_TRUE(create_directory(dir.path(hyo)));
    EXPECT_TRUE(is_directory(dir.path(hyo)));
    // The parent x does not exist, and create_directory makes one level only, unlike
    // save_file_text, which creates the folders it needs.
    EXPECT_FALSE(create_directory(dir.path("x\\y")));
    dir.write_native("a", "A");
    dir.write_native("b", "B");
    EXPECT_TRUE(file_exists(dir.path("a")));
    EXPECT_FALSE(is_directory(dir.path("a")));
    // A rename onto an existing name is refused and leaves the source in place; the next rename
    // depends on that.
    EXPECT_FALSE(rename_file(dir.path("a"), dir.path("b")));
    EXPECT_TRUE(rename_file(dir.path("a"), dir.path(hyo + "\\a")));
    EXPECT_EQ(dir.read_native(hyo_utf8 + "/a"), "A");
}

TEST(FileHelpers, DosTime) {
    temp_dir dir;
    dir.write_native("f", "x");
    EXPECT_EQ(get_file_dos_time(dir.path()), -1);  // a folder
    EXPECT_EQ(get_file_dos_time(dir.path("missing")), -1);
    int stamp = get_file_dos_time(dir.path("f"));
    ASSERT_NE(stamp, -1);
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // A DOS stamp holds the date in its upper 16 bits, with the years since 1980 in the top seven,
    // so shifting by 25 leaves the year alone: 2024 gives 44. tm_year counts from 1900, hence the
    // two constants.
    EXPECT_EQ(stamp >> 25, local.tm_year + 1900 - 1980);  // the date's year field
}

TEST(FileHelpers, FullPath) {
    EXPECT_EQ(get_full_path("\\a\\b\\..\\c"), "\\a\\c");
    // The path is 303 bytes long and must come back whole, not cut to a fixed buffer.
    std::string deep = "\\" + std::string(300, 'd') + "\\f";  // longer than 260 bytes
    EXPECT_EQ(get_full_path(deep), deep);
}

TEST(FileHelpers, WholeFiles) {
    temp_dir dir;
    // A missing file gives empty text, while a path that exists but cannot be opened throws, as
    // the last check shows.
    EXPECT_EQ(read_file_text(dir.path("missing")), "");
    // The explicit length keeps the zero byte and the two bytes after it. The CR LF pair and the
    // zero must survive both saving and reading unchanged.
    const std::string bytes("line1\r\n\x95\x5C\0end", 12);
    const std::string path = dir.path("new\\" + hyo + "\\f.txt");  // folders created on the way
    EXPECT_TRUE(save_file_text(path, bytes));
    EXPECT_EQ(dir.read_native("new/" + hyo_utf8 + "/f.txt"), bytes);
    EXPECT_EQ(read_file_text(path), bytes);
    // Saving shorter text over a longer file must leave nothing of the old tail.
    EXPECT_TRUE(save_file_text(path, "short"));
    EXPECT_EQ(read_file_text(path), "short");
    EXPECT_THROW(read_file_text(dir.path()), const char*);  // exists, cannot be opened
}

TEST(FileHelpers, FindFilesSortsFoldersFromFiles) {
    temp_dir dir;
    dir.write_native("a.cfg", "");
    dir.write_native("B.CFG", "");
    dir.write_native("c.txt", "");
    create_directory(dir.path("sub.cfg"));
    create_directory(dir.path(hyo));

    c_string_list folders, files;
    // An entry already in the list must still be there afterwards: find_files appends and does not
    // clear.
    files.add("kept");
    // The pattern ignores case, so B.CFG matches too, and sub.cfg goes to the folder list although
    // it looks like a file name.
    find_files(dir.path("*.cfg"), &folders, &files);
    EXPECT_EQ(texts(files), (std::vector<std::string>{"B.CFG", "a.cfg", "kept"}));
    EXPECT_EQ(texts(folders), (std::vector<std::string>{"sub.cfg"}));

    c_string_list all_folders;
    // A null list drops that kind of entry. The "." and ".." entries must not show up among the
    // folders.
    find_files(dir.path("*"), &all_folders, nullptr);
    EXPECT_EQ(texts(all_folders), (std::vector<std::string>{"sub.cfg", hyo}));

    c_string_list none;
    // One list can take both kinds. A pattern without matches and a missing folder both add
    // nothing and do not fail.
    find_files(dir.path("*.png"), &none, &none);
    find_files(dir.path("missing\\*"), &none, &none);
    EXPECT_EQ(none.items.size(), 0);
}

// A file named with 表 (0x95 0x5C) through the helpers: created, listed, read, renamed (refused
// onto an existing name) and deleted; on disk the name is UTF-8.
TEST(FileHelpers, ShiftJisNameLifeCycle) {
    temp_dir dir;
    const std::string name = hyo + ".cfg";
    ASSERT_TRUE(save_file_text(dir.path(name), "k=v"));
    EXPECT_EQ(dir.read_native(hyo_utf8 + ".cfg"), "k=v");
    c_string_list files;
    find_files(dir.path("*.CFG"), nullptr, &files);
    EXPECT_EQ(texts(files), std::vector<std::string>{name});
    // The listed text is a bare name in Shift-JIS, so the folder has to be put in front before it
    // can be opened.
    EXPECT_EQ(read_file_text(dir.path(files.items[0]->text)), "k=v");
    ASSERT_TRUE(save_file_text(dir.path("other.cfg"), ""));
    EXPECT_FALSE(rename_file(dir.path(name), dir.path("other.cfg")));
    EXPECT_TRUE(rename_file(dir.path(name), dir.path(bak_path(name))));
    EXPECT_EQ(dir.read_native(hyo_utf8 + ".cfg.bak"), "k=v");
    EXPECT_TRUE(DeleteFileA(dir.path(bak_path(name)).c_str()));
    EXPECT_FALSE(file_exists(dir.path(bak_path(name))));
}
