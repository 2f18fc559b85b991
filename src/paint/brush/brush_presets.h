#pragma once
// The built-in sample brushes: 67 brush texts with their display names (both Shift-JIS), in the
// order the sample-brush list shows them. Choosing one hands its text to apply_brush_text.
#include <array>

namespace paint {

struct c_brush_preset {
    const char* name;
    const char* text;
};

constexpr int brush_preset_count = 67;

extern const std::array<c_brush_preset, brush_preset_count> brush_presets;

}  // namespace paint
