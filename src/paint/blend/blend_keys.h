#pragma once
// The names of the layer blend keys (the four-character PSD keys of blend_kernels.h) that the
// layer panels, scripts and plug-ins show, and setting a layer's key from a key text.
#include <cstdint>

#include "paint/blend/blend_kernels.h"

namespace paint {


// The first four bytes of a text as a key (the text must hold at least four bytes).
uint32_t blend_key_from_text(const char* text);

// Writes the four characters of a key and a terminating zero into out.
void blend_key_to_text(uint32_t key, char out[5]);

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

}  // namespace paint
