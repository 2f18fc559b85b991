/*
 * Paints a push button and turns left-button events into presses, repeats and clicks. The pressed
 * flag ties the handlers together: on_left_down sets it, on_mouse_move updates it during a drag,
 * and painting, the repeat timer and the click at release all read it. Releasing outside the
 * button therefore clicks nothing.
 */
#include "kv_devu_qt/toolkit/lbutton.h"

#include "kv_devu_qt/toolkit/lcontrol_manager.h"

namespace kvdevu {

void LButton::on_paint(LGraphics* g) {
    const float w = width, h = height;
    const LSize bitmap_size = icon ? icon->size() : LSize{};
    const float bw = float(int(bitmap_size.width)), bh = float(int(bitmap_size.height));
    // Space kept free for the icon: a 16-wide icon gives 26, so in a 100-wide button the label is
    // centred in the 74 units from x 26.
    const float iw = !icon ? 0 : icon->device() ? float(int(bitmap_size.width)) + 10 : 10;
    const float icon_opacity = input_enabled ? 1.0f : 0.3f;
    if (input_enabled && LControlManager::is_hovered(this)) g->fill_rect({0, 0, w, h}, {0, 0, 1, 0.2f});
    if (!pressed) {
        g->fill_rect({0, 0, w, h}, normal_color);
        if (input_enabled) g->draw_rect({0, 0, w, h}, frame_color);
        g->draw_text(label, {iw, 0, w - iw, h}, {0, 0, 0, input_enabled ? 1.0f : 0.3f}, 1, text_format.get());
        if (icon) g->draw_bitmap(icon, {2, 1, bw, bh}, icon_opacity);
        return;
    }
    g->fill_rect({0, 0, w, h}, pressed_color);
    // The pressed look shifts the label one unit right and down, and the icon one unit left and
    // up.
    g->draw_text(label, {iw + 1, 1, w - iw, h}, {0, 0, 0, 1}, 1, text_format.get());
    if (icon) g->draw_bitmap(icon, {1, 0, bw, bh}, icon_opacity);
}

void LButton::on_left_down(LMouseEvent* e) {
    const LPoint origin = screen_position();
    pointer_position = {origin.x + e->x, origin.y + e->y};
    if (repeat_interval > 0) {
        if (!repeat_timer) repeat_timer = make_timer();
        // Interval and callback are set again at each press, so a changed repeat_interval counts
        // from the next press.
        repeat_timer->interval_ms = repeat_interval;
        repeat_timer->callback = [this] { repeat_step(); };
        repeat_timer->start();
        // Called directly, because repeat_step would skip it: pressed is set only further down.
        if (repeat_on_press) on_repeat();
    }
    if (on_press) on_press(e);
    pressed = true;
    invalidate();
}

void LButton::repeat_step() {
    if (on_repeat && pressed) on_repeat();
}

void LButton::on_mouse_move(LMouseEvent* e) {
    if (!e->left_down) return;
    const LPoint origin = screen_position();
    pointer_position = {origin.x + e->x, origin.y + e->y};
    // The right and bottom edges are outside: with width 80, offset 79 is in and 80 is out.
    const bool inside = pointer_position.x >= origin.x && pointer_position.x < origin.x + width &&
                        pointer_position.y >= origin.y && pointer_position.y < origin.y + height;
    if (inside == pressed) return;
    pressed = inside;
    invalidate();
}

void LButton::on_left_up(LMouseEvent* e) {
    if (repeat_timer && repeat_timer->running) repeat_timer->stop();
    on_released();
    // Reads pressed before it is cleared below; clearing it earlier would suppress every click.
    if (on_click && pressed) on_click();
    if (on_release) on_release(e);
    pressed = false;
    invalidate();
}

void LButton::set_label(std::string text) {
    label = std::move(text);
    invalidate();
}

void LButton::set_icon(std::shared_ptr<LBitmap> bitmap) {
    icon = std::move(bitmap);
    invalidate();
}

}  // namespace kvdevu
