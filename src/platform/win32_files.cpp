/*
 * Carries out the Windows "A" file calls with POSIX system calls. A path arrives in CP932, is
 * converted by native(), and goes to the system call that does the work. Handles stand for entries
 * in a shared handle table, backed either by an object that owns a file descriptor or by a stored
 * folder listing. Calls that take a handle look it up as the type they need and fail when the
 * lookup yields nothing. Failure is reported through the return value alone.
 */
#include "platform/win32_files.h"

#include "platform/cp932.h"
#include "platform/handle_table.h"

#include <QString>
#include <QVector>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kvplatform::from_native_path;
using kvplatform::to_native_path;

namespace {

// Owns an open descriptor and closes it on destruction. Other code must not close it as well, or
// the destructor could hit an unrelated file that has since been given the same number.
class file_object : public kvplatform::kernel_object {
public:
    explicit file_object(int fd) : fd(fd) {}
    ~file_object() override { ::close(fd); }
    const int fd;
};

// A listing that FindFirstFileA reads in full, so files created or deleted later do not change
// what FindNextFileA returns. next is the index of the entry to hand out; next == entries.size()
// means the listing is used up.
class find_object : public kvplatform::kernel_object {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// Null becomes an empty string, because building a std::string from a null pointer is undefined.
std::string native(LPCSTR path) { return to_native_path(path ? path : ""); }

// Returns the flags for open(), or -1 for an unknown creation value. With neither access bit set
// the file is opened for reading. Example: GENERIC_WRITE with CREATE_ALWAYS gives O_CLOEXEC |
// O_WRONLY | O_CREAT | O_TRUNC.
int open_flags(DWORD access, DWORD creation) {
    int flags = O_CLOEXEC;
    bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (creation) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: return -1;
    }
}

// A FILETIME is a 64-bit count of 100 ns ticks in two halves. Example: 1970-01-01 00:00:00 gives
// 11644473600 * 10000000 = 116444736000000000 ticks.
FILETIME to_filetime(const timespec& t) {
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr int64_t epoch_offset = 11644473600LL;
    uint64_t ticks = static_cast<uint64_t>(t.tv_sec + epoch_offset) * 10000000u + static_cast<uint64_t>(t.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

int64_t filetime_ticks(const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// The owner's write bit alone decides between normal and read-only; whether this process may write
// is not tested.
DWORD attributes_of(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// Windows wildcards over case-folded code points: "*" any run, "?" any one character.
bool wildcard_match(const std::vector<uint>& pattern, const std::vector<uint>& name) {
    // star is the last "*" met and resume the place in the name where its run ends. On a mismatch
    // the run grows by one character and matching restarts behind the star. Example: "*b" against
    // "abb" takes the b at index 1, finds a character left over, goes back with resume = 2 and
    // matches the last b.
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Works on code points, so that "?" takes a whole character whatever its length in UTF-8. Pattern
// and names both pass through here, which makes the match ignore case.
std::vector<uint> folded(const std::string& utf8) {
    QVector<uint> v = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())).toCaseFolded().toUcs4();
    return std::vector<uint>(v.begin(), v.end());
}

// Returns false, which makes the caller leave the entry out, when the converted name and its
// terminator do not fit cFileName or the file has gone in the meantime.
bool fill_find_data(const std::string& folder, const std::string& name, WIN32_FIND_DATAA& data) {
    std::string program_name = from_native_path(name);
    if (program_name.size() >= sizeof(data.cFileName)) return false;
    struct stat st;
    std::string full = folder + "/" + name;
    // A symbolic link is described by its target; when the target is missing, lstat() describes
    // the link itself.
    if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) return false;
    std::memset(&data, 0, sizeof(data));
    data.dwFileAttributes = attributes_of(st);
    data.ftCreationTime = to_filetime(st.st_ctim);
    data.ftLastAccessTime = to_filetime(st.st_atim);
    data.ftLastWriteTime = to_filetime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.st_size);
    }
    std::memcpy(data.cFileName, program_name.c_str(), program_name.size() + 1);
    return true;
}

// The names in a folder that match a wildcard, in byte order of their system names.
std::vector<std::string> matching_names(const std::string& folder, const std::string& wildcard) {
    std::vector<std::string> names;
    // A plain name that exists as written is the one entry: no need to read the whole folder.
    struct stat st;
    bool plain = wildcard.find_first_of("*?") == std::string::npos && wildcard != "." && wildcard != "..";
    // Without this exact spelling the folder is scanned below, where "readme.txt" can still find
    // "README.TXT".
    if (plain && ::lstat((folder + "/" + wildcard).c_str(), &st) == 0) return {wildcard};
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    // "*.*" also takes names without a dot, which wildcard_match would turn down.
    bool all = wildcard == "*" || wildcard == "*.*";
    std::vector<uint> pattern = folded(wildcard);
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (all || wildcard_match(pattern, folded(name))) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Lexical normalisation of an absolute system path: no ".", "..", or doubled separators.
std::string normalise(const std::string& absolute) {
    std::vector<std::string> parts;
    // Skips the leading "/", which the argument must have. Example: "/a/./b//../c" collects a and
    // b, drops b at "..", adds c and gives "/a/c".
    size_t start = 1;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos) end = absolute.size();
        std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    // A trailing separator is kept, so that GetFullPathNameA can tell that the path has no last
    // part.
    if (out.empty() || absolute.back() == '/') out += "/";
    return out;
}

// Moves count bytes with repeated system calls until all are done, the file ends (reading) or
// the system refuses; *done always holds what was moved.
template <class Move>
BOOL transfer(HANDLE file, DWORD count, LPDWORD done, bool reading, Move move) {
    if (done) *done = 0;
    auto f = kvplatform::lookup_handle_as<file_object>(file);
    if (!f) return FALSE;
    DWORD total = 0;
    while (total < count) {
        ssize_t n = move(f->fd, total, count - total);
        if (n < 0 && errno == EINTR) continue;
        // After an error part-way, *done still holds the bytes moved before it.
        if (n < 0) return FALSE;
        // Zero bytes is the end of the file when reading, a success with a short count. When
        // writing it is a failure, since trying again might loop without progress.
        if (n == 0) return reading ? TRUE : FALSE;
        total += static_cast<DWORD>(n);
        if (done) *done = total;
    }
    return TRUE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
    int flags = open_flags(access, creation);
    if (flags < 0 || !path) return INVALID_HANDLE_VALUE;
    int fd = ::open(native(path).c_str(), flags, 0666);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    // open() accepts a folder for reading, so folders are turned away here. The descriptor is
    // closed by hand because no file_object owns it yet.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    return kvplatform::register_handle(std::make_shared<file_object>(fd));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
    return transfer(file, count, done, true, [buffer](int fd, DWORD offset, DWORD left) {
        return ::read(fd, static_cast<char*>(buffer) + offset, left);
    });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
    return transfer(file, count, done, false, [buffer](int fd, DWORD offset, DWORD left) {
        return ::write(fd, static_cast<const char*>(buffer) + offset, left);
    });
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD move_method) {
    auto f = kvplatform::lookup_handle_as<file_object>(file);
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!f || move_method > FILE_END) return INVALID_SET_FILE_POINTER;
    // Alone, the 32-bit distance keeps its sign: -10 with FILE_END goes to ten bytes before the
    // end. With distance_high the halves form one signed number: high 1 and low 0 move by
    // 4294967296 bytes.
    int64_t offset = distance;
    if (distance_high)
        offset = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                      static_cast<uint32_t>(distance));
    off_t pos = ::lseek(f->fd, static_cast<off_t>(offset), whence[move_method]);
    if (pos < 0) return INVALID_SET_FILE_POINTER;
    if (distance_high) *distance_high = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    return static_cast<DWORD>(pos);
}

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st;
    if (!path || ::stat(native(path).c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return attributes_of(st);
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    return path && ::mkdir(native(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR new_name) {
    if (!existing || !new_name) return FALSE;
    std::string from = native(existing), to = native(new_name);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    // Other errors, such as an existing target, are final. EINVAL also comes from moving a folder
    // into itself, and then rename() below fails too.
    if (errno != EINVAL && errno != ENOSYS) return FALSE;
    // File systems without the no-replace rename: check first (not atomic, but never replaces).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return FALSE;
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFileA(existing, new_name);
    if (!existing || !new_name) return FALSE;
    return ::rename(native(existing).c_str(), native(new_name).c_str()) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(LPCSTR path) { return path && ::unlink(native(path).c_str()) == 0 ? TRUE : FALSE; }

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !data) return INVALID_HANDLE_VALUE;
    std::string path = native(pattern);
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string wildcard = slash == std::string::npos ? path : path.substr(slash + 1);
    if (wildcard.empty()) return INVALID_HANDLE_VALUE;
    auto find = std::make_shared<find_object>();
    for (const std::string& name : matching_names(folder, wildcard)) {
        WIN32_FIND_DATAA entry;
        if (fill_find_data(folder, name, entry)) find->entries.push_back(entry);
    }
    if (find->entries.empty()) return INVALID_HANDLE_VALUE;
    *data = find->entries[0];
    find->next = 1;
    return kvplatform::register_handle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
    auto find = kvplatform::lookup_handle_as<find_object>(handle);
    if (!find || !data || find->next >= find->entries.size()) return FALSE;
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // The type is checked first, so that a file handle passed here is not released.
    if (!kvplatform::lookup_handle_as<find_object>(handle)) return FALSE;
    return kvplatform::release_handle(handle) ? TRUE : FALSE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
    if (!utc || !local) return FALSE;
    int64_t ticks = filetime_ticks(*utc);
    time_t seconds = static_cast<time_t>(ticks / 10000000 - 11644473600LL);
    struct tm parts;
    if (!localtime_r(&seconds, &parts)) return FALSE;
    // Uses the offset in force at that moment, in seconds east of UTC. At UTC+9 this adds 32400 *
    // 10000000 ticks; fractions of a second survive.
    uint64_t shifted = static_cast<uint64_t>(ticks + static_cast<int64_t>(parts.tm_gmtoff) * 10000000);
    *local = FILETIME{static_cast<DWORD>(shifted), static_cast<DWORD>(shifted >> 32)};
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* time, LPWORD dos_date, LPWORD dos_time) {
    if (!time || !dos_date || !dos_time) return FALSE;
    time_t seconds = static_cast<time_t>(filetime_ticks(*time) / 10000000 - 11644473600LL);
    struct tm parts;
    if (!gmtime_r(&seconds, &parts)) return FALSE;
    // The year gets 7 bits, counted from 1980, and seconds are stored halved. Example: 2024-03-15
    // gives (44 << 9) | (3 << 5) | 15 = 22639, and 14:30:27 gives (14 << 11) | (30 << 5) | 13 =
    // 29645.
    int year = parts.tm_year + 1900;
    if (year < 1980 || year > 2107) return FALSE;
    *dos_date = static_cast<WORD>(((year - 1980) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
    *dos_time = static_cast<WORD>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
    return TRUE;
}

DWORD GetFullPathNameA(LPCSTR path, DWORD buffer_size, LPSTR buffer, LPSTR* file_part) {
    if (!path || !*path) return 0;
    std::string p = native(path);
    if (p[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof(cwd))) return 0;
        p = std::string(cwd) + "/" + p;
    }
    std::string full = from_native_path(normalise(p));
    if (full.size() + 1 > buffer_size || !buffer) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (file_part) {
        // Finds the start of the last part. Both bytes of a double-byte character are stepped
        // over, because the second can be 0x5C, the code of "\", as in 0x95 0x5C.
        size_t name = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            if (kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(full[i])) && i + 1 < full.size())
                ++i;
            else if (full[i] == '\\')
                name = i + 1;
        }
        *file_part = name < full.size() ? buffer + name : nullptr;
    }
    return static_cast<DWORD>(full.size());
}
