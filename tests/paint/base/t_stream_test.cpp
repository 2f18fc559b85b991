/*
 * Runs a file stream against files in a temporary folder: creating, seeking, reading and
 * overwriting in place. Streams that change a file sit in their own block. They are thus destroyed
 * before read_native looks at the result.
 */
#include "paint/base/t_stream.h"

#include "common/temp_dir.h"

#include <gtest/gtest.h>

TEST(FileStream, CreatesWritesAndReadsBack) {
    temp_dir dir;
    // The trail byte 0x5C equals a backslash, yet it must stay part of the name and not split off
    // a folder.
    const std::string path = dir.path("\x95\x5C.bin");  // 表.bin
    {
        t_file_stream s(path, t_file_stream::create_mode);
        EXPECT_EQ(s.write("hello world", 11), 11);
        EXPECT_EQ(s.tell(), 11);
        // Origin 1 counts from the current position: 11 - 5 = 6. Origin 0 counts from the start,
        // so -1 is refused below.
        EXPECT_EQ(s.seek(-5, 1), 6);
        EXPECT_EQ(s.size(), 11);
        EXPECT_EQ(s.tell(), 6);  // size keeps the position
        EXPECT_EQ(s.seek(-1, 0), -1);
    }
    EXPECT_EQ(dir.read_native("\xE8\xA1\xA8.bin"), "hello world");
    t_file_stream s(path, 0);
    char buf[32];
    EXPECT_EQ(s.seek_to(6), 6);
    // Only 11 - 6 = 5 bytes are left, so a short count is no error.
    EXPECT_EQ(s.read(buf, 32), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(s.read(buf, 32), 0);
    EXPECT_EQ(s.write("x", 1), 0);  // opened for reading only
}

TEST(FileStream, CreateReplacesAndOpenNeedsAFile) {
    temp_dir dir;
    dir.write_native("f", "old contents");
    { t_file_stream s(dir.path("f"), t_file_stream::create_mode); }
    EXPECT_EQ(dir.read_native("f"), "");
    EXPECT_THROW(t_file_stream(dir.path("missing"), 0), const char*);
    EXPECT_THROW(t_file_stream(dir.path("no\\such\\folder"), t_file_stream::create_mode), const char*);
    try {
        t_file_stream s(dir.path("missing"), 0);
    } catch (const char* e) {
        EXPECT_STREQ(e, "open error");
    }
}

TEST(FileStream, WriteModeOpensAnExistingFileInPlace) {
    temp_dir dir;
    dir.write_native("f", "abcdef");
    {
        t_file_stream s(dir.path("f"), 1);
        s.seek(2, 0);
        s.write("XY", 2);
    }
    EXPECT_EQ(dir.read_native("f"), "abXYef");
}
