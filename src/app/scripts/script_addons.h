#pragma once
// The script engine's add-ons: the `string` type, `array<T>` and the math functions. The string
// type is registered here, with the same declarations and results as the AngelScript string
// add-on, because the add-on's formatting writes past its buffers for large numbers and widths
// and several of its functions allocate whatever size a script asks for. The array type is the
// array add-on's code registered here with the add-on's declarations, because the add-on fills an
// array made with a size and a value even when it could not have its memory. Every string a
// script makes holds at most kMaxScriptString bytes and an array's elements at most
// kMaxScriptArrayBytes; beyond that, and at a position outside a string, the script stops with
// an exception. The math functions are the add-on's own.
#include <cstddef>

namespace AngelScript {
class asIScriptEngine;
}

namespace paint::nas {

constexpr size_t kMaxScriptString = size_t(64) << 20;
constexpr size_t kMaxScriptArrayBytes = size_t(64) << 20;

// Registers the string type, the default array type and the math functions, in this order;
// throws "error" when the engine refuses one.
void register_script_addons(AngelScript::asIScriptEngine* engine);

}  // namespace paint::nas
