#pragma once
// The scale menu the panels open from their ">" button: one slider of whole percents from 50 to
// 400 that writes the panel's scale setting at every step (the panel applies it at its next idle
// tick), shown in a popup as wide as 400 units of the stored scale.
#include <memory>

#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lslider.h"

namespace kvdevu {

// A slider of whole numbers from `minimum` to `maximum` that writes the setting `key` at every
// step, added to `menu`.
std::shared_ptr<LSlider> add_setting_slider_to(LContainer& menu, const char* caption, const char* key, double minimum,
                                               double maximum);
// The scale slider: 50 to 400.
std::shared_ptr<LSlider> add_scale_slider_to(LContainer& menu, const char* caption, const char* key);

// Shows `menu` at the opener's screen position plus (x, y) with its slider at the stored scale.
void show_scale_menu(LControl& opener, const std::shared_ptr<LContainer>& menu, LSlider& slider, const char* key,
                     float x, float y);

}  // namespace kvdevu
