#pragma once
// A push button with an optional icon at the left and a centred label. It shows a hover tint,
// a pressed look that follows the pointer while the left button is held, calls back on press,
// release and click, and repeats on a timer while held (pausing while the pointer is off it).
#include <functional>
#include <memory>
#include <string>

#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/ltimer.h"

namespace kvdevu {

class LButton : public LControl {
public:
    explicit LButton(std::string text = "") : label(std::move(text)) {}

    // Every left release, before on_click.
    virtual void on_released() {}

    void on_paint(LGraphics* g) override;
    // Starts the repeat (and steps once when repeat_on_press), calls on_press, looks pressed.
    // With repeat_on_press and no on_repeat it throws std::bad_function_call.
    void on_left_down(LMouseEvent* e) override;
    // Stops the repeat; on_released, on_click only while pressed, on_release; looks normal.
    void on_left_up(LMouseEvent* e) override;
    // While the left button is held the pressed look follows the pointer.
    void on_mouse_move(LMouseEvent* e) override;
    void on_mouse_enter() override { invalidate(); }
    void on_mouse_leave() override { invalidate(); }

    void set_label(std::string text);
    void set_icon(std::shared_ptr<LBitmap> bitmap);
    void set_on_repeat(std::function<void()> f) { on_repeat = std::move(f); }
    void set_on_press(std::function<void(LMouseEvent*)> f) { on_press = std::move(f); }

    LColor normal_color{0.5f, 0.7f, 0.5f, 0.2f};
    LColor pressed_color{0.7f, 0.9f, 0.7f, 0.8f};
    LColor frame_color{0, 0, 0, 0.5f};
    int repeat_interval = 0;  // ms; 0 or less: no repeat
    bool repeat_on_press = false;
    bool pressed = false;
    std::shared_ptr<LBitmap> icon;
    std::string label;
    std::shared_ptr<LTextFormat> text_format;  // empty: the graphics' default
    LPoint pointer_position;                   // screen coordinates
    std::shared_ptr<LTimer> repeat_timer;      // made at the first repeating press
    std::function<void()> on_click;
    std::function<void()> on_repeat;
    std::function<void(LMouseEvent*)> on_press;
    std::function<void(LMouseEvent*)> on_release;

private:
    // One timer tick: a step only while the button looks pressed.
    void repeat_step();
};

}  // namespace kvdevu
