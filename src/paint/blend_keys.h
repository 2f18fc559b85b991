#pragma once
// The layer blend keys: four-character PSD keys with the English and Japanese names that the
// layer panels, scripts and plug-ins show. A key is kept as a 32-bit number whose lowest byte is
// its first character, so "norm" reads the same in a file, in memory and in a comparison.
#include <cstdint>

namespace paint {

class Layer;

// The first four bytes of a text as a key (the text must hold at least four bytes).
constexpr uint32_t blend_key_code(const char* text)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0]))
        | static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8
        | static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

// Writes the four characters of a key and a terminating zero into out.
void blend_key_to_text(uint32_t key, char out[5]);

constexpr uint32_t blend_key_pass = blend_key_code("pass");
constexpr uint32_t blend_key_normal = blend_key_code("norm");
constexpr uint32_t blend_key_soft_light = blend_key_code("sLit");
// The key of a layer blended by a plug-in's registered blend function.
constexpr uint32_t blend_key_custom = blend_key_code("qass");

struct BlendKeyName {
    uint32_t key;
    const char* english;
    const char* japanese;   // code page 932
};

// The keys the layer panel lists, "norm" to "colr", in the panel's order.
constexpr int layer_panel_blend_key_count = 18;
extern const BlendKeyName layer_panel_blend_keys[layer_panel_blend_key_count];

// The names of a key of the system ("pass", the panel's keys and "sLit"); null otherwise.
const BlendKeyName* find_blend_key_name(uint32_t key);

// Sets a layer's blend key from a zero-terminated text of at least four characters: a text that
// names a registered custom blend function binds that function under "qass"; otherwise the
// first four characters become the key. Returns nonzero when a custom function was bound.
// Changes nothing else: no pass-through flag, no tree rebuild, no undo, no notification.
int set_blend_mode_from_key(Layer* layer, const char* text);

}  // namespace paint
