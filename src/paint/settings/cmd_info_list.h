#pragma once
// The command table: every keyboard-reachable command with its Japanese name (code page 932)
// and up to three key bindings. The configuration creates it after its files are read, from the
// built-in entries overlaid by the key list file "\config\key.txt", and deletes it first, which
// writes the file back.
#include "paint/base/ptrvector.h"

#include <cstdint>
#include <string>

namespace paint {

// One key combination; all members zero means no binding. The layout is the packed
// eight-byte key: alt, shift, ctrl, one unused byte, then the virtual-key code.
struct key_binding {
    std::uint8_t alt = 0;
    std::uint8_t shift = 0;
    std::uint8_t ctrl = 0;
    std::int32_t vk = 0;

    bool operator==(const key_binding& o) const {
        return alt == o.alt && shift == o.shift && ctrl == o.ctrl && vk == o.vk;
    }
};

class c_cmd_info {
public:
    virtual ~c_cmd_info() = default;

    std::int32_t id = 0;
    std::string name;
    key_binding key[3];
    bool hold = false;
};

class c_cmd_info_list {
public:
    // An empty table that reads and writes no file.
    c_cmd_info_list() = default;
    // The built-in entries, then the key list file at the path (program form) when it exists.
    explicit c_cmd_info_list(const std::string& key_file);
    // Writes the key list file back (a table made with a path) and deletes the entries. A file
    // that cannot be written is traced: the shutdown goes on.
    virtual ~c_cmd_info_list();
    c_cmd_info_list(const c_cmd_info_list&) = delete;
    c_cmd_info_list& operator=(const c_cmd_info_list&) = delete;

    // Finds the entry with this id or appends a new one; replaces its name and bindings.
    c_cmd_info* set_command(std::int32_t id, const std::string& name, const key_binding& k1,
                            const key_binding& k2 = {}, const key_binding& k3 = {});
    // The first entry with any binding equal to the key; null for key code 0.
    c_cmd_info* find_by_key(const key_binding& key) const;

    // Overlays the entries of the key list file; lines without a usable id are skipped.
    void load();
    // Writes every named entry to the key list file; false when it was not written whole.
    bool save() const;
    // Writes the page of every key combination and its command to the path, then opens it with
    // the desktop's program. Throws "open error" when the page cannot be written.
    void export_html(const std::string& path) const;

    std::string key_file;

    ptrvector<c_cmd_info> items;
};

}  // namespace paint
