#pragma once
// The script engine's add-ons: the `string` type, `array<T>` and the math functions. The string
// type is registered here, with the same declarations and results as the AngelScript string
// add-on, because the add-on's formatting writes past its buffers for large numbers and widths
// and several of its functions allocate whatever size a script asks for. The array type is the
// array add-on's code registered here with the add-on's declarations, because the add-on fills an
// array made with a size and a value even when it could not have its memory. Every string a
// script makes holds at most kMaxScriptString bytes and an array's elements at most
// kMaxScriptArrayBytes; beyond that, and at a position outside a string, the script stops with
// an exception. The math functions are the add-on's own. The engine holds each string as a
// script_string, and native functions are registered through engine_call, which hands them
// std::string.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace AngelScript {
class asIScriptEngine;
}

namespace paint::nas {

constexpr size_t kMaxScriptString = size_t(64) << 20;
constexpr size_t kMaxScriptArrayBytes = size_t(64) << 20;

// What the engine holds of a script's `string`: a std::string at the first address in its block
// that std::string's alignment allows. The engine lays a script's local values out at 4-byte
// steps on its stack, and AngelScript 2.35 offers no way to ask for more; std::string needs 8.
// The engine never moves a value by copying its bytes (nor could it move a std::string so), so
// the text stays where it was made.
class script_string {
public:
    script_string() { new (slot()) std::string(); }
    // A native function's result.
    script_string(std::string text) { new (slot()) std::string(std::move(text)); }
    script_string(const script_string& other) : script_string(other.text()) {}
    script_string& operator=(const script_string& other)
    {
        text() = other.text();
        return *this;
    }
    ~script_string() { text().~basic_string(); }

    std::string& text() { return *std::launder(static_cast<std::string*>(slot())); }
    const std::string& text() const { return *std::launder(static_cast<const std::string*>(slot())); }

private:
    static_assert(alignof(std::string) % 4 == 0);
    void* slot() const
    {
        const size_t past = reinterpret_cast<uintptr_t>(storage) % alignof(std::string);
        return const_cast<unsigned char*>(storage) + (past ? alignof(std::string) - past : 0);
    }
    alignas(4) unsigned char storage[sizeof(std::string) + alignof(std::string) - 4];
};

// A native function as the engine calls it: its std::string parameters and result as
// script_string, the rest as they are. asFUNCTION(engine_call<f>::call) registers f.
template <typename T>
struct engine_side {
    using type = T;
};
template <>
struct engine_side<std::string> {
    using type = script_string;
};
template <>
struct engine_side<const std::string&> {
    using type = const script_string&;
};
template <>
struct engine_side<std::string&> {
    using type = script_string&;
};

inline std::string& native_side(script_string& value) { return value.text(); }
inline const std::string& native_side(const script_string& value) { return value.text(); }
template <typename T>
T&& native_side(T&& value)
{
    return std::forward<T>(value);
}

template <auto Function>
struct engine_call;
template <typename Result, typename... Parameters, Result (*Function)(Parameters...)>
struct engine_call<Function> {
    static typename engine_side<Result>::type call(typename engine_side<Parameters>::type... values)
    {
        return Function(native_side(values)...);
    }
};

// Registers the string type, the default array type and the math functions, in this order;
// throws "error" when the engine refuses one.
void register_script_addons(AngelScript::asIScriptEngine* engine);

}  // namespace paint::nas
