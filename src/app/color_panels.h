#pragma once
// The contents of the colour docks, built by name: "color_panel" (the front/back swatch above
// the front picker), "back_color_panel" (the back picker), "rgb_slider_panel" (R, G, B bars),
// "hsv_slider_panel" (H, S, V bars), "swatch_panel" (the palettes), "color_list_panel" (the
// named colours of "/color_list/col.txt") and "layer_mask_panel" (the mask grey bar).
#include <QString>
#include <QWidget>
#include <functional>

// A column of controls stacked top to bottom at the column's width: pickers kept square,
// fixed-size controls (the front/back swatch) at their own size, the rest at their own height.
class ColorPanelColumn : public QWidget {
public:
    ColorPanelColumn() = default;
    void add(QWidget* control);
    // Places the controls for the current width; the height they need.
    int relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The content of the colour dock of that name (the caller owns it); null for another name.
QWidget* make_color_panel(const QString& name);

// Hands each colour dock's name and its maker to a panel factory.
using color_panel_registrar = std::function<void(const QString& name, std::function<QWidget*()> maker)>;
void register_color_panel_makers(const color_panel_registrar& add);
