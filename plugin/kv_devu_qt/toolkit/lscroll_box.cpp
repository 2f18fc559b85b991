/*
 * Keeps one scroll position for the body and both bars, with update_scroll as the single place
 * that limits it and passes it on. The bars and the wheel write scroll_pos_x or scroll_pos_y and
 * then call it; so does the body when its own layout yields a new content size. layout places the
 * body and bars and ends with the same call.
 */
#include "kv_devu_qt/toolkit/lscroll_box.h"

#include <algorithm>

#include "kv_devu_qt/toolkit/llist_layout.h"

namespace kvdevu {

namespace {

// Writes the flag directly through the whole subtree instead of calling each child's
// request_layout.
void clear_layout_flags_unlocked(LControl* c) {
    for (const std::shared_ptr<LControl>& child : c->children_) clear_layout_flags_unlocked(child.get());
    c->layout_valid = false;
}

// Gives a bar the content's extent, the visible extent and the position; the bar lays itself out
// at its next paint. A change also repaints it: the body usually learns its content size while
// painting, after the bars were painted, and the bar would show its old state until something
// else repainted the window.
void show_on_bar(LScrollBar& bar, float total, float page, float position) {
    const bool changed = bar.total != total || bar.page != page || bar.position != position;
    bar.total = total;
    bar.page = page;
    bar.position = position;
    bar.request_layout();
    if (changed) bar.invalidate();
}

}  // namespace

LScrollBox::Body::Body() {
    background.a = 0;
    spacing_ = 3;
    clip_with_layer = true;
    layout_ = std::make_shared<LVerticalListLayout>();
}

void LScrollBox::Body::apply_layout_extent(LSize s) {
    content_size = s;
    if (box) box->update_scroll();
}

void LScrollBox::Body::request_layout() { clear_layout_flags_unlocked(this); }

LScrollBox::LScrollBox() {
    vertical_bar = make_bar(true);
    horizontal_bar = make_bar(false);
    body = std::make_shared<Body>();
    // Set only after both bars and the body exist, because update_scroll, reached through this
    // pointer, uses all three.
    body->box = this;
    body->set_parent(this);
}

LScrollBar* LScrollBox::make_bar(bool is_vertical) {
    auto bar = std::make_shared<LScrollBar>();
    bar->vertical = is_vertical;
    bar->scroll_box = this;
    bar->set_parent(this);
    return bar.get();
}

void LScrollBox::layout(LLayoutContext*) {
    const float w = width, h = height, m = bar_thickness;
    if (vertical_only) {
        if (horizontal_bar->visible) horizontal_bar->set_visible(false);
        body->set_rect({1, 1, w - m - 2, h - 2});
        body->request_layout();
        vertical_bar->set_rect({w - m - 1, 1, m, h - 2});
    } else {
        if (!horizontal_bar->visible) horizontal_bar->set_visible(true);
        // Leaves a border of 1 pixel: at 200 x 100 with bars of 15 the body is 183 x 81, the
        // vertical bar spans x 184 to 199 and the horizontal one y 84 to 99.
        body->set_rect({1, 1, w - m - 2, h - m - 2});
        body->request_layout();
        vertical_bar->set_rect({w - m - 1, 1, m, h - m - 2});
        horizontal_bar->set_rect({1, h - m - 1, w - m - 2, m});
    }
    update_scroll();
    invalidate();
}

void LScrollBox::update_scroll() {
    const float vw = body->viewport_width(), vh = body->viewport_height();
    const float cw = body->content_width(), ch = body->content_height();
    content_size = {cw, ch};
    scroll_pos_y = std::min(scroll_pos_y, ch - vh);
    scroll_pos_x = std::min(scroll_pos_x, cw - vw);
    // The lower limit comes last, since content smaller than the view makes the upper one
    // negative: content 60 in a view of 100 gives -40, raised here to 0. Content 300 allows up to
    // 200.
    scroll_pos_x = std::max(scroll_pos_x, 0.0f);
    scroll_pos_y = std::max(scroll_pos_y, 0.0f);
    if (vw > cw) scroll_pos_x = 0;
    if (vh > ch) scroll_pos_y = 0;
    if (body->scroll_x != scroll_pos_x || body->scroll_y != scroll_pos_y) {
        body->scroll_x = scroll_pos_x;
        body->scroll_y = scroll_pos_y;
        body->invalidate();
    }
    // The bars are told even when the position stayed the same, as the content or view size may
    // have changed.
    show_on_bar(*horizontal_bar, cw, vw, scroll_pos_x);
    show_on_bar(*vertical_bar, ch, vh, scroll_pos_y);
}

void LScrollBox::on_wheel(LWheelEvent* e) {
    // The cast drops any fraction of the delta; a delta of 120 takes position 200 to 80.
    scroll_pos_y -= static_cast<float>(static_cast<int>(e->delta));
    update_scroll();
}

}  // namespace kvdevu
