#pragma once
// The colour manager's active colour as the vector-stroke load swaps it: each replayed stroke's
// colour becomes the active colour, and the colour held before comes back at the end. Until the
// application installs its colour manager's accessors, the stroke options' selected colour.
#include <functional>

#include "paint/base/hsv.h"

namespace paint {

struct active_color_access {
    std::function<Rgb()> get;
    std::function<void(Rgb)> set;
};

Rgb get_active_color();
void set_active_color(Rgb rgb);
// Installs the accessors (empty ones restore the default) and returns those replaced.
active_color_access set_active_color_access(active_color_access access);

}  // namespace paint
