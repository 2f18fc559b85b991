/*
 * Turns a row's key text into six 0/1 flags once, at construction, so later matching compares
 * flags without searching text.
 */
#include "paint/tools/key_data.h"

namespace paint {

namespace {

// Case-sensitive substring search, so order and separators are free: "ctrl+alt" and "alt+ctrl" set
// the same two flags.
uint8_t names(const std::string& text, const char* key) { return text.find(key) != std::string::npos ? 1 : 0; }

}  // namespace

c_key_data::c_key_data(const std::string& key_text, e_tool_type tool_number, int32_t row_sub_mode,
                       e_tool_type temporary, uint8_t subtract_flag, uint8_t needs_pending)
    : subtract(subtract_flag),
      alt(names(key_text, "alt")),
      shift(names(key_text, "shift")),
      ctrl(names(key_text, "ctrl")),
      space(names(key_text, "space")),
      muhenkan(names(key_text, "muhenkan")),
      henkan(names(key_text, "henkan_")),
      needs_pending_command(needs_pending),
      tool(tool_number),
      temp_tool(temporary),
      sub_mode(row_sub_mode)
{
}

bool c_key_data::keys_match(const modifier_state& held) const
{
    // Unset flags must match too: a row with only shift set fails while shift and ctrl are held.
    return alt == held.alt && shift == held.shift && ctrl == held.ctrl && space == held.space &&
           muhenkan == held.muhenkan && henkan == held.henkan;
}

bool c_key_data::same_keys(const c_key_data& other) const
{
    // Tool and sub-mode are not compared, so rows for different tools can be equal here.
    return alt == other.alt && shift == other.shift && ctrl == other.ctrl && space == other.space &&
           muhenkan == other.muhenkan && henkan == other.henkan;
}

}  // namespace paint
