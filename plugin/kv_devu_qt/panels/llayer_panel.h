#pragma once
// The layer+ panel: the active layer's blend mode with the menu button, its opacity, the
// transparency-protection and clipping checks, the tree area of the active picture and a bar of
// five layer commands. Everything scales with "kv_devu_layer_panel_scale"; the tree's rows also
// follow "kv_devu_layer_thumbnail_size", both set from the menu.
#include <memory>
#include <vector>

#include "kv_devu_qt/panels/active_pic_layer_tree_view.h"
#include "kv_devu_qt/panels/cmd_button.h"
#include "kv_devu_qt/panels/layer_param_controls.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lbutton.h"
#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lslider.h"

namespace kvdevu {

// Up, down, new folder, new layer and delete, right-aligned, in groups.
class LayerCmdCtrl : public LControl {
public:
    LayerCmdCtrl();

    void layout(LLayoutContext* ctx) override;

    // In child order: new layer, delete layer, new folder, move up, move down.
    std::shared_ptr<CmdBitmapButton> buttons[5];
};

// The ">" button and its menu: seven layer commands, the thumbnail size and the panel scale.
class LayerPopupButton : public LButton {
public:
    LayerPopupButton();

    // Builds the menu at its first opening; every opening takes the panel's font, refreshes the
    // sliders and sizes the entries to the scale.
    void show_menu(float x, float y);
    void build_menu();
    void add_entry(const char* caption, int command);

    std::shared_ptr<LSlider> thumbnail_slider;
    std::shared_ptr<LSlider> scale_slider;
    std::shared_ptr<LTextFormat> menu_format;
    std::shared_ptr<LContainer> menu;
    std::vector<std::shared_ptr<CmdButton>> entries;
};

class LLayerPanel : public LContainer, public IdleHandler {
public:
    LLayerPanel();

    // Applies a changed panel scale to the rows, the text and the command bar.
    void on_idle(const LIdleEvent* e) override;
    // The panel's one format for every key, sized to the scale read now.
    std::shared_ptr<LTextFormat> find_text_format(std::string key) override;

    int scale = 100;
    std::shared_ptr<LayerPopupButton> popup_button;
    std::shared_ptr<ActiveLayerOpacitySlider> opacity_slider;
    std::shared_ptr<ActiveLayerParamCheck> clipping_check;
    std::shared_ptr<ActiveLayerParamCheck> protect_check;
    std::shared_ptr<LayerCmdCtrl> command_bar;
    std::shared_ptr<LContainer> blend_row;
    std::shared_ptr<LTextFormat> text_format;  // shared by the rows' controls and the blend list
};

}  // namespace kvdevu
