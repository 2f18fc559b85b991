/*
 * Holds the shared modifier record and compares such a record with the key names in a text.
 */
#include "paint/base/modifier_keys.h"

modifier_state& held_modifiers() {
    static modifier_state state;
    return state;
}

bool modifiers_match_key_text(const modifier_state& state, const std::string& key_text) {
    const auto names = [&key_text](const char* word) { return key_text.find(word) != std::string::npos; };
    // Equality works both ways: for "ctrl alt", a held shift fails just as a missing alt does.
    return state.alt == names("alt") && state.shift == names("shift") && state.ctrl == names("ctrl") &&
           state.space == names("space") && state.muhenkan == names("muhenkan") &&
           state.henkan == names("henkan_") && state.katakana == names("katakana");
}
