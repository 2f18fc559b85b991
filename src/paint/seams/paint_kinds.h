#pragma once
// Paint kinds of a picture's paint operation, as the drawing tools number them.
#include <cstdint>

namespace paint {

enum : int32_t {
    PAINT_BRUSH = 2,
    PAINT_ERASE = 3,
    PAINT_SELECT_BRUSH = 5,
    PAINT_SELECT_ERASE = 6,
    PAINT_MAGIC_WAND = 7,
    PAINT_BUCKET = 8,
    PAINT_LAYER_PIXELS = 34,
    PAINT_SELECTION = 35,
};

// The kinds that change layer pixels and record their tiles for undo.
constexpr bool is_layer_paint_kind(int32_t kind)
{
    return kind == PAINT_BRUSH || kind == PAINT_ERASE || kind == PAINT_BUCKET || kind == PAINT_LAYER_PIXELS;
}

// The kinds that edit the selection.
constexpr bool is_select_paint_kind(int32_t kind)
{
    return kind == PAINT_SELECT_BRUSH || kind == PAINT_SELECT_ERASE || kind == PAINT_MAGIC_WAND ||
           kind == PAINT_SELECTION;
}

}  // namespace paint
