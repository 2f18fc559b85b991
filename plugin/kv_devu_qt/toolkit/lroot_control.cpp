/*
 * Connects the top of a control tree to its window through the binding's optional function
 * pointers, each tested before it is called. The binding also records the root, which root_of and
 * set_root_of read and write. Popup content asks its owner for text formats before falling back to
 * its own lookup.
 */
#include "kv_devu_qt/toolkit/lroot_control.h"

#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/lgraphics_style.h"

namespace kvdevu {

LRootControl::LRootControl(KvpWindowBinding* window_binding) : binding(window_binding) {
    background = {0.7f, 0.7f, 0.7f, 1.0f};
}

LPoint LRootControl::screen_position() {
    // Preset with the root's own position, which is the answer when no function is there to
    // replace it.
    float out[2] = {x, y};
    if (binding && binding->client_to_screen) binding->client_to_screen(binding, out);
    return {out[0], out[1]};
}

LPoint LRootControl::window_position() {
    float out[2] = {x, y};
    if (binding && binding->window_origin) binding->window_origin(binding, out);
    return {out[0], out[1]};
}

void LRootControl::invalidate_rect(LRect r) {
    if (binding && binding->update_rect) binding->update_rect(binding, r.x, r.y, r.width, r.height);
}

std::shared_ptr<LGraphicsStyle> LRootControl::get_style(LGraphics* g) {
    // Only the first call's g is used; later calls get the same style, still bound to that
    // graphics.
    if (!style) style = std::make_shared<LGraphicsStyle>(g);
    return style;
}

void LPopupRootControl::paint_background(LGraphics* g) {
    g->fill_rect({0, 0, width, height}, {0.7f, 0.7f, 0.7f, 1.0f});
    g->draw_rect({0, 0, width, height}, {0, 0, 0, 0.3f});
}

std::shared_ptr<LTextFormat> LPopupContainer::find_text_format(std::string key) {
    if (owner) return owner->find_text_format(std::move(key));
    return LContainer::find_text_format(std::move(key));
}

LRootControl* root_of(const KvpWindowBinding* binding) {
    // The cast is unchecked, so root_control must hold null or a pointer stored by set_root_of.
    return binding ? static_cast<LRootControl*>(binding->root_control) : nullptr;
}

void set_root_of(KvpWindowBinding* binding, LRootControl* root) {
    if (binding) binding->root_control = root;
}

}  // namespace kvdevu
