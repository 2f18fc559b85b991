#pragma once
// Stacks its children one pixel apart (and one after the last) at x 0, each as wide as itself,
// whenever it is given a width, and takes the sum as its height, without a size notification
// or a repaint of itself.
#include "kv_devu_qt/toolkit/lcontrol.h"

namespace kvdevu {

class LItemContainer : public LControl {
public:
    void arrange_width(LLayoutContext* ctx, float w) override;
};

}  // namespace kvdevu
