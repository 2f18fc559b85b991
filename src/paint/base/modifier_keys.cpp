#include "paint/base/modifier_keys.h"

#include <sstream>

modifier_state& held_modifiers() {
    static modifier_state state;
    return state;
}

bool modifiers_match_key_text(const modifier_state& state, const std::string& key_text) {
    modifier_state named;
    std::istringstream words(key_text);
    std::string word;
    while (words >> word) {
        if (word == "alt") named.alt = true;
        else if (word == "shift") named.shift = true;
        else if (word == "ctrl") named.ctrl = true;
        else if (word == "space") named.space = true;
        else if (word == "muhenkan") named.muhenkan = true;
        else if (word == "henkan") named.henkan = true;
        else if (word == "katakana") named.katakana = true;
    }
    return state.alt == named.alt && state.shift == named.shift && state.ctrl == named.ctrl &&
           state.space == named.space && state.muhenkan == named.muhenkan && state.henkan == named.henkan &&
           state.katakana == named.katakana;
}
