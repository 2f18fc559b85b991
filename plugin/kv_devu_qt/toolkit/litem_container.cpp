#include "kv_devu_qt/toolkit/litem_container.h"

namespace kvdevu {

void LItemContainer::arrange_width(LLayoutContext* ctx, float w) {
    const std::vector<std::shared_ptr<LControl>> list = children();
    float y = 0;
    for (const std::shared_ptr<LControl>& child : list) {
        // The lock keeps the child's own size change from clearing layout flags up the tree
        // while this pass runs; the child is laid out here, so painting need not do it again.
        {
            LayoutLock lock(child.get());
            child->arrange_width(ctx, w);
            child->layout_valid = true;
        }
        child->set_rect({0, y, child->width, child->height});
        y = y + child->height + 1;
    }
    width = w;
    height = y;
}

}  // namespace kvdevu
