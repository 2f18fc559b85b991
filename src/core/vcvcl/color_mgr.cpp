/*
 * Keeps the current colours and passes each one set to the listeners, along with its RGB form.
 */
#include "core/vcvcl/color_mgr.h"

namespace paint {

namespace {

ColorMgr* g_color_mgr = nullptr;

}  // namespace

void ColorMgr::notify(Hsv hsv, int index) {
    const ColorRecord record{hsv, hsv_to_rgb(hsv)};
    // A listener may leave the list while it is told: walk a copy.
    std::vector<ColorListener*> told;
    for (int i = 0; i < listeners.size(); ++i) told.push_back(listeners[i]);
    // A listener removed by an earlier one is skipped without touching its pointer; one added
    // during the walk waits for the next change.
    for (ColorListener* listener : told)
        if (listeners.index_of(listener) >= 0) listener->on_color(record, index);
}

void ColorMgr::set_select_hsv(Hsv hsv) {
    // Stored first, so a listener that asks for the active colour gets the new one.
    select_ = hsv;
    notify(hsv, 0);
}

void ColorMgr::set_back_hsv(Hsv hsv) {
    back_ = hsv;
    notify(hsv, 1);
}

ColorMgr* get_color_mgr() { return g_color_mgr; }
void set_color_mgr(ColorMgr* manager) { g_color_mgr = manager; }

Hsv select_hsv() { return g_color_mgr ? g_color_mgr->get_select_hsv() : Hsv{}; }

}  // namespace paint

void ptrvector_member_push_back(ptrvector<paint::ColorListener>& list, paint::ColorListener* listener) {
    list.push_back(listener);
}
