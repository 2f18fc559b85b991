#pragma once
// The tool numbers: every drawing, selection and navigation tool is one integer, and the paint
// kinds of a picture's paint operation are tool numbers too. They are defined here, below the
// engine, so that the engine, the tool state and the canvas views share one definition; the
// names, cursors and mode-dependent predicates of the tools are the tool state's
// (paint/tools/tool_types.h).
#include <cstdint>

namespace paint {

using e_tool_type = int32_t;

enum : e_tool_type {
    TOOL_NONE = 0,              // a press does nothing; in modifier-key rows: any tool
    TOOL_HAND = 1,
    TOOL_BRUSH = 2,
    TOOL_ERASE = 3,
    TOOL_MOVE = 4,
    TOOL_SELECT_BRUSH = 5,
    TOOL_SELECT_ERASE = 6,
    TOOL_MAGIC_WAND = 7,
    TOOL_BUCKET = 8,
    TOOL_ZOOM = 9,
    TOOL_ROTATE = 10,
    TOOL_SPUIT = 11,
    TOOL_PATH = 12,
    TOOL_LASSO = 13,
    TOOL_SHAPE = 15,
    TOOL_VEC_SHAPE = 16,
    TOOL_GRADATION = 17,
    TOOL_ROTATE_VERTICAL = 18,
    TOOL_CENTRE_VIEW = 19,
    TOOL_TILT_ROTATE = 20,
    TOOL_TILT_ZOOM = 21,
    TOOL_TILT_ROTATE_ZOOM = 22,
    TOOL_MULTITOUCH = 26,
    TOOL_KOMA_GUIDE = 29,
    TOOL_LASSO_FILL = 33,
    PAINT_LAYER_PIXELS = 34,    // paint kind: painting the layer outside a pen stroke
    PAINT_SELECTION = 35,       // paint kind: an edit of the selection
    TOOL_PICK_LAYER = 36,
    TOOL_PICK_POINT = 37,
    TOOL_ZOOM_IN = 38,
    TOOL_ZOOM_OUT = 39,
    TOOL_ERASE_KIND = 40,       // temporary tool: erase with the selected tool's kind
    TOOL_BRUSH_SIZE = 50,       // temporary tool: drag to change the brush size
    TOOL_TEMP_HAND = 101,
    TOOL_TEMP_ROTATE = 102,
    TOOL_RULER_MOVE = 111,
    TOOL_ANY_BRUSH = 1000,      // modifier-key rows: any brush-type tool
    TOOL_RECORDING_BRUSH = 1001,  // modifier-key rows: the brush on a stroke-recording raster layer
    TOOL_STROKE_ERASER = 1002,
    TOOL_PICK_LAYER_NESTED = 1100,
};

// The paint kinds under the names the engine's operations give them.
enum : e_tool_type {
    PAINT_BRUSH = TOOL_BRUSH,
    PAINT_ERASE = TOOL_ERASE,
    PAINT_SELECT_BRUSH = TOOL_SELECT_BRUSH,
    PAINT_SELECT_ERASE = TOOL_SELECT_ERASE,
    PAINT_MAGIC_WAND = TOOL_MAGIC_WAND,
    PAINT_BUCKET = TOOL_BUCKET,
};

// Tools painted by the brush engine from pen input.
constexpr bool is_brush_tool(int32_t tool)
{
    return tool == TOOL_BRUSH || tool == TOOL_ERASE || tool == TOOL_SELECT_BRUSH || tool == TOOL_SELECT_ERASE ||
           tool == TOOL_ERASE_KIND;
}

// Tools that change layer pixels (refused on a layer that cannot be edited).
constexpr bool is_layer_edit_tool(int32_t tool)
{
    return tool == TOOL_BRUSH || tool == TOOL_ERASE || tool == TOOL_MOVE || tool == TOOL_BUCKET ||
           tool == PAINT_LAYER_PIXELS;
}

// The kinds that change layer pixels and record their tiles for undo.
constexpr bool is_layer_paint_kind(int32_t kind)
{
    return kind == TOOL_BRUSH || kind == TOOL_ERASE || kind == TOOL_BUCKET || kind == PAINT_LAYER_PIXELS;
}

// The kinds that edit the selection.
constexpr bool is_select_paint_kind(int32_t kind)
{
    return kind == TOOL_SELECT_BRUSH || kind == TOOL_SELECT_ERASE || kind == TOOL_MAGIC_WAND ||
           kind == PAINT_SELECTION;
}

}  // namespace paint
