#include "app/scripts/script_menu_list.h"

#include <algorithm>

namespace paint::nas {

namespace {

// ASCII only: the bytes of code page 932 characters end a name.
bool is_ascii_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_file_char(char c) { return is_ascii_alnum(c) || c == '_' || c == '.'; }
bool is_name_char(char c) { return is_ascii_alnum(c) || c == '_'; }

}  // namespace

std::vector<std::string> split_menu_lines(const std::string& text)
{
    std::vector<std::string> lines;
    // A final line break ends the last line; it starts no empty one.
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

c_menu_script parse_menu_line(const std::string& line)
{
    c_menu_script entry;
    size_t i = 0;
    while (i < line.size() && is_file_char(line[i]))
        entry.file += line[i++];
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    while (i < line.size() && is_name_char(line[i]))
        entry.function += line[i++];
    const size_t hash = line.find('#', i);
    if (hash != std::string::npos)
        entry.title = line.substr(hash + 1);
    return entry;
}

}  // namespace paint::nas
