#include "paint/seams/stroke_options.h"

namespace paint {

namespace {
Rgb selected{};
Rgb back{};
}  // namespace

uint8_t stamp_first_dab = 0;

Rgb selected_color() { return selected; }
void set_selected_color(Rgb rgb) { selected = rgb; }
Rgb back_color() { return back; }
void set_back_color(Rgb rgb) { back = rgb; }

}  // namespace paint

namespace {
const int32_t* published_stroke_mode = nullptr;
}  // namespace

int32_t get_stroke_mode() { return published_stroke_mode ? *published_stroke_mode : paint::kFreehandStrokeMode; }

void publish_stroke_mode(const int32_t* mode) { published_stroke_mode = mode; }
