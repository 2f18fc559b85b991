#pragma once
// Files, folders and folder listings through the Windows "A" functions. Paths are CP932 with
// "\" separators; they are converted to the system's UTF-8 and "/" underneath (platform/cp932.h).
// Sharing modes are accepted and not enforced.
#include "platform/win32_types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// INVALID_HANDLE_VALUE on failure. Opening a folder fails.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags_and_attributes, HANDLE template_file);
// Reads until count bytes or the end of the file; *done gets the bytes read.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
// Moves by the 32-bit distance, or by the 64-bit distance made with *distance_high when that is
// given (it then receives the high half of the new position). Returns the low half of the new
// position, or INVALID_SET_FILE_POINTER on failure (a position before the start, a bad handle).
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD move_method);

DWORD GetFileAttributesA(LPCSTR path);
// Creates this one folder; fails when it exists or its parent does not.
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
// Renames a file or folder; fails when the target exists.
BOOL MoveFileA(LPCSTR existing, LPCSTR new_name);
// With MOVEFILE_REPLACE_EXISTING the target is replaced in one step (a reader sees the old file or
// the new one, never none); without flags it behaves as MoveFileA.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
BOOL MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags);
// Deletes a file; fails for folders.
BOOL DeleteFileA(LPCSTR path);

// Lists the entries of one folder whose names match the last part of the pattern, where "*" and
// "?" are wildcards and letters match regardless of case. "." and ".." are never listed. Entries
// come in name order.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);
// Fails outside the years 1980 to 2107 that the DOS format can hold.
BOOL FileTimeToDosDateTime(const FILETIME* time, LPWORD dos_date, LPWORD dos_time);

// The absolute, normalised form of a path. Returns its length without the terminator, or, when
// the buffer is too small, the size it needs with the terminator (the buffer untouched); 0 on
// failure. *file_part (when given) points at the last part in the buffer, or is null when the
// path ends with a separator.
DWORD GetFullPathNameA(LPCSTR path, DWORD buffer_size, LPSTR buffer, LPSTR* file_part);
