#pragma once
// The held modifier keys: one process-wide store that the toolkit's key handling writes and the
// tool state reads and writes (its six modifier flags), so that the toolkit, the tools and the
// engine's fill tools see the same keys.
#include <string>

struct modifier_state {
    bool alt = false;
    bool shift = false;
    bool ctrl = false;
    bool space = false;
    bool muhenkan = false;
    bool henkan = false;
    bool katakana = false;
};
modifier_state& held_modifiers();

// True when each of the seven flags equals whether the text contains its name ("ctrl alt",
// "shiftctrl"...); henkan is named "henkan_" so that "muhenkan" does not name it.
bool modifiers_match_key_text(const modifier_state& state, const std::string& key_text);
