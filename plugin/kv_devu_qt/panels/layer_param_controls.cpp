/*
 * Binds check boxes, a slider and a blend-mode popup to single properties of one layer. User input
 * is written to the program with set_layer_property, and on_layer_property_changed brings changes
 * back: each handler drops records for other layers or properties, and the check and the slider
 * then read the value again instead of taking it from the record. The blend list keeps no mode of
 * its own and asks for it at each paint. The Active variants only swap the layer id when the
 * active picture or layer changes.
 */
#include "kv_devu_qt/panels/layer_param_controls.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/ltv_nodes.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/popup_manager.h"

namespace kvdevu {

namespace {

// Code page 932: "透明保護" (protect transparency), "ｸﾞﾙｰﾌﾟ化" (clipping group), "不透明度"
// (opacity) and "通過" (pass-through).
constexpr const char* protect_caption = "\x93\xA7\x96\xBE\x95\xDB\x8C\xEC";
constexpr const char* clipping_caption = "\xB8\xDE\xD9\xB0\xCC\xDF\x89\xBB";
// The plain letters s and x are the second bytes of two-byte characters. Neither is a hex digit,
// so each also ends the escape before it.
constexpr const char* opacity_caption = "\x95s\x93\xA7\x96\xBE\x93x";
constexpr const char* pass_through_name = "\x92\xCA\x89\xDF";

const char* check_caption(int bit) {
    if (bit == 32) return protect_caption;
    if (bit == 8) return clipping_caption;
    return "";
}

// Whether the change record reports this property bit.
bool reports(const KvLayerPropertyChange& c, int bit) {
    // These are the same numbers that layer_property and set_layer_property take. A bit without a
    // case reports false, so a check built for it would not follow changes made elsewhere.
    switch (bit) {
    case 1: return c.visible;
    case 2: return c.opacity;
    case 4: return c.blend;
    case 8: return c.clipping;
    case 16: return c.name;
    case 32: return c.protect_alpha;
    case 64: return c.folder_open;
    default: return false;
    }
}

int blend_code_of(int layer) { return layer_property(layer, 4, -1); }

}  // namespace

// ---- Property checks ------------------------------------------------------------------------

LayerParamCheck::LayerParamCheck(int property_bit) : LCheckBox(check_caption(property_bit)), bit(property_bit) {}

// The id is stored first because the state is read through it. Later toggles write to this same
// layer, and a nonzero property value counts as checked.
void LayerParamCheck::follow(int layer) {
    layer_id = layer;
    set_checked(layer_property(layer_id, bit, 0) != 0);
}

void LayerParamCheck::on_layer_property_changed(const KvLayerPropertyChange& change) {
    if (change.layer_id == layer_id && reports(change, bit)) follow(layer_id);
}

void LayerParamCheck::on_toggled() { set_layer_property(layer_id, bit, checked ? 1 : 0); }

// Without this the box would go on showing, and writing to, a layer of the picture that was active
// before.
void ActiveLayerParamCheck::on_active_picture_changed(int picture) { follow(picture_active_layer(picture)); }

// ---- Opacity --------------------------------------------------------------------------------

LayerOpacitySlider::LayerOpacitySlider() {
    label = opacity_caption;
    // The slider runs in the program's own 0 to 255 range and only its display is scaled to 100,
    // so a stored 51 stands for 20 percent and nothing has to be converted on writing.
    minimum = 0;
    maximum = 255;
    display_max = 100;
    scaled_display = true;
    // What the program reports for no layer, until the active layer is known.
    value = layer_property(layer_id, 2, 0);
}

void LayerOpacitySlider::follow(int layer) {
    layer_id = layer;
    set_value(layer_property(layer_id, 2, 0));
}

void LayerOpacitySlider::on_layer_property_changed(const KvLayerPropertyChange& change) {
    if (change.layer_id == layer_id && change.opacity) follow(layer_id);
}

// The cast cuts off the fraction of a drag position: 127.9 is written as 127.
void LayerOpacitySlider::on_value_changed() { set_layer_property(layer_id, 2, int(value)); }

void ActiveLayerOpacitySlider::on_active_picture_changed(int picture) { follow(picture_active_layer(picture)); }

// ---- Blend modes ----------------------------------------------------------------------------

LayerBlendModeList::BlendModeCtrl::BlendModeCtrl(LayerBlendModeList* list, std::string mode_name, int code)
    : owner(list), name(std::move(mode_name)), blend_code(code) {}

void LayerBlendModeList::BlendModeCtrl::on_paint(LGraphics* g) {
    // The layer's mode is looked up at paint time through the owner, so entries built once stay
    // right when the owner moves to another layer. A hovered current mode gets both tints, with
    // the text on top.
    if (blend_code_of(owner->layer_id) == blend_code) g->fill_rect({0, 0, width, height}, {0, 1, 0, 0.15f});
    if (input_enabled && LControlManager::is_hovered(this)) g->fill_rect({0, 0, width, height}, {0, 0, 1, 0.2f});
    g->draw_text(name, {4, 0, width - 4, height}, {0, 0, 0, 1}, 0, owner->text_format.get());
}

void LayerBlendModeList::BlendModeCtrl::on_left_down(LMouseEvent*) {
    set_layer_property(owner->layer_id, 4, blend_code);
    // The owner's two lists hold the entries by shared pointer, so closing the popup does not
    // destroy the entry whose handler is running.
    close_popups();
}

LayerBlendModeList::LayerBlendModeList() { set_rect({x, y, 100, 20}); }

void LayerBlendModeList::set_layer(int layer) {
    layer_id = layer;
    invalidate();
}

void LayerBlendModeList::on_layer_property_changed(const KvLayerPropertyChange& change) {
    if (change.layer_id == layer_id && change.blend) invalidate();
}

void LayerBlendModeList::on_paint(LGraphics* g) {
    // With no valid layer nothing is drawn, not even the box.
    if (!is_layer_valid(layer_id)) return;
    g->fill_rect({0, 0, width, height}, {1, 1, 1, 0.2f});
    g->draw_rect({0, 0, width, height}, {0, 0, 0, 0.2f});
    const std::string name = blend_mode_name(picture_mode(layer_picture(layer_id)), blend_code_of(layer_id));
    g->draw_text(name, {4, 0, width - 4, height}, {0, 0, 0, 1}, 0, text_format.get());
}

void LayerBlendModeList::add_mode(const std::string& name, int code) {
    // Reads cached_scale, so show_popup has to store the new scale before it calls this. A scale
    // of 150 gives entries 30 high.
    const float h = 20 * cached_scale / 100.0f;
    // Each list gets an entry object of its own, so the layer and folder lists share no controls.
    for (const std::shared_ptr<LContainer>& list : {layer_list, folder_list}) {
        auto mode = std::make_shared<BlendModeCtrl>(this, name, code);
        mode->set_rect({mode->x, mode->y, mode->width, h});
        list->add_child(mode);
    }
}

void LayerBlendModeList::show_popup() {
    const int scale = host_config_int(layer_panel_scale_key, 100);
    const int mode = picture_mode(layer_picture(layer_id));
    if (mode != cached_mode || scale != cached_scale) {
        // The entries depend on the mode set and the scale alone, not on the layer, which is why
        // these two values decide about a rebuild.
        cached_mode = mode;
        cached_scale = scale;
        layer_list = std::make_shared<LContainer>();
        folder_list = std::make_shared<LContainer>();
        // Added before the loop to stand first, and only to the folder list. It is not part of
        // mode_count, so the height below adds one for folders.
        auto pass = std::make_shared<BlendModeCtrl>(this, pass_through_name, pass_through_code);
        pass->set_rect({pass->x, pass->y, pass->width, 20 * scale / 100.0f});
        folder_list->add_child(pass);
        mode_count = blend_mode_count(mode);
        for (int i = 0; i < mode_count; ++i) {
            const int code = blend_mode_key(mode, i);
            add_mode(blend_mode_name(mode, code), code);
        }
    }
    if (!is_layer_valid(layer_id)) return;
    set_layer(layer_id);
    const bool folder = is_folder(layer_id);
    const std::shared_ptr<LContainer>& list = folder ? folder_list : layer_list;
    const LPoint at = screen_position();
    const float s = scale / 100.0f;
    // If the spacing were 2, a folder with ten modes at scale 150 would get (2 + 20) * 11 * 1.5 +
    // 10 = 373.
    const float h = (list->spacing() + 20) * float(mode_count + (folder ? 1 : 0)) * s + 10;
    // The qualification is needed: inside the class the plain name finds the member without
    // parameters, which hides the free function.
    kvdevu::show_popup(list, {at.x, at.y + height}, {width, h});
}

void ActiveLayerBlendModeList::on_active_picture_changed(int picture) { set_layer(picture_active_layer(picture)); }

}  // namespace kvdevu
