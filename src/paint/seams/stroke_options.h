#pragma once
// What the brush engine reads of the colour manager and the drawing tools: the selected and the
// back colour, the "brush stamp" option and the stroke mode of the tool that paints. The colours
// and the option are plain values for now: their owners take them over when they exist. The
// stroke mode is the tool state's.
#include <cstdint>

#include "paint/seams/color_services.h"

namespace paint {

// The colour the user paints with, and the back colour (both black until set).
Rgb selected_color();
void set_selected_color(Rgb rgb);
Rgb back_color();
void set_back_color(Rgb rgb);

// "ブラシをスタンプ風に利用する": the first dab of a stroke lies at the start of its first chord.
extern uint8_t stamp_first_dab;

// The stroke mode of freehand strokes, which drop their last pending pixel.
constexpr int32_t kFreehandStrokeMode = 1;

}  // namespace paint

// The tool state's stroke mode; freehand (1) while there is no tool state.
int32_t get_stroke_mode();
// The application's tool state publishes where it keeps its stroke mode (null: none).
void publish_stroke_mode(const int32_t* mode);
