#pragma once
// One row of the modifier-key table that turns held modifier combinations into temporary tools.
#include <cstdint>
#include <string>

#include "paint/base/modifier_keys.h"
#include "paint/seams/paint_kinds.h"

namespace paint {

class c_key_data {
public:
    // The six key flags from a key text: each is set when the text contains "alt", "shift",
    // "ctrl", "space", "muhenkan" or "henkan_" ("henkan_" with its underscore, so that
    // "muhenkan" does not also name henkan).
    c_key_data(const std::string& key_text, e_tool_type tool, int32_t sub_mode, e_tool_type temp_tool,
               uint8_t subtract, uint8_t needs_pending_command);

    // The six key flags equal the held keys.
    bool keys_match(const modifier_state& held) const;
    // The six key flags equal another row's.
    bool same_keys(const c_key_data& other) const;

    uint8_t subtract = 0;
    uint8_t alt = 0;
    uint8_t shift = 0;
    uint8_t ctrl = 0;
    uint8_t space = 0;
    uint8_t muhenkan = 0;
    uint8_t henkan = 0;
    // The row applies only while the current picture has a pending command listener.
    uint8_t needs_pending_command = 0;
    // The selected tool the row applies to: a tool number, 0 any tool, 1000 any brush-type
    // tool, 1001 the brush on a stroke-recording layer that is not a vector layer.
    e_tool_type tool = TOOL_NONE;
    // The temporary tool while the keys are held; 0 leaves the keys to the tool itself.
    e_tool_type temp_tool = TOOL_NONE;
    // The sub-mode the row applies to; 0 any.
    int32_t sub_mode = 0;
};

}  // namespace paint
