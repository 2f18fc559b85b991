#pragma once
// The letter type (4): each dab of the walk stamps the next character of a text, rendered as
// the tip of that one dab.
#include <cstdint>
#include <memory>
#include <string>

#include "paint/brush_engine/brush_type.h"

namespace paint {

class BrushBitmap;

class c_bt_letter : public c_brush_type {
public:
    // The text starts as the product's name in the interface language.
    c_bt_letter();
    ~c_bt_letter() override;
    // Back to the text's first character; the next entry of the application's letter-text list,
    // when it has one, becomes the text.
    void begin_stroke() override;
    // Nothing once the text is used up (without repeat); otherwise the next character, drawn
    // into a square of 4 radius + 1 (at most the maximum brush size), is the tip of this dab.
    void place_dab(double x, double y, double radius, dab_color colour) override;

    std::string text;        // code page 932
    int32_t text_pos = 0;    // byte index of the next character
    int32_t text_index = 0;  // next entry of the letter-text list

private:
    std::unique_ptr<BrushBitmap> glyph_tip;
};

}  // namespace paint
