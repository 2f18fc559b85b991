#pragma once
// A horizontal value bar with a caption at the left and the value at the right. The value
// follows the pointer while the left button is held: the press and every fresh move report
// through on_drag and on_value_dragged, the release through on_change and on_value_committed.
// Moves whose message waited 100 ms or more (queued behind a slow repaint) are dropped.
#include <functional>
#include <memory>
#include <string>

#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

class LSlider : public LControl {
public:
    // The number drawn at the right: the value (or value x display_max / maximum when
    // scaled_display) with its tenths cut, not rounded.
    virtual std::string value_text();
    virtual void on_value_changed() {}
    virtual void on_value_committed() { on_value_changed(); }
    virtual void on_value_dragged() { on_value_changed(); }
    // Clamps into the range, stores, reports as a drag step or a commit, repaints.
    virtual void set_value_from_input(double v);

    void on_paint(LGraphics* g) override;
    void on_left_down(LMouseEvent* e) override;
    void on_left_up(LMouseEvent* e) override;
    void on_mouse_move(LMouseEvent* e) override;

    // Stores without clamping or callbacks; repaints when it changed.
    void set_value(double v);
    void set_label(std::string text);
    // The minimum, pulling the value up to it.
    void set_minimum(double m);
    // The maximum, pulling the value down to it.
    void set_maximum(double m);

    double minimum = 0;
    double maximum = 100;
    double display_max = 0;
    bool scaled_display = false;
    std::shared_ptr<LTextFormat> text_format;
    double value = 20;
    bool dragging = false;
    LColor bar_color{0.5f, 0.7f, 0.5f, 0.7f};
    LColor track_color{0.9f, 0.9f, 0.9f, 0.4f};
    std::string label;
    std::function<void(LSlider*)> on_change;
    std::function<void(LSlider*)> on_drag;

private:
    // The value under a pointer at local x.
    double value_at(float x) const;
};

// x with its tenths cut: "12" for 12, "12.3" for 12.34 and 12.39.
std::string format_tenths(double x);

}  // namespace kvdevu
