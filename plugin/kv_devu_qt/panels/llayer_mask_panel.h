#pragma once
// The layer mask+ panel: a check box that switches layer-mask editing with a ">" menu button at
// its right, the grey level the brushes paint into a mask, and six commands between the mask and
// the selection. It shows the program's state (polled or notified) and changes it only through
// commands and host operations. Everything scales with "kv_devu_layer_mask_panel_scale".
#include <memory>

#include "kv_devu_qt/panels/cmd_button.h"
#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lbutton.h"
#include "kv_devu_qt/toolkit/lcheck_box.h"
#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lslider.h"

namespace kvdevu {

// Follows command 1392 (layer-mask editing): checked and enabled state on every idle tick; a
// press runs it and then shows what the program answers.
class PaintLayerMaskCheck : public LCheckBox, public IdleHandler {
public:
    PaintLayerMaskCheck();

    void on_idle(const LIdleEvent* e) override;
    void on_toggled() override;

    int command_id = 1392;

private:
    void follow_checked();
};

// The mask grey 0 to 255, shown as 0 to 100; 0 while mask editing and transparent-colour mode
// are both on.
class LayerMaskColorSlider : public LSlider, public KV1Listener {
public:
    LayerMaskColorSlider();

    void refresh();
    void on_transparent_mode_changed() override { refresh(); }
    void on_mask_grey_changed() override { refresh(); }
    void on_app_state_changed(int type) override;
    // Sends the truncated value and shows the level the program keeps.
    void on_value_changed() override;
};

// Six command buttons in two rows: mask to selection (copy, add, subtract), then selection to
// mask (copy, add, subtract).
class LayerMaskButtons : public LControl {
public:
    LayerMaskButtons();

    void layout(LLayoutContext* ctx) override;

    std::shared_ptr<CmdButton> mask_to_selection;
    std::shared_ptr<CmdButton> add_mask_to_selection;
    std::shared_ptr<CmdButton> subtract_mask_from_selection;
    std::shared_ptr<CmdButton> selection_to_mask;
    std::shared_ptr<CmdButton> add_selection_to_mask;
    std::shared_ptr<CmdButton> subtract_selection_from_mask;

    // The six in the order they were added.
    std::shared_ptr<CmdButton> button(int i);
};

// The ">" button: a popup with the panel's scale slider "レイヤーマスクパネル 倍率", 50 to 400.
class LayerMaskPopupButton : public LButton {
public:
    LayerMaskPopupButton();

    void show_menu(float x, float y);
    void add_scale_slider();

    std::shared_ptr<LSlider> scale_slider;
    std::shared_ptr<LContainer> menu;
};

class LLayerMaskPanel : public LContainer, public IdleHandler {
public:
    LLayerMaskPanel();

    // Applies a changed "kv_devu_layer_mask_panel_scale".
    void on_idle(const LIdleEvent* e) override;
    // The panel's one format for every key, sized to the scale read now.
    std::shared_ptr<LTextFormat> find_text_format(std::string key) override;

    int scale = 100;
    std::shared_ptr<LayerMaskPopupButton> popup_button;
    std::shared_ptr<PaintLayerMaskCheck> edit_check;
    std::shared_ptr<LayerMaskColorSlider> grey_slider;
    std::shared_ptr<LayerMaskButtons> mask_buttons;
    std::shared_ptr<LContainer> check_row;
    std::shared_ptr<LTextFormat> text_format;
};

constexpr const char* layer_mask_panel_scale_key = "kv_devu_layer_mask_panel_scale";

}  // namespace kvdevu
