/*
 * Wraps the ANSI Win32 file calls and cuts paths into their parts. Separator searches rest on
 * last_char, which walks from the front because only the lead byte before it shows that a byte is
 * a trail byte. Two functions look for "." in the raw bytes instead, which works because 0x2E is
 * below the range of cp932 trail bytes. Whole files go through t_file_stream, and listings through
 * for_each_entry.
 */
#include "paint/base/file_util.h"

#include "paint/base/string_list.h"
#include "paint/base/t_stream.h"
#include "platform/cp932.h"
#include "platform/win32_files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Index of the last occurrence of the byte c that is not the trail byte of a double-byte
// character, or npos.
size_t last_char(const std::string& text, char c) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        // For 0x95 0x5C the index moves onto the 0x5C and the loop's own increment then passes it
        // uncompared. A lead byte at the very end has no partner and is compared like a plain
        // byte.
        if (kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
        else if (text[i] == c)
            found = i;
    }
    return found;
}

// FindFirstFileA already delivers the first entry, so visit runs before the first FindNextFileA. A
// pattern that matches nothing means no calls, not an error.
template <class Visit>
void for_each_entry(const std::string& pattern, Visit visit) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do visit(data);
    while (FindNextFileA(find, &data));
    FindClose(find);
}

}  // namespace

// True for folders as well as files.
bool file_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool is_directory(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool create_directory(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != FALSE; }

bool rename_file(const std::string& old_path, const std::string& new_path) {
    return MoveFileA(old_path.c_str(), new_path.c_str()) != FALSE;
}

int get_file_dos_time(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return -1;
    // Only the data record is needed from here on; closing now lets the later returns leave no
    // handle open.
    FindClose(find);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    FILETIME local;
    WORD date, time;
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return -1;
    // Widened to unsigned before the shift: as an int, a date of 0x8000 or more would be shifted
    // into the sign bit.
    return static_cast<int>((static_cast<uint32_t>(date) << 16) | time);
}

std::string get_full_path(const std::string& path) {
    std::string buffer(MAX_PATH, '\0');
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, buffer.data(), nullptr);
    if (n >= MAX_PATH) {  // a longer path: ask again with the size it needs
        buffer.assign(n, '\0');
        n = GetFullPathNameA(path.c_str(), n, buffer.data(), nullptr);
    }
    // On success n leaves out the terminator and is smaller than the buffer. A failed call gives
    // 0, and a result that still does not fit is dropped, so both end as an empty string.
    buffer.resize(n < buffer.size() ? n : 0);
    return buffer;
}

std::string extract_file_path(const std::string& path) {
    size_t sep = last_char(path, '\\');
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string extract_file_name(const std::string& path) {
    size_t sep = last_char(path, '\\');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string extract_file_ext(const std::string& path) {
    size_t dot = last_char(path, '.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string extract_file_stem(const std::string& path) {
    std::string name = extract_file_name(path);
    // "a.tar.gz" gives "a"; without a dot, find returns npos and the whole name is kept.
    return name.substr(0, name.find('.'));
}

std::string strip_extension(const std::string& name) {
    // When there is no zero byte, npos makes the substring the whole name. The dot's index holds
    // for name too, since the substring starts at 0.
    size_t dot = name.substr(0, name.find('\0')).rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The test for empty text must come first: size() - 1 would wrap to npos, which is also
// last_char's answer for "not found", and c would not be appended.
std::string ensure_trailing_char(const std::string& text, char c) {
    // The last byte alone would take the trail byte of 表 (0x95 0x5C) for a backslash.
    bool ends_with_c = !text.empty() && last_char(text, c) == text.size() - 1;
    return ends_with_c ? text : text + c;
}

std::string bak_path(const std::string& path) { return path + ".bak"; }
std::string tmp_path(const std::string& path) { return path + ".kvtmp"; }

std::string read_file_text(const std::string& path) {
    if (!file_exists(path)) return std::string();
    t_file_stream file(path, 0);
    int64_t size = file.seek(0, 2);
    file.seek(0, 0);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    // The text is cut to the count that read reports, so a short read leaves no zero padding and a
    // negative result gives empty text.
    text.resize(static_cast<size_t>(std::max<int64_t>(0, file.read(text.data(), static_cast<int64_t>(text.size())))));
    return text;
}

bool save_file_text(const std::string& path, const std::string& text) {
    // Qt gets the system's form of the path: UTF-8 with "/".
    QString native = QString::fromUtf8(kvplatform::to_native_path(path).c_str());
    // The folders must exist before the stream creates the file in them. The result of mkpath is
    // not looked at; a missing folder shows when the file is opened.
    QDir().mkpath(QFileInfo(native).absolutePath());
    t_file_stream file(path, t_file_stream::create_mode);
    return file.write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
}

void find_files(const std::string& pattern, c_string_list* folders, c_string_list* files) {
    for_each_entry(pattern, [&](const WIN32_FIND_DATAA& entry) {
        bool folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        std::string name = entry.cFileName;
        if (folder && (name == "." || name == "..")) return;
        c_string_list* target = folder ? folders : files;
        if (target) target->add(name);
    });
}
