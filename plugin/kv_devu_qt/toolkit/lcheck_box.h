#pragma once
// A box with a label that is ticked or not; its look is drawn by the graphics style.
#include <functional>
#include <memory>
#include <string>

#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

class LCheckBox : public LControl {
public:
    explicit LCheckBox(std::string text) : label(std::move(text)) {}

    // After a press toggled the box.
    virtual void on_toggled() {}

    // Drawn by the graphics style.
    void on_paint(LGraphics* g) override;
    // Toggles, repaints, then on_toggled and on_change.
    void on_left_down(LMouseEvent* e) override;

    // Without callbacks; repaints when the state changed.
    void set_checked(bool c);
    void set_label(std::string text);

    std::string label;
    std::shared_ptr<LTextFormat> text_format;  // empty: the graphics' default
    std::function<void()> on_change;
    bool checked = false;
};

}  // namespace kvdevu
