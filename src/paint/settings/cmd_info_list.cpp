/*
 * Builds the table that maps key combinations to commands, in two layers through set_command: the
 * built-in entries first, then the lines of the key list file, which replace the name and bindings
 * of an entry with the same id or append a new one. save writes the line form that parse_key_line
 * reads, so the two must change together. The list owns its entries through raw pointers, and the
 * destructor saves before it deletes them.
 */
#include "paint/settings/cmd_info_list.h"

#include "paint/base/string_list.h"
#include "paint/settings/cmd_defaults.h"
#include "paint/settings/key_names.h"
#include "platform/cp932.h"
#include "platform/win32_shell.h"
#include "platform/win32_trace.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace paint {

namespace {

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_empty(const key_binding& k) { return k.vk == 0 && !k.alt && !k.shift && !k.ctrl; }

std::string trim(const std::string& text)
{
    const char* const space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The tokens of one braced field split at "+": modifiers set their flags, the last other
// token is the key code.
key_binding parse_binding(const std::string& field)
{
    key_binding key;
    std::size_t start = 0;
    while (start <= field.size()) {
        std::size_t end = field.find('+', start);
        if (end == std::string::npos)
            end = field.size();
        const int code = key_code_from_name(trim(field.substr(start, end - start)));
        if (code == 18)
            key.alt = 1;
        else if (code == 16)
            key.shift = 1;
        else if (code == 17)
            key.ctrl = 1;
        else
            key.vk = code;
        // After the last token, end is the field's size, so start passes it and the loop ends; an
        // empty field still gets one pass.
        start = end + 1;
    }
    return key;
}

struct key_line {
    int id = 0;
    std::string name;
    key_binding key[3];
};

// False for a line without a number or with one that gives no id.
bool parse_key_line(const std::string& line, key_line& out)
{
    std::size_t pos = 0;
    while (pos < line.size() && !(line[pos] >= '0' && line[pos] <= '9'))
        ++pos;
    if (pos == line.size())
        return false;
    long long number = 0;
    for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos) {
        number = number * 10 + (line[pos] - '0');
        // Tested after each digit, so the long long can't overflow however long the number is, and
        // adding 0x8000 below still fits an int.
        if (number > INT_MAX - 0x8000)
            return false;
    }
    // The file counts commands from 0x8000: 5 in the file is id 32773, and save subtracts the same
    // offset.
    out.id = int(number) + 0x8000;

    const std::size_t name_start = pos;
    // In code page 932 the second byte of a two-byte character can equal '{' (0x7B), so such pairs
    // are stepped over whole; a bytewise search could cut a name in half.
    while (pos < line.size() && line[pos] != '{')
        pos += is_lead_byte(static_cast<unsigned char>(line[pos])) && pos + 1 < line.size() ? 2 : 1;
    pos = std::min(pos, line.size());
    out.name = trim(line.substr(name_start, pos - name_start));

    // Bindings fill the slots from the left, and the first thing that is not an opening brace ends
    // the line; slots not reached stay without a binding.
    for (key_binding& key : out.key) {
        while (pos < line.size() && is_blank(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != '{')
            break;
        std::size_t end = line.find('}', pos + 1);
        if (end == std::string::npos)
            end = line.size();
        key = parse_binding(line.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return true;
}

// The modifier combinations of a full row of the key page, in its column order.
const key_binding kRowModifiers[] = {
    {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0},
    {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 1, 0},
};

std::vector<int> full_row_keys()
{
    std::vector<int> keys;
    for (int k = 'A'; k <= 'Z'; ++k)
        keys.push_back(k);
    for (int k = 112; k <= 123; ++k)
        keys.push_back(k);
    for (int k = '0'; k <= '9'; ++k)
        keys.push_back(k);
    for (int k : {38, 40, 37, 39, 33, 34, 36, 35, 8, 46})
        keys.push_back(k);
    for (int k = 97; k <= 105; ++k)
        keys.push_back(k);
    keys.push_back(96);
    return keys;
}

const int kSingleCellKeys[] = {107, 109, 106, 110, 111, 192, 187, 186, 188,
                               190, 219, 221, 191, 222, 189, 226, 220};

}  // namespace

c_cmd_info_list::c_cmd_info_list(const std::string& path)
{
    for (const default_command& d : kDefaultCommands) {
        const key_binding none;
        c_cmd_info* info = set_command(d.id, kvplatform::utf8_to_cp932(d.name),
                                       *d.binding ? parse_binding(kvplatform::utf8_to_cp932(d.binding)) : none);
        // set_command leaves hold alone, so the flag set here outlasts an overlay from the key
        // list file, which has no field for it.
        info->hold = d.hold;
    }
    // load reads key_file, so the path has to be stored first.
    key_file = path;
    load();
}

c_cmd_info_list::~c_cmd_info_list() {
    // An exception leaving a destructor would end the program, so a throwing save is traced like a
    // failed one; a table without a path skips saving.
    try {
        if (!key_file.empty() && !save())
            OutputDebugStringA(("key list not written: " + key_file).c_str());
    } catch (...) {
        OutputDebugStringA(("key list not written: " + key_file).c_str());
    }
    for (int i = 0; i < items.size(); ++i) delete items[i];
    items.resize(0);
}

c_cmd_info* c_cmd_info_list::set_command(std::int32_t id, const std::string& name,
                                         const key_binding& k1, const key_binding& k2,
                                         const key_binding& k3) {
    c_cmd_info* info = nullptr;
    for (int i = 0; i < items.size() && !info; ++i)
        if (items[i]->id == id) info = items[i];
    if (!info) {
        // The unique_ptr keeps the new entry until push_back has succeeded, so a throw there
        // doesn't leak it; from then on the list owns it.
        auto fresh = std::make_unique<c_cmd_info>();
        fresh->id = id;
        items.push_back(fresh.get());
        info = fresh.release();
    }
    info->name = name;
    info->key[0] = k1;
    info->key[1] = k2;
    info->key[2] = k3;
    return info;
}

c_cmd_info* c_cmd_info_list::find_by_key(const key_binding& key) const {
    // Unused slots have key code 0 and would otherwise match an empty key.
    if (key.vk == 0) return nullptr;
    for (int i = 0; i < items.size(); ++i) {
        c_cmd_info* info = items[i];
        for (const key_binding& k : info->key)
            if (k == key) return info;
    }
    return nullptr;
}

void c_cmd_info_list::load() {
    c_string_list lines;
    lines.load_from_file(key_file);
    for (int i = 0; i < lines.items.size(); ++i) {
        key_line line;
        // A file line replaces all three bindings, so one without braces removes the built-in keys
        // of that command.
        if (parse_key_line(lines.items[i]->text, line))
            set_command(line.id, line.name, line.key[0], line.key[1], line.key[2]);
    }
}

bool c_cmd_info_list::save() const {
    c_string_list lines;
    for (int i = 0; i < items.size(); ++i) {
        const c_cmd_info& info = *items[i];
        if (info.name.empty()) continue;
        std::string line = std::to_string(info.id - 0x8000) + " " + info.name;
        // Empty slots are dropped, so bindings close up at the next load: slots 0 and 2 filled
        // here come back as 0 and 1.
        for (const key_binding& k : info.key)
            if (!is_empty(k)) line += " {" + key_binding_text(k) + "} ";
        lines.add(line);
    }
    return lines.save_to_file(key_file);
}

void c_cmd_info_list::export_html(const std::string& path) const {
    const auto cells = [this](const key_binding& key) {
        const c_cmd_info* info = find_by_key(key);
        return "<td>" + key_binding_text(key) + "</td><td>" + (info ? info->name : std::string()) +
               "</td>";
    };
    c_string_list lines;
    lines.add("<meta http-equiv=\"content-type\" content=\"text/html;charset=shift_jis\">");
    lines.add("<table border=\"1\" bordercolor=\"#333333\" cellspacing=\"0\" cellpadding=\"5\">");
    for (int vk : full_row_keys()) {
        std::string row = "<tr>";
        // Taken by value because the key code is filled into the copy before the lookup.
        for (key_binding key : kRowModifiers) {
            key.vk = vk;
            row += cells(key);
        }
        lines.add(row + "</tr>");
    }
    for (int vk : kSingleCellKeys) {
        key_binding key;
        key.vk = vk;
        lines.add(cells(key));
    }
    lines.add("</table>");
    if (!lines.save_to_file(path)) throw "open error";
    ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace paint
