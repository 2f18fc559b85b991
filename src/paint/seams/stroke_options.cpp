#include "paint/seams/stroke_options.h"

namespace paint {

namespace {
Rgb selected{};
Rgb back{};
}  // namespace

uint8_t stamp_first_dab = 0;
int32_t stroke_mode = kFreehandStrokeMode;

Rgb selected_color() { return selected; }
void set_selected_color(Rgb rgb) { selected = rgb; }
Rgb back_color() { return back; }
void set_back_color(Rgb rgb) { back = rgb; }

}  // namespace paint
