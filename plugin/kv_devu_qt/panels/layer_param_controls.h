#pragma once
// The layer panel's controls for one layer's properties: a check box for a property bit
// (transparency protection 32, clipping 8), the opacity slider (property 2, shown in percent)
// and the blend-mode list with its popup. The Active variants follow the active layer of the
// active picture; every control writes through the program and shows what it reports.
#include <memory>
#include <string>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/toolkit/lcheck_box.h"
#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lslider.h"

namespace kvdevu {

class LayerParamCheck : public LCheckBox, public KV1Listener {
public:
    // "透明保護" for 32, "ｸﾞﾙｰﾌﾟ化" for 8, no label for other bits.
    explicit LayerParamCheck(int property_bit);

    // Follows a change of its own property of its layer.
    void on_layer_property_changed(const KvLayerPropertyChange& change) override;
    void on_toggled() override;

    // Shows the program's state of the property for the layer.
    void follow(int layer);

    int bit;
    int layer_id = -1;
};

class ActiveLayerParamCheck : public LayerParamCheck {
public:
    using LayerParamCheck::LayerParamCheck;
    void on_active_picture_changed(int picture) override;
    void on_active_layer_changed(int new_id, int) override { follow(new_id); }
};

class LayerOpacitySlider : public LSlider, public KV1Listener {
public:
    LayerOpacitySlider();

    void on_layer_property_changed(const KvLayerPropertyChange& change) override;
    // Every drag step and the release write the opacity.
    void on_value_changed() override;

    void follow(int layer);

    int layer_id = -1;
};

class ActiveLayerOpacitySlider : public LayerOpacitySlider {
public:
    void on_active_picture_changed(int picture) override;
    void on_active_layer_changed(int new_id, int) override { follow(new_id); }
};

class LayerBlendModeList : public LControl, public KV1Listener {
public:
    // One mode of the popup: its name, a tint for the layer's mode, a pick sets it.
    class BlendModeCtrl : public LControl {
    public:
        BlendModeCtrl(LayerBlendModeList* list, std::string mode_name, int code);
        void on_paint(LGraphics* g) override;
        // Sets the mode and closes every popup.
        void on_left_down(LMouseEvent* e) override;

        LayerBlendModeList* owner;
        std::string name;
        int blend_code;
    };

    LayerBlendModeList();

    void set_layer(int layer);
    // The layer's mode name in a light box.
    void on_paint(LGraphics* g) override;
    void on_left_down(LMouseEvent*) override { show_popup(); }
    void on_layer_property_changed(const KvLayerPropertyChange& change) override;
    // Opens the list of the program's modes below the control ("通過" first for a folder); the
    // lists are built again only when the picture's mode set or the panel scale changed.
    void show_popup();
    void add_mode(const std::string& name, int code);

    int layer_id = -1;
    int cached_mode = 0;
    int cached_scale = 100;
    int mode_count = 0;
    std::shared_ptr<LTextFormat> text_format;
    std::shared_ptr<LContainer> layer_list;
    std::shared_ptr<LContainer> folder_list;
};

class ActiveLayerBlendModeList : public LayerBlendModeList {
public:
    void on_active_picture_changed(int picture) override;
    void on_active_layer_changed(int new_id, int) override { set_layer(new_id); }
};

// The blend code 'pass' (pass-through, folders only) as the program stores it.
constexpr int pass_through_code = 0x73736170;

}  // namespace kvdevu
