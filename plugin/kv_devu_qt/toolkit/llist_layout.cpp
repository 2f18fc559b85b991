/*
 * Stacks the children first, because the container's height follows from where the stack ends.
 */
#include "kv_devu_qt/toolkit/llist_layout.h"

namespace kvdevu {

LSize LVerticalListLayout::arrange(LLayoutContext* ctx, LContainer* c) {
    const float y = stack_children(ctx, c);
    c->apply_layout_extent({c->width, y + c->inset_bottom()});
    return {c->width, c->height};
}

}  // namespace kvdevu
