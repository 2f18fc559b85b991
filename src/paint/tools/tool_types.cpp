/*
 * Answers questions about a tool number from fixed tables and switches, reading the process-wide
 * sub-modes and, for brush-type tools, the current stroke mode. A cursor takes two steps: the tool
 * number becomes a cursor id, and the id then indexes the table of file names. The functions here
 * change none of the modes they read, so an answer holds until a mode changes.
 */
#include "paint/tools/tool_types.h"

#include "paint/layer/layer.h"
#include "paint/seams/app_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"
#include "platform/cp932.h"

namespace paint {

namespace tool_modes {
int32_t lasso = 2;
int32_t shape = 3;
int32_t vec_shape = 6;
int32_t gradation = 1;
int32_t spuit = 1;
uint8_t subtract = 0;
}  // namespace tool_modes

namespace {

// Rows are found by tool number, so their order is free. A tool without a row, such as
// TOOL_TEMP_HAND, gets the fallback name.
struct tool_name {
    int32_t tool;
    const char* english;
    const char* japanese;  // UTF-8 here, code page 932 when answered
};

constexpr tool_name kToolNames[] = {
    {TOOL_HAND, "hand", "手のひら"},
    {TOOL_BRUSH, "brush", "ブラシ"},
    {TOOL_ERASE, "erase", "消しゴム"},
    {TOOL_MOVE, "move", "移動"},
    {TOOL_SELECT_BRUSH, "select brush", "選択ブラシ"},
    {TOOL_SELECT_ERASE, "select erase", "選択消しゴム"},
    {TOOL_MAGIC_WAND, "magic wand", "マジックワンド"},
    {TOOL_BUCKET, "bucket", "バケツ"},
    {TOOL_ZOOM, "zoom", "ズーム"},
    {TOOL_ROTATE, "rotate", "回転"},
    {TOOL_SPUIT, "spuit", "スポイト"},
    {TOOL_PATH, "path", "パス"},
    {TOOL_LASSO, "lasso", "投げ縄"},
    {TOOL_SHAPE, "shape", "図形"},
    {TOOL_GRADATION, "gradation", "グラデーション"},
    {TOOL_LASSO_FILL, "lasso fill", "投げ縄塗りつぶし"},
    {TOOL_RULER_MOVE, "ruler move", "定規 移動"},
};

// The position is the cursor id minus 1, so the order must follow the enum: id 14, CURSOR_LASSO,
// reads element 13, "lasso_devu.cur".
constexpr const char* kCursorFiles[] = {
    "zoom.cur",       "rotate.cur",      "hand.cur",        "brush.cur",         "erase.cur",
    "brush_lm.cur",   "erase_lm.cur",    "selbrush.cur",    "selerase.cur",      "move.cur",
    "spuit.cur",      "bucket.cur",      "mwand.cur",       "lasso_devu.cur",    "lasso_minus.cur",
    "lasso_fill_devu.cur", "lasso_fill_minus.cur", "sel.cur", "sel_minus.cur",
};

// The stroke mode, for a brush-type tool.
int32_t brush_type_sub_mode(int32_t tool) { return is_brush_tool(tool) ? get_stroke_mode() : 0; }

}  // namespace

const char* cursor_file_name(int32_t cursor_id)
{
    // Keeps the index inside the table. An id added after CURSOR_SEL_MINUS needs this bound moved
    // as well as a file name.
    if (cursor_id < CURSOR_ZOOM || cursor_id > CURSOR_SEL_MINUS) return "";
    return kCursorFiles[cursor_id - CURSOR_ZOOM];
}

namespace {

const tool_name* find_tool_name(int32_t tool)
{
    for (const tool_name& name : kToolNames)
        if (name.tool == tool) return &name;
    return nullptr;
}

}  // namespace

std::string tool_display_name_en(int32_t tool)
{
    const tool_name* name = find_tool_name(tool);
    return name ? name->english : "unknown";
}

std::string tool_display_name_ja(int32_t tool)
{
    const tool_name* name = find_tool_name(tool);
    // The fallback text is UTF-8 like the table, so it goes through the same conversion. The
    // English names skip it because ASCII reads the same in code page 932.
    return kvplatform::utf8_to_cp932(name ? name->japanese : "不明");
}

std::string tool_display_name(int32_t tool)
{
    return english_ui ? tool_display_name_en(tool) : tool_display_name_ja(tool);
}

int32_t tool_cursor_id(int32_t tool)
{
    const bool subtract = tool_modes::subtract != 0;
    switch (tool) {
    case TOOL_HAND:
    case TOOL_TEMP_HAND: return CURSOR_HAND;
    case TOOL_BRUSH: return layer_mask_edit_mode ? CURSOR_BRUSH_LM : CURSOR_BRUSH;
    case TOOL_ERASE: return layer_mask_edit_mode ? CURSOR_ERASE_LM : CURSOR_ERASE;
    case TOOL_MOVE:
    case TOOL_RULER_MOVE: return CURSOR_MOVE;
    case TOOL_SELECT_BRUSH: return CURSOR_SELBRUSH;
    case TOOL_SELECT_ERASE: return CURSOR_SELERASE;
    case TOOL_MAGIC_WAND: return CURSOR_MWAND;
    case TOOL_BUCKET: return CURSOR_BUCKET;
    case TOOL_ZOOM:
    case TOOL_ZOOM_IN: return CURSOR_ZOOM;
    case TOOL_ROTATE:
    case TOOL_TEMP_ROTATE: return CURSOR_ROTATE;
    case TOOL_SPUIT: return CURSOR_SPUIT;
    case TOOL_LASSO:
        // Mode 2 alone gets the selection cursors; 1 and any other value fall through to the fill
        // pair.
        if (tool_modes::lasso == 2) return subtract ? CURSOR_LASSO_MINUS : CURSOR_LASSO;
        return subtract ? CURSOR_LASSO_FILL_MINUS : CURSOR_LASSO_FILL;
    case TOOL_SHAPE: return subtract ? CURSOR_SEL_MINUS : CURSOR_SEL;
    case TOOL_LASSO_FILL: return subtract ? CURSOR_LASSO_FILL_MINUS : CURSOR_LASSO_FILL;
    // Tools without a case of their own, the path and gradation tools among them, show the zoom
    // cursor.
    default: return CURSOR_ZOOM;
    }
}

bool tool_edits_curve(int32_t tool)
{
    // For a brush-type tool the stroke mode decides alone; the shape modes below are not looked
    // at.
    if (is_brush_tool(tool)) return brush_type_sub_mode(tool) == 4;
    if (tool == TOOL_SHAPE) return tool_modes::shape == 5 || tool_modes::shape == 6;
    return tool == TOOL_VEC_SHAPE && tool_modes::vec_shape == 6;
}

bool tool_draws_polyline(int32_t tool) { return is_brush_tool(tool) && brush_type_sub_mode(tool) == 3; }

bool layer_is_vector_layer(const Layer* layer) { return layer && layer->vector_flags[0]; }

bool layer_records_strokes(const Layer* layer) { return layer && layer->vector_flags[1]; }

}  // namespace paint
