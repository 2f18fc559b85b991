// The letter type.
#include "paint/brush_engine/brush_type_letter.h"

#include <algorithm>
#include <limits>

#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_params.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/letter_glyph.h"
#include "paint/seams/letter_settings.h"
#include "paint/settings/config_params.h"

namespace paint {

c_bt_letter::c_bt_letter() : c_brush_type(4), text(product_name_text()) {}

c_bt_letter::~c_bt_letter() = default;

void c_bt_letter::begin_stroke() {
    c_brush_type::begin_stroke();
    text_pos = 0;
    const std::vector<std::string>* texts = letter_settings().texts;
    if (!texts) return;
    if (text_index < 0 || static_cast<size_t>(text_index) >= texts->size()) text_index = 0;
    if (texts->empty()) {
        text.clear();
        for (int k = 0; k < 6; ++k) text += product_name_text();
        return;
    }
    text = (*texts)[text_index++];
}

void c_bt_letter::place_dab(double x, double y, double radius, dab_color colour) {
    if (text_pos < 0 || static_cast<size_t>(text_pos) >= text.size()) return;
    const double side = std::min(4 * radius + 1, max_brush_size());
    if (!(side >= 1)) return;  // no pixel to draw a character into (or a radius that is not a number)
    const letter_settings_data& settings = letter_settings();
    const letter_font font{settings.face, settings.bold, settings.italic};
    glyph_tip = next_glyph_tip(text, text_pos, static_cast<int32_t>(side), font, params::letter_repeat);
    if (!glyph_tip) return;
    // The character is the tip of every draw this dab makes: the border blend's inner pass before
    // the dab itself, and each copy that symmetry and division add. The loan ends with the dab.
    engine->update_tip(glyph_tip.get(), std::numeric_limits<int32_t>::max());
    c_brush_type::place_dab(x, y, radius, colour);
    // Nor may a dab the walk held back leave the glyph to a later dab, of this type or another.
    BrushBitmap_factory* factory = engine->tip_factories.current_factory();
    if (factory->lent_tip == glyph_tip.get()) engine->update_tip(nullptr, 1);
}

}  // namespace paint
