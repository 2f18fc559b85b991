#pragma once
// The scrolling container: controls added to it stack in its body, which the scroll position
// shifts and a clip layer cuts to its visible part; a vertical and a horizontal bar show and
// change the position, and the wheel scrolls vertically (and still climbs to the parents).
#include <memory>

#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lscroll_bar.h"

namespace kvdevu {

class LScrollBox : public LControl {
public:
    // The content: a list layout whose extent is recorded as the content size (the body keeps
    // the size the box gives it) and handed to the box.
    class Body : public LContainer {
    public:
        Body();
        float content_width() override { return content_size.width; }
        float content_height() override { return content_size.height; }
        void apply_layout_extent(LSize s) override;
        // Clears the layout flags of the body and everything in it, locked or not.
        void request_layout() override;
        float inset_left() override { return 3; }
        float inset_top() override { return 3; }
        float inset_bottom() override { return 40; }
        float inset_right() override { return 0; }

        LSize content_size;
        LScrollBox* box = nullptr;
    };

    LScrollBox();

    void layout(LLayoutContext* ctx) override;
    // Scrolls by the wheel's delta in pixels; handled stays false.
    void on_wheel(LWheelEvent* e) override;
    std::shared_ptr<LControl> child_host() override { return body; }

    // Clamps the scroll position to the content, shifts the body and gives the bars their
    // total, page and position.
    void update_scroll();

    bool vertical_only = false;
    std::shared_ptr<Body> body;
    LScrollBar* vertical_bar;
    LScrollBar* horizontal_bar;
    LSize content_size;
    float scroll_pos_x = 0;
    float scroll_pos_y = 0;
    float bar_thickness = 15;

private:
    LScrollBar* make_bar(bool is_vertical);
};

}  // namespace kvdevu
