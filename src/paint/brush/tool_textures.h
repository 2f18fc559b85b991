#pragma once
// The textures the fill, lasso and shape tools paint through, chosen by string settings of the
// main settings file: "なし" none, "ﾌﾞﾗｼﾃｸｽﾁｬ" the texture of the brush tool's brush, any other
// text that of the tool's own brush. A texture is the brush's texture plane (plain or inverted
// as the brush says).
namespace paint {

template <class T>
class c_bitmap;

// The settings by id that hold the choices (default "なし").
enum e_texture_option {
    texture_option_wand = 10108,
    texture_option_bucket = 10209,
    texture_option_lasso = 10304,
    texture_option_lasso_fill = 10314,
    texture_option_shape = 10604,
};

// The plane the option chooses for the tool, or null (no choice, no brush manager, no brush or
// a brush without texture).
c_bitmap<unsigned char>* tool_texture(int option, int tool);

c_bitmap<unsigned char>* lasso_tool_texture();
c_bitmap<unsigned char>* lasso_fill_tool_texture();
c_bitmap<unsigned char>* shape_tool_texture();

// Whether the option holds "ﾌﾞﾗｼﾃｸｽﾁｬ".
bool texture_option_is_brush_texture(int option);

}  // namespace paint
