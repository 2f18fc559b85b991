/*
 * Paints a check box through the stored LGraphics, taking its lengths from the control's height so
 * that frame, tick and label scale together.
 */
#include "kv_devu_qt/toolkit/lgraphics_style.h"

#include "kv_devu_qt/toolkit/lcheck_box.h"
#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

void LGraphicsStyle::draw_check_box(const LCheckBox& box) {
    // Height 40 makes u 2: frame at 8 with side 24, tick at 14 with side 12.
    const float a = box.height, u = a / 20;
    const LRect frame{4 * u, 4 * u, a - 8 * u, a - 8 * u};
    graphics->fill_rect(frame, {1, 1, 1, 0.7f});
    graphics->draw_rect(frame, {0, 0, 0, 0.9f});
    if (box.checked) graphics->fill_rect({7 * u, 7 * u, a - 14 * u, a - 14 * u}, {0, 0, 0, 0.9f});
    graphics->draw_text(box.label, {2 * u + a, 0, box.width - a, a}, {0, 0, 0, 1}, 0, box.text_format.get());
}

}  // namespace kvdevu
