#pragma once
// A scroll bar: two step buttons (20 units) at its ends, two page buttons (200 units) in the
// track before and after the thumb, all repeating every 100 ms while held, and a thumb dragged
// in proportion to the content length. A bar that drives a scroll box hands every new position
// to the box, which clamps it; a free bar keeps its own.
#include "kv_devu_qt/toolkit/lbutton.h"
#include "kv_devu_qt/toolkit/lcontrol.h"

namespace kvdevu {

class LScrollBox;

class LScrollBar : public LControl {
public:
    class Button : public LButton {
    public:
        LScrollBar* scroll_bar = nullptr;
    };

    class Thumb : public LControl {
    public:
        void on_paint(LGraphics* g) override;
        void on_left_down(LMouseEvent* e) override;
        void on_left_up(LMouseEvent* e) override;
        void on_mouse_move(LMouseEvent* e) override;

        LScrollBar* scroll_bar = nullptr;
        LPoint grab_point;  // the press in the bar's space
        float grab_position = 0;

    private:
        // The position for the pointer at e, from the grab point in proportion to the track.
        void drag_to(LMouseEvent* e);
    };

    LScrollBar();

    // Places the parts along the bar; thumb and page buttons hidden while the page exceeds the
    // total.
    void layout(LLayoutContext* ctx) override;

    // Moves to p: through the box when the bar drives one, else unclamped.
    void move_to(float p);

    Thumb* thumb;
    Button* increment_button;
    Button* decrement_button;
    Button* page_increment_button;
    Button* page_decrement_button;
    bool vertical = false;
    float total = 200;
    float position = 0;
    float page = 100;
    LScrollBox* scroll_box = nullptr;

private:
    Button* make_button(float step);
};

}  // namespace kvdevu
