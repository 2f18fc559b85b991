/*
 * Holds a ticked state that a press flips, and leaves the drawing to the graphics style; without a
 * style nothing is drawn.
 */
#include "kv_devu_qt/toolkit/lcheck_box.h"

#include "kv_devu_qt/toolkit/lgraphics_style.h"

namespace kvdevu {

void LCheckBox::on_paint(LGraphics* g) {
    if (std::shared_ptr<LGraphicsStyle> s = get_style(g)) s->draw_check_box(*this);
}

void LCheckBox::on_left_down(LMouseEvent*) {
    // Flipped before the callbacks run, so they read the new state.
    checked = !checked;
    invalidate();
    on_toggled();
    if (on_change) on_change();
}

void LCheckBox::set_checked(bool c) {
    if (checked == c) return;
    checked = c;
    invalidate();
}

void LCheckBox::set_label(std::string text) {
    label = std::move(text);
    invalidate();
}

}  // namespace kvdevu
