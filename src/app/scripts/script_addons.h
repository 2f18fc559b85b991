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
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace AngelScript {
class asIScriptEngine;
}

namespace paint::nas {

constexpr size_t kMaxScriptString = size_t(64) << 20;
constexpr size_t kMaxScriptArrayBytes = size_t(64) << 20;

// What the engine holds of a script's `string`: a shared text at the first address in its block
// that the holder's alignment allows. The engine lays a script's local values out at 4-byte steps
// on its stack, and AngelScript 2.35 offers no way to ask for more; the holder needs 8. The
// engine never moves a value by copying its bytes, so the holder stays where it was made.
//
// Copies share their text until one of them is changed: the engine keeps a native function's
// result in a value of its own and copies it into the variable that takes it, and a copy of 64
// MiB costs as much as making the text. Every change goes through the non-const text(), which
// gives the value a text of its own first; the empty text is shared by none.
class script_string {
public:
    script_string() { new (slot()) shared(); }
    // A native function's result.
    script_string(std::string text)
    {
        new (slot()) shared(text.empty() ? nullptr : std::make_shared<std::string>(std::move(text)));
    }
    script_string(const script_string& other) { new (slot()) shared(other.held()); }
    script_string& operator=(const script_string& other)
    {
        held() = other.held();
        return *this;
    }
    ~script_string() { held().~shared(); }

    std::string& text()
    {
        shared& own = held();
        if (!own)
            own = std::make_shared<std::string>();
        else if (own.use_count() > 1)
            own = std::make_shared<std::string>(*own);
        return *own;
    }
    const std::string& text() const
    {
        static const std::string empty;
        return held() ? *held() : empty;
    }

private:
    using shared = std::shared_ptr<std::string>;
    static_assert(alignof(shared) % 4 == 0);
    void* slot() const
    {
        const size_t past = reinterpret_cast<uintptr_t>(storage) % alignof(shared);
        return const_cast<unsigned char*>(storage) + (past ? alignof(shared) - past : 0);
    }
    shared& held() { return *std::launder(static_cast<shared*>(slot())); }
    const shared& held() const { return *std::launder(static_cast<const shared*>(slot())); }
    alignas(4) unsigned char storage[sizeof(shared) + alignof(shared) - 4];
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
