#pragma once
// The command table's built-in entries.

namespace paint {

struct default_command {
    int id;
    const char* name;     // UTF-8
    const char* binding;  // the binding text of the key list file; empty for none
    bool hold;
};

constexpr int kDefaultCommandCount = 181;
extern const default_command kDefaultCommands[kDefaultCommandCount];

}  // namespace paint
