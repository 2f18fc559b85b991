/*
 * Turns a tool's texture setting into a texture plane: the text picks a brush, and that brush
 * supplies the plane. The setting is read again on each call, so nothing is cached here.
 */
#include "paint/brush/tool_textures.h"

#include <string>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/settings/config_file.h"

namespace paint {

namespace {

// Shift-JIS bytes, compared byte for byte with the setting's text.
const char* const no_texture_text = "\x82\xc8\x82\xb5";                               // なし
const char* const brush_texture_text = "\xcc\xde\xd7\xbc\xc3\xb8\xbd\xc1\xac";  // ﾌﾞﾗｼﾃｸｽﾁｬ

std::string texture_choice(int option) { return config_get_string_by_id(option, no_texture_text); }

}  // namespace

c_bitmap<unsigned char>* tool_texture(int option, int tool) {
    const std::string choice = texture_choice(option);
    const c_brush_mgr* mgr = get_brush_mgr();
    if (choice == no_texture_text || !mgr) return nullptr;
    // Any unrecognised text, even an empty one, lands on the tool's own brush.
    const c_brush* brush = mgr->tool_brush(choice == brush_texture_text ? tool_brush : tool);
    return brush ? brush->texture_coverage() : nullptr;
}

c_bitmap<unsigned char>* lasso_tool_texture() { return tool_texture(texture_option_lasso, tool_lasso); }
c_bitmap<unsigned char>* lasso_fill_tool_texture() { return tool_texture(texture_option_lasso_fill, tool_lasso_fill); }
c_bitmap<unsigned char>* shape_tool_texture() { return tool_texture(texture_option_shape, tool_shape); }

// Tests the text alone, so it can be true while tool_texture gives null.
bool texture_option_is_brush_texture(int option) { return texture_choice(option) == brush_texture_text; }

}  // namespace paint
