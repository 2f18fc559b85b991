#pragma once
// The colour+ panel: the program's two drawing colours as swatches with the transparent-colour
// swatch, a ">" button with the panel's scale slider, the hue ring and triangle, and red, green
// and blue sliders. Every control reads the active slot's colour from the program and writes
// changes straight back; the program's notifications make them follow changes made elsewhere.
// The panel's size follows the setting "kv_devu_color_panel_scale" (percent), polled on idle.
#include <memory>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lbutton.h"
#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lhsv_control.h"
#include "kv_devu_qt/toolkit/lslider.h"

namespace kvdevu {

// A control that follows the program's colours.
class ColorListener : public KV1Listener {};

// The hue ring and triangle over the active slot's colour, kept in the program.
class HsvControl : public LHsvControl, public ColorListener {
public:
    HsvControl() { dock = 2; }

    LHsv get_hsv() override;
    void set_hsv(LHsv c) override;
    void on_refresh() override;
};

// A 0 to 255 slider over one byte of the active slot's colour.
class ColorComponentSlider : public LSlider, public ColorListener {
public:
    // component: 0 red, 1 green, 2 blue.
    ColorComponentSlider(int component, const char* caption, LColor bar);

    // Writes the truncated value into the active slot, then shows what the program accepted.
    void on_value_changed() override;
    void on_refresh() override;

    int component;

private:
    int program_value();
};

class RSlider : public ColorComponentSlider {
public:
    RSlider() : ColorComponentSlider(0, "R", {1, 100 / 255.0f, 100 / 255.0f, 1}) {}
};

class GSlider : public ColorComponentSlider {
public:
    GSlider() : ColorComponentSlider(1, "G", {100 / 255.0f, 1, 100 / 255.0f, 1}) {}
};

class BSlider : public ColorComponentSlider {
public:
    BSlider() : ColorComponentSlider(2, "B", {100 / 255.0f, 100 / 255.0f, 1, 1}) {}
};

// The foreground and background swatches, overlapping with the active one on top, and the
// transparent-colour swatch below them.
class FBColorControl : public LControl, public ColorListener {
public:
    // One colour slot's swatch; a click makes the slot active and leaves transparent mode.
    class ColorControl : public LControl {
    public:
        void on_paint(LGraphics* g) override;
        void on_left_down(LMouseEvent* e) override;
        int slot = 0;
    };
    // A grey and white checker, framed red while the program paints transparent.
    class TpColorControl : public LControl {
    public:
        void on_paint(LGraphics* g) override;
        void on_left_down(LMouseEvent* e) override;
    };

    FBColorControl();

    void layout(LLayoutContext* ctx) override;
    void on_color_changed(int slot) override;
    void on_active_color_slot_changed() override;
    void on_transparent_mode_changed() override;
    void on_mask_grey_changed() override;
    void on_app_state_changed(int type) override;

    std::shared_ptr<ColorControl> foreground_swatch;
    std::shared_ptr<ColorControl> background_swatch;
    std::shared_ptr<TpColorControl> transparent_swatch;
};

// The ">" button: a popup with the panel's scale slider "カラーパネル 倍率", 50 to 400.
class ColorPopupButton : public LButton {
public:
    ColorPopupButton();

    void show_popup(float x, float y);
    void build_popup();

    std::shared_ptr<LSlider> scale_slider;
    std::shared_ptr<LContainer> popup_content;
};

class LColorPanel : public LContainer, public IdleHandler {
public:
    LColorPanel();

    // Applies a changed "kv_devu_color_panel_scale".
    void on_idle(const LIdleEvent* e) override;

    int scale = 100;
    std::shared_ptr<ColorPopupButton> popup_button;
    std::shared_ptr<FBColorControl> swatches;
    std::shared_ptr<RSlider> r_slider;
    std::shared_ptr<GSlider> g_slider;
    std::shared_ptr<BSlider> b_slider;
    std::shared_ptr<LContainer> top_row;
    std::shared_ptr<LTextFormat> text_format;
    std::shared_ptr<HsvControl> hsv_control;  // also held as a child
};

// The panel's scale popup writes through this key.
constexpr const char* color_panel_scale_key = "kv_devu_color_panel_scale";

}  // namespace kvdevu
