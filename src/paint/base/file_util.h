#pragma once
// Free functions over 8-bit paths in code page 932 with "\" separators: tests, folder creation,
// renaming, modification stamps, path parts, whole-file reading and writing, and folder listing.
// Path parts are Shift-JIS aware: a lead byte is taken together with the byte after it, so the
// trail byte 0x5C of a character such as 表 is never taken for a separator.
#include <string>

class c_string_list;

bool file_exists(const std::string& path);
bool is_directory(const std::string& path);
// Creates this one folder; its parent must exist.
bool create_directory(const std::string& path);
// Fails when the target exists.
bool rename_file(const std::string& old_path, const std::string& new_path);
// Last-write time of the first entry found for the path, in local time, packed as
// (DOS date << 16) | DOS time; -1 when nothing is found, for a folder, or when it cannot convert.
int get_file_dos_time(const std::string& path);
std::string get_full_path(const std::string& path);

// Up to and including the last "\"; empty without one.
std::string extract_file_path(const std::string& path);
// After the last "\"; the whole path without one.
std::string extract_file_name(const std::string& path);
// From the last "." anywhere in the path (folders included) to the end; empty without one.
std::string extract_file_ext(const std::string& path);
// The name after the last "\" up to its first ".".
std::string extract_file_stem(const std::string& path);
// Everything before the last "." (searched up to the first zero byte); unchanged without one.
std::string strip_extension(const std::string& name);
// The text with c appended unless its last character already is c.
std::string ensure_trailing_char(const std::string& text, char c);
std::string bak_path(const std::string& path);
std::string tmp_path(const std::string& path);

// The file's bytes; empty text when the path does not exist. Throws "open error" when it
// exists but cannot be opened.
std::string read_file_text(const std::string& path);
// Creates the missing folders of the path and replaces the file with the text. Throws
// "open error" when the file cannot be created; false when not every byte could be written.
bool save_file_text(const std::string& path, const std::string& text);

// Appends the names (without folder) that the pattern (a folder, "\" and a wildcard) lists:
// folders other than "." and ".." to folders, files to files. Either list may be null.
void find_files(const std::string& pattern, c_string_list* folders, c_string_list* files);
