#pragma once
// Containers lay out their children with the dock layout or with a layout strategy, and fill
// their background when it is not transparent.
#include <memory>

#include "kv_devu_qt/toolkit/lcontrol.h"

namespace kvdevu {

class LContainer;

// A layout strategy: places a container's children and answers the size the container should
// take. Holds no state, so one instance may serve several containers.
class LLayout {
public:
    virtual ~LLayout() = default;
    // The base places nothing and answers the container's current size.
    virtual LSize arrange(LLayoutContext* ctx, LContainer* container);
};

// Stacks the children (stack_children) and leaves the container's size as it is.
class LVerticalLinearLayout : public LLayout {
public:
    LSize arrange(LLayoutContext* ctx, LContainer* container) override;
};

// Stacks every child of c (hidden ones too) from the top inset, each followed by the spacing,
// at the left inset and as wide as c less twice the left inset and the right one (the left
// inset counts twice). Answers the y below the last spacing.
float stack_children(LLayoutContext* ctx, LContainer* c);

class LContainer : public LControl {
public:
    void paint_background(LGraphics* g) override;
    // With a strategy it arranges and applies the size it answers; without one the dock
    // layout: top and bottom children stack with spacing, left and right ones without, a fill
    // child takes the rest and ends the placement.
    void layout(LLayoutContext* ctx) override;
    float spacing() override { return spacing_; }

    void set_layout(std::shared_ptr<LLayout> strategy);

    LColor background{0.7f, 0.7f, 0.7f, 0.0f};
    float spacing_ = 3;
    std::shared_ptr<LLayout> layout_;  // empty: the dock layout

private:
    void dock_layout(LLayoutContext* ctx);
};

}  // namespace kvdevu
