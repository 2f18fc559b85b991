#pragma once
// What scripts see of the program: the value types, the command-id enumeration and the global
// functions registered on the script host's engine. Scripts name pictures, layers and canvas
// views by their handle ids; every function checks its handle and answers a neutral value for a
// bad one.
#include <cstdint>
#include <string>

namespace AngelScript {
class asIScriptEngine;
}

namespace paint::nas {

using AngelScript::asIScriptEngine;

// Registers the types, the enumeration and the functions; throws "error" when the engine
// refuses one.
void register_script_api(asIScriptEngine* engine);

// The display name of a four-character blend key (first character in the lowest byte): the
// built-in names in the interface language, else a registered custom blend function's name,
// else "?".
std::string blend_mode_display_name(int32_t key);

}  // namespace paint::nas

// Ends the brush stroke a script opened with begin_draw_line_ and left open; nothing when none
// is open. The host calls it when a run finishes or fails.
void end_open_script_stroke();
