/*
 * Makes sliders that store whole numbers in the program's settings and opens a menu sized by the
 * stored scale. Steps go from the slider to the setting; opening the menu carries the setting back
 * into the slider.
 */
#include "kv_devu_qt/panels/scale_popup.h"

#include <cmath>

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/toolkit/popup_manager.h"

namespace kvdevu {

std::shared_ptr<LSlider> add_scale_slider_to(LContainer& menu, const char* caption, const char* key) {
    return add_setting_slider_to(menu, caption, key, 50, 400);
}

std::shared_ptr<LSlider> add_setting_slider_to(LContainer& menu, const char* caption, const char* key, double minimum,
                                               double maximum) {
    auto slider = std::make_shared<LSlider>();
    slider->set_minimum(minimum);
    slider->set_maximum(maximum);
    slider->set_label(caption);
    // Captures the pointer, not the text, so the key must outlive the slider. A value of 149.7 is
    // cut to 149 in the slider too, which keeps the display equal to what is stored.
    auto store = [key](LSlider* s) {
        const double whole = std::trunc(s->value);
        if (whole != s->value) {
            s->value = whole;
            s->invalidate();
        }
        host_set_config_int(key, int(whole));
    };
    slider->on_change = store;
    slider->on_drag = store;
    menu.add_child(slider);
    return slider;
}

void show_scale_menu(LControl& opener, const std::shared_ptr<LContainer>& menu, LSlider& slider, const char* key,
                     float x, float y) {
    const int scale = host_config_int(key, 100);
    if (slider.value != scale) slider.set_value(scale);
    const float f = scale / 100.0f;
    slider.set_rect({slider.x, slider.y, slider.width, 20 * f});
    const LPoint at = opener.screen_position();
    // At scale 150 the popup is 600 wide and its slider 30 high.
    show_popup(menu, {at.x + x, at.y + y}, {400 * f, (menu->spacing() + 20) * f});
}

}  // namespace kvdevu
