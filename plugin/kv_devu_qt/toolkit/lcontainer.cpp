/*
 * Places a container's children and fills its background. layout either lets the strategy arrange
 * them and applies the size it answers, or runs dock_layout, where children take their share of a
 * shrinking free rectangle in list order. Earlier children therefore claim space first. Both
 * placing loops walk a copy of the child list, so arranging a child may change the list.
 */
#include "kv_devu_qt/toolkit/lcontainer.h"

#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

LSize LLayout::arrange(LLayoutContext*, LContainer* container) { return {container->width, container->height}; }

float stack_children(LLayoutContext* ctx, LContainer* c) {
    const float left = c->inset_left();
    // With width 200, left inset 10 and right inset 5 a child gets 200 - 10 - 5 - 10 = 175.
    const float w = c->width - left - c->inset_right() - left;
    float y = c->inset_top();
    const std::vector<std::shared_ptr<LControl>> list = c->children_;
    for (const std::shared_ptr<LControl>& child : list) {
        // Arranged before it is placed, because the new width can change the height used for the
        // rectangle and the next y.
        child->arrange_width(ctx, w);
        child->set_rect({left, y, child->width, child->height});
        // With top inset 4, spacing 3 and two children 20 high, the tops are 4 and 27 and the
        // answer is 50.
        y = y + child->height + c->spacing();
    }
    return y;
}

LSize LVerticalLinearLayout::arrange(LLayoutContext* ctx, LContainer* c) {
    stack_children(ctx, c);
    return {c->width, c->height};
}

void LContainer::paint_background(LGraphics* g) {
    if (background.a > 0) g->fill_rect({0, 0, width, height}, background);
}

void LContainer::set_layout(std::shared_ptr<LLayout> strategy) {
    layout_ = std::move(strategy);
    request_layout();
    invalidate_layout();
}

void LContainer::layout(LLayoutContext* ctx) {
    if (!layout_) {
        dock_layout(ctx);
        return;
    }
    LayoutLock lock(this);
    // The local reference keeps the strategy alive if set_layout replaces it during the call.
    const std::shared_ptr<LLayout> strategy = layout_;
    const LSize s = strategy->arrange(ctx, this);
    if (s.width != width || s.height != height) apply_layout_extent(s);
}

void LContainer::dock_layout(LLayoutContext* ctx) {
    LRect free = client_rect();
    bool filled = false;
    const std::vector<std::shared_ptr<LControl>> list = children_;
    for (const std::shared_ptr<LControl>& child : list) {
        if (!child->visible) continue;
        // A child past the free area keeps its rectangle and is not shown.
        const bool room = !filled && free.width > 0 && free.height > 0;
        // Children with a dock value outside 1 to 5 count as placed even without room, as they
        // take none and keep their own rectangle.
        child->placed = room || child->dock < 1 || child->dock > 5;
        if (!room) continue;
        switch (child->dock) {
        case 2:  // top
            child->arrange_width(ctx, free.width);
            child->set_rect({free.x, free.y, child->width, child->height});
            free.y += child->height + spacing();
            free.height -= child->height + spacing();
            break;
        case 4:  // bottom
            child->arrange_width(ctx, free.width);
            // With 100 free from y 0, a child 20 high and spacing 3, the child lands at y 80 and
            // 77 stays free.
            child->set_rect({free.x, free.y + free.height - child->height, child->width, child->height});
            free.height -= child->height + spacing();
            break;
        case 1:  // left
            child->arrange_height(ctx, free.height);
            child->set_position(free.x, free.y);
            free.x += child->width;
            free.width -= child->width;
            break;
        case 3:  // right
            child->arrange_height(ctx, free.height);
            child->set_position(free.x + free.width - child->width, free.y);
            free.width -= child->width;
            break;
        case 5:  // fill
            child->arrange_size(ctx, {free.width, free.height});
            child->set_rect(free);
            // From here on room is false, so later docked children are marked as not placed.
            filled = true;
            break;
        default:  // not placed
            break;
        }
    }
}

}  // namespace kvdevu
