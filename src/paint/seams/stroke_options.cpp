/*
 * Answers colour and stroke-mode queries from whichever owner is present, with plain fallbacks. An
 * override comes first for reads of the selected colour, but setters ignore it and still change
 * the stored colour beneath.
 */
#include "paint/seams/stroke_options.h"

namespace paint {

namespace {
Rgb selected{};
Rgb back{};
const Rgb* overriding = nullptr;
}  // namespace

uint8_t stamp_first_dab = 0;

Rgb selected_color() {
    if (overriding) return *overriding;
    const color_source* source = installed_color_source();
    return source ? source->select_rgb() : selected;
}

void set_selected_color(Rgb rgb) {
    if (const color_source* source = installed_color_source()) source->set_select_rgb(rgb);
    else selected = rgb;
}

Rgb back_color() {
    const color_source* source = installed_color_source();
    return source ? source->back_rgb() : back;
}

void set_back_color(Rgb rgb) {
    if (const color_source* source = installed_color_source()) source->set_back_rgb(rgb);
    else back = rgb;
}

// The old pointer is saved before this object's own colour replaces it, so overrides nest. They
// must end in reverse order, or the pointer is left on a destroyed object.
selected_color_override::selected_color_override(Rgb rgb) : previous_(overriding), rgb_(rgb) { overriding = &rgb_; }

selected_color_override::~selected_color_override() { overriding = previous_; }

}  // namespace paint

namespace {
const int32_t* published_stroke_mode = nullptr;
}  // namespace

int32_t get_stroke_mode() { return published_stroke_mode ? *published_stroke_mode : paint::kFreehandStrokeMode; }

// Only the address is kept, so the integer must outlive its publication.
void publish_stroke_mode(const int32_t* mode) { published_stroke_mode = mode; }
