/*
 * Checks that a key text matches a modifier state when it names exactly the modifiers held, in any
 * order and with or without spaces.
 */
#include "paint/base/modifier_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(ModifierKeys, KeyTextsNameModifiersAsSubstrings) {
    modifier_state shift;
    shift.shift = true;
    modifier_state ctrl_alt;
    ctrl_alt.ctrl = ctrl_alt.alt = true;
    modifier_state muhenkan;
    muhenkan.muhenkan = true;
    modifier_state henkan;
    henkan.henkan = true;
    const struct {
        // The reference may bind to the modifier_state{} temporaries below, since aggregate
        // initialisation extends their life to that of the array.
        const modifier_state& state;
        const char* text;
        bool match;
    } cases[] = {
        {shift, "shift", true},         {shift, "shift ctrl", false},  {shift, "shiftctrl", false},
        {shift, "", false},             {ctrl_alt, "ctrl alt", true},  {ctrl_alt, "altctrl", true},
        {ctrl_alt, "ctrl", false},      {muhenkan, "muhenkan", true},  {muhenkan, "henkan_", false},
        {henkan, "henkan_", true},      {henkan, "muhenkan", false},   {henkan, "henkan", false},
        {modifier_state{}, "", true},   {modifier_state{}, "Shift", true},
    };
    for (const auto& c : cases) EXPECT_EQ(modifiers_match_key_text(c.state, c.text), c.match) << c.text;
}

}  // namespace
