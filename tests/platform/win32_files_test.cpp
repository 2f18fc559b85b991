/*
 * Checks the Win32 file, search, file time and path calls on a POSIX file system. Names go in as
 * code page 932 with backslashes, while temp_dir's native functions prepare and inspect the same
 * files from the system's side, so a mistake in name conversion cannot cancel itself out. The
 * fixture's helpers wrap opening, reading, writing and searching; the time and path tests need no
 * files and do without it.
 */
#include "platform/win32_files.h"

#include "common/hyo_sample.h"
#include "common/temp_dir.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace {

class Win32Files : public testing::Test {
protected:
    // The default mode empties an existing file. The caller checks and closes the handle.
    HANDLE create(const std::string& name, DWORD creation = CREATE_ALWAYS) {
        return CreateFileA(dir.path(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    HANDLE open_read(const std::string& name) {
        return CreateFileA(dir.path(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // ASSERT needs a function returning void, and a failure here leaves only this helper, not the
    // calling test.
    void write(HANDLE h, const std::string& bytes) {
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
        ASSERT_EQ(done, bytes.size());
    }
    // The result is cut to the bytes really read, so an empty string with no failure means the end
    // of the file.
    std::string read(HANDLE h, DWORD count) {
        std::string bytes(count, '\0');
        DWORD done = 0;
        EXPECT_TRUE(ReadFile(h, bytes.data(), count, &done, nullptr));
        bytes.resize(done);
        return bytes;
    }
    // Names keep the order of the search, so callers compare that order too. A search without a
    // match has no handle to close.
    std::vector<std::string> find(const std::string& pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(dir.path(pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileA has already filled in the first match, so it is stored before the next
        // one is asked for.
        do names.push_back(data.cFileName);
        while (FindNextFileA(h, &data));
        EXPECT_TRUE(FindClose(h));
        return names;
    }

    temp_dir dir;
};

}  // namespace

TEST_F(Win32Files, WritesSeeksAndReads) {
    HANDLE h = create("a.bin");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    write(h, "0123456789");
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 10u);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    EXPECT_EQ(read(h, 3), "234");
    // The read of 3 bytes from 2 left the position at 5; one back is 4, with six bytes still to
    // read.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 4u);
    EXPECT_EQ(read(h, 100), "456789");  // a short read at the end succeeds with what there is
    EXPECT_EQ(read(h, 4), "");
    // Eleven back from the end of 10 bytes would be position -1, before the start of the file.
    EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(dir.read_native("a.bin"), "0123456789");
}

TEST_F(Win32Files, SixtyFourBitSeekReportsTheHighHalf) {
    HANDLE h = create("big.bin");
    LONG high = 1;
    // The high half is passed in and handed back through the same variable; the return value
    // carries only the low half.
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);  // 4 GB + 16, sparse
    EXPECT_EQ(high, 1);
    CloseHandle(h);
}

TEST_F(Win32Files, CreationModes) {
    EXPECT_EQ(open_read("missing"), INVALID_HANDLE_VALUE);
    dir.write_native("old", "old bytes");
    // CREATE_NEW refuses a name that exists, while CREATE_ALWAYS below empties the file.
    EXPECT_EQ(create("old", CREATE_NEW), INVALID_HANDLE_VALUE);
    HANDLE h = create("old", CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(dir.read_native("old"), "");  // replaced
    ASSERT_TRUE(CreateDirectoryA(dir.path("sub").c_str(), nullptr));
    EXPECT_EQ(open_read("sub"), INVALID_HANDLE_VALUE);  // folders are not files
}

TEST_F(Win32Files, HandlesOfOtherKindsAreRefused) {
    // Starts at 7 so that the zero below proves a failed read still sets the count.
    DWORD done = 7;
    char byte = 0;
    EXPECT_FALSE(ReadFile(nullptr, &byte, 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, &byte, 1, &done, nullptr));
    // Neither null nor INVALID_HANDLE_VALUE, and no call returned it, so it must be refused
    // without being followed as a pointer.
    EXPECT_EQ(SetFilePointer(reinterpret_cast<HANDLE>(0x12345), 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
}

TEST_F(Win32Files, AttributesAndFolders) {
    EXPECT_EQ(GetFileAttributesA(dir.path("none").c_str()), INVALID_FILE_ATTRIBUTES);
    dir.write_native("f", "x");
    EXPECT_EQ(GetFileAttributesA(dir.path("f").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(CreateDirectoryA(dir.path("d").c_str(), nullptr));
    EXPECT_NE(GetFileAttributesA(dir.path("d").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(CreateDirectoryA(dir.path("d").c_str(), nullptr));       // exists
    EXPECT_FALSE(CreateDirectoryA(dir.path("x\\y").c_str(), nullptr));    // parent missing
    EXPECT_FALSE(DeleteFileA(dir.path("d").c_str()));                     // not a file
    EXPECT_TRUE(DeleteFileA(dir.path("f").c_str()));
    EXPECT_FALSE(DeleteFileA(dir.path("f").c_str()));
}

TEST_F(Win32Files, MoveRefusesAnExistingTarget) {
    dir.write_native("a", "A");
    dir.write_native("b", "B");
    // POSIX rename would silently replace the target here; MoveFileA must not.
    EXPECT_FALSE(MoveFileA(dir.path("a").c_str(), dir.path("b").c_str()));
    EXPECT_EQ(dir.read_native("b"), "B");
    EXPECT_TRUE(MoveFileA(dir.path("a").c_str(), dir.path("c").c_str()));
    EXPECT_EQ(dir.read_native("c"), "A");
    EXPECT_FALSE(MoveFileA(dir.path("a").c_str(), dir.path("d").c_str()));  // source gone
}

TEST_F(Win32Files, MoveFileExReplacesOnlyWhenAsked) {
    dir.write_native("new", "NEW");
    dir.write_native("old", "OLD");
    EXPECT_FALSE(MoveFileExA(dir.path("new").c_str(), dir.path("old").c_str(), 0));
    EXPECT_EQ(dir.read_native("old"), "OLD");
    EXPECT_TRUE(MoveFileExA(dir.path("new").c_str(), dir.path("old").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(dir.read_native("old"), "NEW");
    // The source moved away in the call before, so the replace flag does not help.
    EXPECT_FALSE(MoveFileExA(dir.path("new").c_str(), dir.path("old").c_str(), MOVEFILE_REPLACE_EXISTING));
}

TEST_F(Win32Files, FindMatchesWildcardsWithoutCaseAndSkipsDots) {
    for (const char* name : {"one.cfg", "TWO.CFG", "three.cfgx", "four.txt", "noext"}) dir.write_native(name, "");
    CreateDirectoryA(dir.path("sub.cfg").c_str(), nullptr);
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.cfg", {"TWO.CFG", "one.cfg", "sub.cfg"}},
        {"*.CFG", {"TWO.CFG", "one.cfg", "sub.cfg"}},
        {"t??.cfg", {"TWO.CFG"}},
        {"*.*", {"TWO.CFG", "four.txt", "noext", "one.cfg", "sub.cfg", "three.cfgx"}},
        {"*", {"TWO.CFG", "four.txt", "noext", "one.cfg", "sub.cfg", "three.cfgx"}},
        {"ONE.cfg", {"one.cfg"}},
        {"*.png", {}},
        {".", {}},
        {"..", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.pattern), c.names) << c.pattern;

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(dir.path("sub.cfg").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(h);
    // A missing folder fails just as a search without matches does.
    EXPECT_EQ(FindFirstFileA(dir.path("nofolder\\*").c_str(), &data), INVALID_HANDLE_VALUE);
}

TEST_F(Win32Files, FindReportsSizeAndWriteTime) {
    dir.write_native("sized", std::string(5000, 'x'));
    struct stat st;
    ASSERT_EQ(stat(dir.native("sized").c_str(), &st), 0);
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(dir.path("sized").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    EXPECT_EQ(data.nFileSizeLow, 5000u);
    uint64_t ticks = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100 ns steps from 1601, ten million a second; 11644473600 is the number of
    // seconds from 1601 to 1970. The division drops the fraction, as tv_sec does.
    EXPECT_EQ(ticks / 10000000 - 11644473600ULL, uint64_t(st.st_mtim.tv_sec));
}

// The whole life of a file whose CP932 name holds 表 (0x95 0x5C): the trail byte must never be
// taken for a separator, and the name on disk is UTF-8.
TEST_F(Win32Files, ShiftJisNameRoundTrip) {
    const std::string name = hyo_cp932 + ".txt", renamed = "x" + hyo_cp932 + ".txt";
    HANDLE h = create(name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    write(h, "payload");
    CloseHandle(h);
    EXPECT_EQ(dir.read_native(hyo_utf8 + ".txt"), "payload");

    EXPECT_EQ(find("*.TXT"), std::vector<std::string>{name});
    // The byte before "*" is 0x5C. Taken for a separator, it would turn the pattern into "*"
    // inside a folder.
    EXPECT_EQ(find(hyo_cp932 + "*"), std::vector<std::string>{name});

    h = open_read(name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(read(h, 100), "payload");
    CloseHandle(h);

    dir.write_native("blocker.txt", "");
    // The refused move must leave the source in place, since the next move uses it.
    EXPECT_FALSE(MoveFileA(dir.path(name).c_str(), dir.path("blocker.txt").c_str()));
    EXPECT_TRUE(MoveFileA(dir.path(name).c_str(), dir.path(renamed).c_str()));
    EXPECT_EQ(dir.read_native("x" + hyo_utf8 + ".txt"), "payload");
    EXPECT_TRUE(DeleteFileA(dir.path(renamed).c_str()));
    EXPECT_EQ(find("*" + hyo_cp932 + "*"), std::vector<std::string>{});
}

// A name with no CP932 form is listed as the system's bytes and can be opened by them.
TEST_F(Win32Files, NameWithoutCp932FormRoundTrips) {
    const std::string name = "caf\xC3\xA9.txt";  // é
    dir.write_native(name, "beans");
    std::vector<std::string> found = find("*");
    ASSERT_EQ(found, std::vector<std::string>{name});
    // The name goes back exactly as the search gave it, as a program listing a folder would do.
    HANDLE h = open_read(found[0]);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(read(h, 10), "beans");
    CloseHandle(h);
}

TEST(Win32FileTimes, DosDateAndTime) {
    // 2020-02-29 13:45:58 UTC as FILETIME ticks.
    const uint64_t ticks = (1582983958ULL + 11644473600ULL) * 10000000ULL;
    FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&t, &date, &time));
    // The date packs the years since 1980, the month and the day: 2020 gives 40.
    EXPECT_EQ(date, (40 << 9) | (2 << 5) | 29);
    // Seconds are stored in steps of two, so 58 becomes 29.
    EXPECT_EQ(time, (13 << 11) | (45 << 5) | 29);

    // One second before 1980 began, a date the DOS year field cannot hold.
    const uint64_t before_1980 = (315532799ULL + 11644473600ULL) * 10000000ULL;
    FILETIME early{static_cast<DWORD>(before_1980), static_cast<DWORD>(before_1980 >> 32)};
    EXPECT_FALSE(FileTimeToDosDateTime(&early, &date, &time));
}

TEST(Win32FileTimes, LocalTimeAddsTheZoneOffset) {
    const int64_t seconds = 1582983958;
    const uint64_t ticks = (uint64_t(seconds) + 11644473600ULL) * 10000000ULL;
    FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    time_t t = seconds;
    struct tm parts;
    localtime_r(&t, &parts);
    uint64_t local_ticks = (uint64_t(local.dwHighDateTime) << 32) | local.dwLowDateTime;
    // The difference is made signed before the division, so zones west of UTC give a negative
    // offset; nine hours east gives 32400. The expected offset is the one in force on that date.
    EXPECT_EQ(int64_t(local_ticks - ticks) / 10000000, int64_t(parts.tm_gmtoff));
}

TEST(Win32FullPath, NormalisesAndReportsTheFilePart) {
    char buffer[MAX_PATH];
    LPSTR part = nullptr;
    // The "." goes, ".." cancels b, and the doubled separator becomes one. The length, 10, leaves
    // out the terminator.
    DWORD n = GetFullPathNameA("\\a\\.\\b\\..\\c\\\\" "d.txt", MAX_PATH, buffer, &part);
    EXPECT_EQ(std::string(buffer), "\\a\\c\\d.txt");
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(part), "d.txt");

    GetFullPathNameA("\\a\\b\\", MAX_PATH, buffer, &part);
    EXPECT_EQ(std::string(buffer), "\\a\\b\\");
    // A path ending in a separator keeps it and has no file part.
    EXPECT_EQ(part, nullptr);

    const std::string sjis = "\\" + hyo_cp932 + "\\" + hyo_cp932;  // the file part starts after the real separator
    GetFullPathNameA(sjis.c_str(), MAX_PATH, buffer, &part);
    EXPECT_EQ(std::string(buffer), sjis);
    // A plain search for the last 0x5C byte would stop at the trail byte of the name and give an
    // empty file part.
    EXPECT_EQ(std::string(part), hyo_cp932);

    EXPECT_EQ(GetFullPathNameA("\\a\\b", 4, buffer, nullptr), 5u);  // needs 5 with the terminator
    EXPECT_EQ(GetFullPathNameA("", MAX_PATH, buffer, nullptr), 0u);
}

TEST(Win32FullPath, RelativePathsStartAtTheWorkingFolder) {
    char cwd[4096], buffer[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // The ".." cancels x by text alone; no such folder is made here.
    GetFullPathNameA("x\\..\\y.txt", sizeof(buffer), buffer, nullptr);
    EXPECT_EQ(std::string(buffer), kvplatform::from_native_path(std::string(cwd) + "/y.txt"));
}
