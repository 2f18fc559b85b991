#pragma once
// The colour controls by class name, for the panel factory that fills the colour docks
// ("color_panel", "back_color_panel", "rgb_slider_panel", "hsv_slider_panel", "swatch_panel",
// "color_list_panel" and the grey bar of "layer_mask_panel"): the front/back swatch, the two
// pickers, the six colour bars, the mask grey bar, the swatch palettes and the named colour list
// (filled from "/color_list/col.txt").
#include <QString>
#include <QWidget>
#include <functional>

// A new control of that class (the caller owns it); null for a class that is not a colour control.
QWidget* make_color_control(const QString& class_name);

// Hands each colour control's class name and its maker to a panel factory.
using color_control_registrar = std::function<void(const QString& class_name, std::function<QWidget*()> maker)>;
void register_color_panel_makers(const color_control_registrar& add);
