#pragma once
// The drawing style that controls share from their nearest styled ancestor: the looks that are
// drawn the same for every control of a kind.
#include "kv_devu_qt/toolkit/lcontrol.h"

namespace kvdevu {

class LCheckBox;

class LGraphicsStyle {
public:
    explicit LGraphicsStyle(LGraphics* g) : graphics(g) {}
    virtual ~LGraphicsStyle() = default;

    // The box, its tick and its label, scaled with the box's height (20 is the base size).
    void draw_check_box(const LCheckBox& box);

    LGraphics* graphics;  // the graphics it was made for
};

}  // namespace kvdevu
