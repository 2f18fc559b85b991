#pragma once
// The controls at the top of a window's tree, where it meets the program: a root owns the
// window's graphics and turns invalidations and position queries into calls of the window
// binding's program functions (falling back to nothing, or to its own x and y, where the
// program offers none).
#include <memory>

#include "kv_devu_qt/toolkit/lcontainer.h"
#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

class LRootControl : public LContainer {
public:
    explicit LRootControl(KvpWindowBinding* window_binding);

    std::shared_ptr<LGraphics> get_graphics() override { return graphics; }
    LPoint screen_position() override;
    LPoint window_position() override;
    LControl* root() override { return this; }
    // The rectangle is in the window's client coordinates.
    void invalidate_rect(LRect r) override;
    std::shared_ptr<LGraphicsStyle> get_style(LGraphics* g) override;
    // 2 on every side while the background shows, else 0.
    float inset_left() override { return background_inset(); }
    float inset_right() override { return background_inset(); }
    float inset_top() override { return background_inset(); }
    float inset_bottom() override { return background_inset(); }

    KvpWindowBinding* binding;
    std::shared_ptr<LGraphics> graphics;  // made on the first paint, kept for the root's life

private:
    float background_inset() const { return background.a != 0 ? 2.0f : 0.0f; }
};

// The root of a popup window: a framed grey background and insets of 4.
class LPopupRootControl : public LRootControl {
public:
    using LRootControl::LRootControl;

    void paint_background(LGraphics* g) override;
    float inset_left() override { return 4; }
    float inset_right() override { return 4; }
    float inset_top() override { return 4; }
    float inset_bottom() override { return 4; }
};

// What a popup shows its content in: text formats come from the control that opened it.
class LPopupContainer : public LContainer {
public:
    std::shared_ptr<LTextFormat> find_text_format(std::string key) override;

    LControl* owner = nullptr;
};

// The root control a window's binding records (null when it has none), and recording one.
LRootControl* root_of(const KvpWindowBinding* binding);
void set_root_of(KvpWindowBinding* binding, LRootControl* root);

}  // namespace kvdevu
