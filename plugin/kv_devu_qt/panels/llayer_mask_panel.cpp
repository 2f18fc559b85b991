/*
 * Shows the program's layer-mask state and passes the user's changes back to it. The check box
 * polls its command's state on idle, the grey slider refreshes on notifications, and both read the
 * program again after an edit instead of relying on what was asked for. The six command buttons
 * are tied together by index: the command table, the creation loop, the button lookup and the
 * layout use the same order. The panel's idle handler rescales the rows, the button block and the
 * shared text format when the scale setting changes.
 */
#include "kv_devu_qt/panels/llayer_mask_panel.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/scale_popup.h"

namespace kvdevu {

namespace {

// Code page 932 texts: "編集 レイヤーマスク" (edit layer mask), "LM色" (mask colour) and
// "レイヤーマスクパネル 倍率" (layer-mask panel magnification).
constexpr const char* edit_caption = "\x95\xD2\x8FW \x83\x8C\x83" "C\x83\x84\x81[\x83}\x83X\x83N";
// The literal is split because F is a hexadecimal digit and would otherwise be read as part of the
// escape before it. The same goes for the C after \x83 in the other captions.
constexpr const char* grey_caption = "LM\x90" "F";
constexpr const char* scale_caption =
    "\x83\x8C\x83" "C\x83\x84\x81[\x83}\x83X\x83N\x83p\x83l\x83\x8B \x94{\x97\xA6";

// The arrows "→" read "\x81\xA8".
struct MaskCommand {
    int id;
    const char* label;
};
// The first three entries fill the upper row and the last three the lower one. Reordering them
// means reordering the lists in the LayerMaskButtons constructor and in button as well; index 4,
// for example, is command 1397, add_selection_to_mask, in the middle of the lower row.
constexpr MaskCommand mask_commands[6] = {
    {1393, "LM\x81\xA8S"},  {1395, "LM\x81\xA8S+"}, {1396, "LM\x81\xA8S-"},
    {1394, "S\x81\xA8LM"},  {1397, "S\x81\xA8LM+"}, {1398, "S\x81\xA8LM-"},
};

// Only the low byte of the state is the grey level.
int mask_grey() { return host_app_state(0, 0) & 0xFF; }

}  // namespace

// ---- Edit check -----------------------------------------------------------------------------

PaintLayerMaskCheck::PaintLayerMaskCheck() : LCheckBox(edit_caption) {}

void PaintLayerMaskCheck::follow_checked() {
    // The host call fills two integers; the second is used here as the checked flag.
    int state[2];
    host_command_state(command_id, state);
    set_checked(state[1] != 0);
}

void PaintLayerMaskCheck::on_idle(const LIdleEvent*) {
    follow_checked();
    follow_command_enabled(*this, command_id);
}

void PaintLayerMaskCheck::on_toggled() {
    host_run_command(command_id);
    follow_checked();
}

// ---- Grey slider ----------------------------------------------------------------------------

LayerMaskColorSlider::LayerMaskColorSlider() {
    label = grey_caption;
    minimum = 0;
    maximum = 255;
    // The value itself stays in 0 to 255 and only the display is scaled, so 51 shows as 20.
    display_max = 100;
    scaled_display = true;
    value = mask_grey();
}

void LayerMaskColorSlider::refresh() {
    const bool transparent = host_app_state(4, 0) != 0 && host_app_state(2, 0) != 0;
    const int level = transparent ? 0 : mask_grey();
    if (level != value) value = level;
    invalidate();
}

void LayerMaskColorSlider::on_app_state_changed(int type) {
    // Type 4 is the mask-editing state, one of the two flags refresh tests.
    if (type == 4) refresh();
}

void LayerMaskColorSlider::on_value_changed() {
    host_color_slot_op(0, int(value) & 0xFF);
    const int level = mask_grey();
    if (level == value) return;
    value = level;
    invalidate();
}

// ---- Command block --------------------------------------------------------------------------

LayerMaskButtons::LayerMaskButtons() {
    // Pointers to the members let one loop create and add all six buttons while each keeps its
    // named field.
    std::shared_ptr<CmdButton>* fields[6] = {&mask_to_selection,  &add_mask_to_selection,  &subtract_mask_from_selection,
                                             &selection_to_mask, &add_selection_to_mask, &subtract_selection_from_mask};
    for (int i = 0; i < 6; ++i) {
        *fields[i] = make_cmd_button(mask_commands[i].id);
        (*fields[i])->dock = 0;
        add_child(*fields[i]);
    }
    for (int i = 0; i < 6; ++i) (*fields[i])->set_label(mask_commands[i].label);
    set_rect({x, y, 100, 60});
}

// i must be 0 to 5, counted along the upper row and then the lower one.
std::shared_ptr<CmdButton> LayerMaskButtons::button(int i) {
    std::shared_ptr<CmdButton> list[6] = {mask_to_selection,  add_mask_to_selection,  subtract_mask_from_selection,
                                          selection_to_mask, add_selection_to_mask, subtract_selection_from_mask};
    return list[i];
}

// Works in units of a sixtieth of the height. At height 60 the buttons are 48 by 18, the columns
// start at 2, 54 and 108, and the rows at 2 and 20. The gap after the first column is 4 and after
// the second 6. The control's width plays no part.
void LayerMaskButtons::layout(LLayoutContext*) {
    const float u = height / 60;
    for (int row = 0; row < 2; ++row) {
        float bx = 2 * u;
        for (int column = 0; column < 3; ++column) {
            const std::shared_ptr<CmdButton> b = button(row * 3 + column);
            b->set_rect({bx, row == 0 ? 2 * u : 20 * u, 48 * u, 18 * u});
            bx += b->width + (column == 0 ? 4 * u : 6 * u);
        }
    }
}

// ---- Menu -----------------------------------------------------------------------------------

LayerMaskPopupButton::LayerMaskPopupButton() {
    set_label(">");
    set_rect({x, y, 20, 20});
    on_press = [this](LMouseEvent* e) { show_menu(e->x, e->y); };
}

void LayerMaskPopupButton::show_menu(float px, float py) {
    // The container is created before add_scale_slider, which dereferences it, and the slider made
    // there is needed by the call below.
    if (!menu) {
        menu = std::make_shared<LContainer>();
        add_scale_slider();
    }
    show_scale_menu(*this, menu, *scale_slider, layer_mask_panel_scale_key, px, py);
}

void LayerMaskPopupButton::add_scale_slider() {
    scale_slider = add_scale_slider_to(*menu, scale_caption, layer_mask_panel_scale_key);
}

// ---- Panel ----------------------------------------------------------------------------------

LLayerMaskPanel::LLayerMaskPanel() {
    text_format = std::make_shared<LTextFormat>(LTextFormat{"layer_text", L"Verdana", 12});
    check_row = std::make_shared<LContainer>();
    check_row->spacing_ = 0;
    check_row->request_layout();

    popup_button = std::make_shared<LayerMaskPopupButton>();
    popup_button->dock = 3;
    popup_button->max_height = 20;
    popup_button->text_format = text_format;
    check_row->add_child(popup_button);

    edit_check = std::make_shared<PaintLayerMaskCheck>();
    edit_check->text_format = text_format;
    check_row->add_child(edit_check);
    add_child(check_row);

    grey_slider = std::make_shared<LayerMaskColorSlider>();
    grey_slider->text_format = text_format;
    add_child(grey_slider);

    mask_buttons = std::make_shared<LayerMaskButtons>();
    // The buttons exist once LayerMaskButtons is constructed, so the shared format can be handed
    // to them here.
    for (int i = 0; i < 6; ++i) mask_buttons->button(i)->text_format = text_format;
    add_child(mask_buttons);
}

// At a setting of 200, f is 2: the rows become 40 high, the text 24 and the button block 120,
// which gives its layout a unit of 2. An unchanged setting returns early, so an idle tick normally
// costs one lookup.
void LLayerMaskPanel::on_idle(const LIdleEvent*) {
    const int s = host_config_int(layer_mask_panel_scale_key, 100);
    if (s == scale) return;
    scale = s;
    const float f = s / 100.0f;
    popup_button->max_height = 20 * f;
    popup_button->set_rect({popup_button->x, popup_button->y, 20 * f, 20 * f});
    for (LControl* row : {static_cast<LControl*>(check_row.get()), static_cast<LControl*>(edit_check.get()),
                          static_cast<LControl*>(grey_slider.get())})
        row->set_height(20 * f);
    mask_buttons->set_height(60 * f);
    text_format->size = 12 * f;
    request_layout();
    invalidate_layout();
}

std::shared_ptr<LTextFormat> LLayerMaskPanel::find_text_format(std::string) {
    // The setting is read here rather than taken from scale, so the size is current even before
    // the next idle tick. The division is on integers: 110 gives 1320 / 100, which is 13.
    text_format->size = host_config_int(layer_mask_panel_scale_key, 100) * 12 / 100;
    return text_format;
}

}  // namespace kvdevu
