#pragma once
// Stacks a container's children and makes the container exactly as tall as the stack.
#include "kv_devu_qt/toolkit/lcontainer.h"

namespace kvdevu {

// Every child (hidden ones too) from the top inset, each followed by the spacing (the last
// too), as wide as the container less twice the left inset and the right one; the container
// becomes the stack plus the bottom inset tall, its width unchanged. Answers the container's
// size after that.
class LVerticalListLayout : public LLayout {
public:
    LSize arrange(LLayoutContext* ctx, LContainer* c) override;
};

}  // namespace kvdevu
