/*
 * Turns presses and drags on the bar's parts into a wanted position and sends it through move_to.
 * With a scroll box, the box limits it and writes total, page and position back into the bar;
 * without one, the bar stores it as given. Either way a layout is requested, and layout derives
 * the places of all parts from those three fields.
 */
#include "kv_devu_qt/toolkit/lscroll_bar.h"

#include "kv_devu_qt/toolkit/lscroll_box.h"

namespace kvdevu {

namespace {

void show_part(LControl* part, bool show) {
    if (part->visible != show) part->set_visible(show);
}

}  // namespace

LScrollBar::LScrollBar() {
    decrement_button = make_button(-20);
    page_decrement_button = make_button(-200);
    increment_button = make_button(20);
    page_increment_button = make_button(200);
    auto made = std::make_shared<Thumb>();
    made->scroll_bar = this;
    made->set_parent(this);
    thumb = made.get();
    for (Button* page_button : {page_decrement_button, page_increment_button}) {
        page_button->pressed_color = {0.5f, 0.7f, 0.5f, 0.18f};
        page_button->normal_color = {0.5f, 0.7f, 0.5f, 0.15f};
        page_button->frame_color = {0, 0, 0, 0.1f};
        page_button->invalidate();
    }
}

LScrollBar::Button* LScrollBar::make_button(float step) {
    auto button = std::make_shared<Button>();
    button->scroll_bar = this;
    button->repeat_on_press = true;
    button->repeat_interval = 100;
    // The position is read anew at each repeat, so a held button steps 0, 20, 40 and so on. The
    // captured this requires that the button does not outlive the bar.
    button->on_repeat = [this, step] { move_to(position + step); };
    button->set_parent(this);
    return button.get();
}

void LScrollBar::move_to(float p) {
    // position is not set on this path: update_scroll brings the limited value back into it.
    if (scroll_box) {
        (vertical ? scroll_box->scroll_pos_y : scroll_box->scroll_pos_x) = p;
        scroll_box->update_scroll();
        return;
    }
    position = p;
    request_layout();
}

void LScrollBar::layout(LLayoutContext*) {
    // A page equal to the total still shows the thumb, which then fills the track.
    const bool show = !(page > total);
    show_part(thumb, show);
    show_part(page_decrement_button, show);
    show_part(page_increment_button, show);

    const float m = vertical ? width : height;
    const float length = vertical ? height : width;
    // Along the bar: a = the position along it, b = the extent along it.
    auto place = [this, m](LControl* part, float a, float b) {
        part->set_rect(vertical ? LRect{0, a, m, b} : LRect{a, 0, b, m});
    };
    place(decrement_button, 0, m);
    place(increment_button, length - m, m);
    const float start = vertical ? decrement_button->y + decrement_button->height
                                 : decrement_button->x + decrement_button->width;
    // Without a positive total there is nothing to divide by, and the thumb keeps its last place.
    if (total > 0) {
        const float track = length - 2 * m - 5;
        // The 5 pixels taken off the track are added to the thumb, so at the last position it ends
        // exactly at the increment button. Vertical bar 15 wide and 200 long, total 400, page 100:
        // track 165, thumb 46.25 long; at position 300 it runs from 138.75 to 185.
        const float thumb_length = static_cast<float>(double(page) * track / total + 5);
        const float thumb_at = static_cast<float>(double(position) * track / total + start);
        place(thumb, thumb_at, thumb_length);
    }
    const float thumb_start = vertical ? thumb->y : thumb->x;
    const float thumb_end = thumb_start + (vertical ? thumb->height : thumb->width);
    const float end = vertical ? increment_button->y : increment_button->x;
    place(page_decrement_button, start, thumb_start - start);
    place(page_increment_button, thumb_end, end - thumb_end);
}

void LScrollBar::Thumb::on_paint(LGraphics* g) {
    g->fill_rect({0, 0, width, height}, {0.5f, 0.7f, 0.5f, 0.2f});
    g->draw_rect({0, 0, width, height}, {0, 0, 0, 0.5f});
}

void LScrollBar::Thumb::on_left_down(LMouseEvent* e) {
    // The event is in the thumb's space, which moves during the drag; adding x and y gives the
    // bar's space, which does not.
    grab_point = {x + e->x, y + e->y};
    grab_position = scroll_bar ? scroll_bar->position : 0;
}

void LScrollBar::Thumb::on_mouse_move(LMouseEvent* e) {
    if (e->left_down) drag_to(e);
}

void LScrollBar::Thumb::on_left_up(LMouseEvent* e) { drag_to(e); }

void LScrollBar::Thumb::drag_to(LMouseEvent* e) {
    if (!scroll_bar) return;
    const LScrollBar& bar = *scroll_bar;
    const Button* inc = bar.increment_button;
    const Button* dec = bar.decrement_button;
    const float t = bar.vertical ? (inc ? inc->y : 0) - (dec ? dec->y + dec->height : 0) - 5
                                 : (inc ? inc->x : 0) - (dec ? dec->x + dec->width : 0) - 5;
    if (t <= 0) return;
    const float d = bar.vertical ? (y + e->y) - grab_point.y : (x + e->x) - grab_point.x;
    // Uses the same track as layout: with 165 pixels and a total of 400, a drag of 33 pixels moves
    // 80 units. Counting from the grab position, not the current one, keeps limited moves from
    // adding up to an offset.
    scroll_bar->move_to(grab_position + bar.total * d / t);
}

}  // namespace kvdevu
