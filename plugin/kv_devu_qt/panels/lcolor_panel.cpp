/*
 * Connects the colour controls to the program's colour slots and lays them out at the configured
 * scale. The controls store no colour of their own beyond a slider's position: painting,
 * refreshing and editing all go through the host calls for the slot that is active at that moment.
 * Edits are written to the program, and the sliders then read back what it holds. Swatch clicks
 * change the active slot or the transparent mode, and the change callbacks only repaint or reorder
 * swatches. The panel's idle handler compares the scale setting with the last one applied and
 * resizes the parts when they differ.
 */
#include "kv_devu_qt/panels/lcolor_panel.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/scale_popup.h"
#include "kv_devu_qt/toolkit/host_tables.h"

namespace kvdevu {

namespace {

// The program's command that switches its transparent-colour mode.
constexpr int transparent_mode_command = 4176;

// "カラーパネル 倍率" (colour panel magnification), code page 932.
constexpr const char* scale_slider_caption = "\x83J\x83\x89\x81[\x83p\x83l\x83\x8B \x94{\x97\xA6";

// The program paints transparent: transparent-colour mode, or mask editing with grey 0.
bool painting_transparent() {
    // State 4 is read as the mask-editing flag, state 2 as transparent-colour mode, and the low
    // byte of state 0 as the mask grey. A grey of 0 counts only during mask editing, so outside it
    // state 2 alone decides.
    const bool mask_edit = host_app_state(4, 0) != 0;
    const bool grey_zero = (host_app_state(0, 0) & 0xFF) == 0;
    return (mask_edit && grey_zero) || host_app_state(2, 0) != 0;
}

}  // namespace

// ---- HSV control ----------------------------------------------------------------------------

LHsv HsvControl::get_hsv() {
    KvHostOps* ops = host_ops();
    // Without the host operation the control falls back to a default-constructed colour.
    if (!ops || !ops->get_color_hsv) return {};
    KvHsvColor c{};
    ops->get_color_hsv(&c, active_color_slot());
    // Saturation and value are narrowed to bytes here, while the hue is passed on as it is.
    return {c.h, uint8_t(c.s), uint8_t(c.v)};
}

void HsvControl::set_hsv(LHsv c) {
    KvHostOps* ops = host_ops();
    if (!ops || !ops->set_color_hsv) return;
    const KvHsvColor hsv{c.h, c.s, c.v};
    ops->set_color_hsv(active_color_slot(), &hsv);
}

void HsvControl::on_refresh() {
    // The colour may have been changed outside this control, so the triangle is marked dirty
    // before the repaint is asked for.
    triangle_dirty = true;
    invalidate();
}

// ---- Component sliders ----------------------------------------------------------------------

ColorComponentSlider::ColorComponentSlider(int which, const char* caption, LColor bar) : component(which) {
    minimum = 0;
    maximum = 255;
    dock = 2;
    label = caption;
    bar_color = bar;
    // program_value indexes by component, which the initialiser list has already set at this
    // point.
    set_value(program_value());
}

int ColorComponentSlider::program_value() {
    uint8_t rgb[3];
    host_color_rgb(active_color_slot(), rgb);
    return rgb[component];
}

// All three bytes are read first so that the write changes only this slider's component. The value
// is truncated: at 127.8 the byte sent is 127, and if the program keeps it, the read-back differs
// from 127.8 and the slider snaps to 127. When the host operation is missing nothing is written,
// and the same read-back returns the slider to the program's colour.
void ColorComponentSlider::on_value_changed() {
    uint8_t rgb[3];
    host_color_rgb(active_color_slot(), rgb);
    if (KvHostOps* ops = host_ops(); ops && ops->set_color_rgb) {
        rgb[component] = uint8_t(int(value));
        ops->set_color_rgb(active_color_slot(), rgb);
    }
    const int accepted = program_value();
    if (accepted != value) {
        value = accepted;
        invalidate();
    }
}

void ColorComponentSlider::on_refresh() {
    const int current = program_value();
    // The value is corrected only when it differs, but the repaint below happens in either case.
    if (current != value) value = current;
    invalidate();
}

// ---- Swatches -------------------------------------------------------------------------------

FBColorControl::FBColorControl()
    : foreground_swatch(std::make_shared<ColorControl>()),
      background_swatch(std::make_shared<ColorControl>()),
      transparent_swatch(std::make_shared<TpColorControl>()) {
    // 40 by 40 is the design size; the swatch positions below are in its units, and layout scales
    // the same numbers.
    set_rect({x, y, 40, 40});
    foreground_swatch->slot = 0;
    background_swatch->slot = 1;
    for (LControl* c : {static_cast<LControl*>(foreground_swatch.get()), static_cast<LControl*>(background_swatch.get()),
                        static_cast<LControl*>(transparent_swatch.get())})
        c->dock = 0;
    foreground_swatch->set_rect({4, 4, 20, 20});
    background_swatch->set_rect({18, 18, 20, 20});
    transparent_swatch->set_rect({0, 26, 12, 12});
    // The active slot's swatch lies later, painted over the other where they overlap.
    if (active_color_slot() != 0) {
        add_child(foreground_swatch);
        add_child(background_swatch);
    } else {
        add_child(background_swatch);
        add_child(foreground_swatch);
    }
    add_child(transparent_swatch);
}

// Scales the 40-unit design by the height alone. At height 80, u is 2, so the foreground lies at
// 8, 8 and the background at 36, 36, both 40 wide. In design units they span 4 to 24 and 18 to 38,
// which leaves a 6-unit square where the child order decides what shows.
void FBColorControl::layout(LLayoutContext*) {
    const float u = height / 40;
    foreground_swatch->set_rect({4 * u, 4 * u, 20 * u, 20 * u});
    background_swatch->set_rect({18 * u, 18 * u, 20 * u, 20 * u});
    transparent_swatch->set_rect({0, 26 * u, 12 * u, 12 * u});
}

void FBColorControl::on_color_changed(int slot) {
    if (slot == 0) foreground_swatch->invalidate();
    if (slot == 1) background_swatch->invalidate();
}

// Raising the active swatch restores the order chosen in the constructor. The transparent swatch
// ends at x 12 and starts at y 26, clear of both others, so its place in the order does not
// matter.
void FBColorControl::on_active_color_slot_changed() {
    switch (active_color_slot()) {
    case 0: foreground_swatch->bring_to_front(); break;
    case 1: background_swatch->bring_to_front(); break;
    default: break;
    }
}

void FBColorControl::on_transparent_mode_changed() { transparent_swatch->invalidate(); }

void FBColorControl::on_mask_grey_changed() { transparent_swatch->invalidate(); }

void FBColorControl::on_app_state_changed(int type) {
    // Type 4 is the mask-editing state that painting_transparent reads, so the red frame may have
    // to appear or go.
    if (type == 4) transparent_swatch->invalidate();
}

void FBColorControl::ColorControl::on_paint(LGraphics* g) {
    uint8_t rgb[3];
    host_color_rgb(slot, rgb);
    g->fill_rect({0, 0, width, height}, {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1});
}

void FBColorControl::ColorControl::on_left_down(LMouseEvent*) {
    host_color_slot_op(1, slot);
    // The command switches the mode, so it runs only while the mode is on; running it
    // unconditionally would turn the mode on when a colour is picked.
    if (host_app_state(2, 0) != 0) host_run_command(transparent_mode_command);
}

void FBColorControl::TpColorControl::on_paint(LGraphics* g) {
    // Two white quarters over a grey ground make the checker: top left and bottom right.
    const float w = width, h = height;
    g->fill_rect({0, 0, w, h}, {0.5f, 0.5f, 0.5f, 1});
    g->fill_rect({0, 0, w / 2, h / 2}, {1, 1, 1, 1});
    g->fill_rect({w / 2, h / 2, w / 2, h / 2}, {1, 1, 1, 1});
    if (painting_transparent()) g->draw_rect({0, 0, w, h}, {1, 0, 0, 1});
}

// There are three cases. Grey 0 during mask editing becomes 255 and the click ends there; grey 0
// outside mask editing becomes 255 and the command then runs; with another grey the command runs
// at once and the grey stays as it was.
void FBColorControl::TpColorControl::on_left_down(LMouseEvent*) {
    if ((host_app_state(0, 0) & 0xFF) == 0) {
        // Grey 255 also ends transparent-colour mode; in mask editing that is all.
        host_color_slot_op(0, 255);
        if (host_app_state(4, 0) != 0) return;
    }
    host_run_command(transparent_mode_command);
}

// ---- Scale popup ----------------------------------------------------------------------------

ColorPopupButton::ColorPopupButton() : LButton(">") {
    set_rect({x, y, 20, 20});
    on_press = [this](LMouseEvent* e) { show_popup(e->x, e->y); };
}

void ColorPopupButton::show_popup(float px, float py) {
    // The popup is built on the first press and kept for later ones. The container must exist
    // before build_popup, which adds to it, and build_popup must run before scale_slider is
    // dereferenced below.
    if (!popup_content) {
        popup_content = std::make_shared<LContainer>();
        build_popup();
    }
    show_scale_menu(*this, popup_content, *scale_slider, color_panel_scale_key, px, py);
}

void ColorPopupButton::build_popup() {
    scale_slider = add_scale_slider_to(*popup_content, scale_slider_caption, color_panel_scale_key);
}

// ---- Panel ----------------------------------------------------------------------------------

LColorPanel::LColorPanel() {
    background = {0.7f, 0.7f, 0.7f, 0};
    spacing_ = 3;
    // The button and the three sliders share this one format object, so changing its size in
    // on_idle reaches all of them.
    text_format = std::make_shared<LTextFormat>(LTextFormat{"color_text", L"Verdana", 12});
    set_layout(std::make_shared<LVerticalLinearLayout>());

    top_row = std::make_shared<LContainer>();
    top_row->spacing_ = 0;
    top_row->request_layout();
    popup_button = std::make_shared<ColorPopupButton>();
    popup_button->dock = 3;
    popup_button->max_height = 20;
    popup_button->text_format = text_format;
    top_row->add_child(popup_button);
    swatches = std::make_shared<FBColorControl>();
    swatches->dock = 1;
    // The row takes its height from the swatches, so they must have been constructed by now.
    top_row->set_height(swatches->height);
    top_row->add_child(swatches);
    add_child(top_row);

    hsv_control = std::make_shared<HsvControl>();
    add_child(hsv_control);

    r_slider = std::make_shared<RSlider>();
    g_slider = std::make_shared<GSlider>();
    b_slider = std::make_shared<BSlider>();
    for (LSlider* s : {static_cast<LSlider*>(r_slider.get()), static_cast<LSlider*>(g_slider.get()),
                       static_cast<LSlider*>(b_slider.get())})
        s->text_format = text_format;
    add_child(r_slider);
    add_child(g_slider);
    add_child(b_slider);
}

// scale starts at 100, matching the sizes the constructor sets, so the first tick does nothing at
// the default setting. At 150, f is 1.5: the swatches become 60 by 60, the sliders 30 high and the
// text 18. The layout is requested last, once the new sizes are in place.
void LColorPanel::on_idle(const LIdleEvent*) {
    const int s = host_config_int(color_panel_scale_key, 100);
    if (s == scale) return;
    scale = s;
    const float f = s / 100.0f;
    // Setting the height here is enough for the three inner swatches, since FBColorControl derives
    // its unit from it.
    swatches->set_rect({swatches->x, swatches->y, 40 * f, 40 * f});
    popup_button->max_height = 20 * f;
    popup_button->set_rect({popup_button->x, popup_button->y, 20 * f, 20 * f});
    top_row->set_rect({top_row->x, top_row->y, top_row->width, 40 * f});
    for (LSlider* slider : {static_cast<LSlider*>(r_slider.get()), static_cast<LSlider*>(g_slider.get()),
                            static_cast<LSlider*>(b_slider.get())})
        slider->set_rect({slider->x, slider->y, slider->width, 20 * f});
    text_format->size = 12 * f;
    request_layout();
    invalidate_layout();
}

}  // namespace kvdevu
