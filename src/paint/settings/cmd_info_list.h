#pragma once
// The command table: every keyboard-reachable command with its name and up to three key
// bindings. The configuration creates it after its files are read and deletes it first.
// This is the part the settings code needs (records, bindings, the lookup by key); the
// built-in defaults and the key list file belong to the application core.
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
    c_cmd_info_list() = default;
    virtual ~c_cmd_info_list();
    c_cmd_info_list(const c_cmd_info_list&) = delete;
    c_cmd_info_list& operator=(const c_cmd_info_list&) = delete;

    // Finds the entry with this id or appends a new one; replaces its name and bindings.
    c_cmd_info* set_command(std::int32_t id, const std::string& name, const key_binding& k1,
                            const key_binding& k2 = {}, const key_binding& k3 = {});
    // The first entry with any binding equal to the key; null for key code 0.
    c_cmd_info* find_by_key(const key_binding& key) const;

    ptrvector<c_cmd_info> items;
};

}  // namespace paint
