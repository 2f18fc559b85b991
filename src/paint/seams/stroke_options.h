#pragma once
// What the brush engine reads of the colour manager and the drawing tools: the selected and the
// back colour, the "brush stamp" option and the stroke mode of the tool that paints. The colours
// are the colour manager's when one is installed (color_services.h), plain values otherwise; a
// replayed stroke paints with its recorded colour through an override that leaves the manager
// alone. The option is the application's flag (not stored), which its option command switches;
// the stroke mode is the tool state's.
#include <cstdint>

#include "paint/seams/color_services.h"

namespace paint {

// The colour the user paints with, and the back colour (both black until set). The setters
// store into the colour manager (the select colour, and the back slot by the grey rule).
Rgb selected_color();
void set_selected_color(Rgb rgb);
Rgb back_color();
void set_back_color(Rgb rgb);

// While it lives, selected_color answers the given colour (a recorded stroke's).
class selected_color_override {
public:
    explicit selected_color_override(Rgb rgb);
    ~selected_color_override();
    selected_color_override(const selected_color_override&) = delete;
    selected_color_override& operator=(const selected_color_override&) = delete;

private:
    const Rgb* previous_;
    Rgb rgb_;
};

// "ブラシをスタンプ風に利用する": the first dab of a stroke lies at the start of its first chord.
extern uint8_t stamp_first_dab;

// The stroke mode of freehand strokes, which drop their last pending pixel.
constexpr int32_t kFreehandStrokeMode = 1;

}  // namespace paint

// The tool state's stroke mode; freehand (1) while there is no tool state.
int32_t get_stroke_mode();
// The application's tool state publishes where it keeps its stroke mode (null: none).
void publish_stroke_mode(const int32_t* mode);
