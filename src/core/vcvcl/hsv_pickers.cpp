/*
 * Draws the hue strip and the saturation/value square, and turns presses and drags on them into
 * colours. A press runs through apply to apply_picked_color and the colour manager; the listeners
 * bring a changed colour back to on_color_changed, which repaints. Strip and square hold no colour
 * of their own: both start from the manager's active colour and replace only the components they
 * edit. The end of the file swaps the picker style in the listed hosts.
 */
#include "core/vcvcl/hsv_pickers.h"

#include <algorithm>
#include <cmath>

#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/toolkit_services.h"
#include "core/vcvcl/v_hsv_ctrl2.h"

namespace {

constexpr const char* kMarkRows[13] = {
    "0000111110000", "0001111111000", "0011222221100", "0112111112110", "0121100011210",
    "0121000001210", "0121000001210", "0121000001210", "0121100011210", "0112111112110",
    "0011222221100", "0001111111000", "0000111110000"};

// The position must lie inside the image, as at() does no range check.
void put(toolkit_dib& image, int px, int py, paint::Rgb c) {
    uint8_t* p = image.at(px, py);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

bool value_inverted() { return number_param(kParamValueInverted) != 0; }

}  // namespace

scoped_color_listener::scoped_color_listener(paint::ColorListener* listener)
    : listener_(listener), manager_(paint::get_color_mgr()) {
    // Without a manager at construction the listener stays unregistered, even if one is set later.
    if (manager_) manager_->add_listener(listener_);
}

scoped_color_listener::~scoped_color_listener() {
    // Once another manager has been set, the stored pointer may no longer be valid, so it is
    // compared but not used.
    if (manager_ && manager_ == paint::get_color_mgr()) manager_->remove_listener(listener_);
}

void apply_picked_color(paint::Hsv colour) {
    paint::ColorMgr* manager = paint::get_color_mgr();
    if (!manager) return;
    if (modifiers_match_key_text(held_modifiers(), "alt")) manager->set_back_hsv(colour);
    else manager->set_select_hsv(colour);
}

void draw_cursor_mark(TCanvas* canvas, int cx, int cy) {
    // The pattern is 13 by 13, so starting 6 to the left and 6 above puts its middle cell on (cx,
    // cy).
    for (int row = 0; row < 13; ++row) canvas->draw_pattern_row(cx - 6, cy - 6 + row, kMarkRows[row]);
}

THCtrl::THCtrl() { erase_background = true; }

void THCtrl::rebuild(int length) {
    if (image && image->width == length) return;
    image = std::make_unique<toolkit_dib>(length, 10);
    for (int j = 0; j < length; ++j) {
        // j stays below length, so the hue stays below 360: length 180 ends at 358. A length of 0
        // skips the loop and its division.
        const paint::Rgb c = paint::hsv_to_rgb(paint::Hsv{j * 360 / length, 255, 255});
        for (int i = 0; i < 10; ++i) put(*image, j, i, c);
    }
}

void THCtrl::on_color_changed(const paint::Color&) {
    if (window) on_paint();
}

void THCtrl::on_paint() {
    c_canvas guard(canvas);
    canvas->blit_dib(image.get(), 0, 0);
    draw_cursor_mark(canvas, paint::get_select_color_hsv().hue * width / 360, height / 2);
}

void THCtrl::apply(int px) {
    if (width <= 0) return;
    // With width 200, position 50 gives hue 90. A drag can leave the strip: position 200 would
    // give 360 and is held at 359, and negative positions give 0.
    const int hue = std::min(359, std::max(0, static_cast<int>(px * 360.0 / width)));
    // Saturation and value come from the active colour even when alt sends the result to the back
    // colour.
    paint::Hsv colour = paint::get_select_color_hsv();
    colour.hue = hue;
    apply_picked_color(colour);
}

void THCtrl::on_left_down(int px, int py, WPARAM) {
    press = POINT{px, py};
    apply(px);
}

void THCtrl::on_left_drag(int px, int, WPARAM) { apply(px); }

TSVCtrl::TSVCtrl() { erase_background = true; }

void TSVCtrl::rebuild(int a, int hue) {
    const bool inverted = value_inverted();
    // The image depends only on side, hue and inversion, so changes of saturation or value reuse
    // it.
    if (image && image->width == a && built_hue == hue && built_inverted == inverted) return;
    image = std::make_unique<toolkit_dib>(a, a);
    for (int i = 0; i < a; ++i) {
        // i * 256 / a stays at or below 255 because i is below a, so the value fits a byte. Row 0
        // is the top: value 0, or 255 when inverted.
        const int v = inverted ? 255 - i * 256 / a : i * 256 / a;
        for (int j = 0; j < a; ++j) {
            const paint::Hsv hsv{hue, static_cast<uint8_t>(j * 256 / a), static_cast<uint8_t>(v)};
            put(*image, j, i, paint::hsv_to_rgb(hsv));
        }
    }
    built_hue = hue;
    built_inverted = inverted;
}

void TSVCtrl::on_color_changed(const paint::Color& colour) {
    // Keeps the side already built; the control's width serves only before the first build.
    rebuild(image ? image->width : width, colour.hsv.hue);
    if (window) on_paint();
}

void TSVCtrl::on_paint() {
    c_canvas guard(canvas);
    canvas->blit_dib(image.get(), 0, 0);
    const paint::Hsv hsv = paint::get_select_color_hsv();
    const int v = value_inverted() ? 255 - hsv.value : hsv.value;
    // Dividing by 256 keeps the mark's centre inside: at width 200, saturation 128 lands at 100
    // and 255 at 199.
    draw_cursor_mark(canvas, hsv.saturation * width / 256, v * height / 256);
}

void TSVCtrl::apply(int px, int py) {
    if (width <= 0 || height <= 0) return;
    // The reverse of the mark's position: at width 200, position 100 gives 128, and 200 gives 256,
    // held at 255.
    const int s = static_cast<int>(std::max(0.0, std::min(255.0, px * 256.0 / width)));
    int v = static_cast<int>(std::max(0.0, std::min(255.0, py * 256.0 / height)));
    if (value_inverted()) v = 255 - v;
    paint::Hsv colour = paint::get_select_color_hsv();
    // The inversion parameter may have changed since the image was built; rebuilding makes the
    // picture agree with the axis just used for v.
    if (built_inverted != value_inverted()) rebuild(image ? image->width : width, colour.hue);
    colour.saturation = static_cast<uint8_t>(s);
    colour.value = static_cast<uint8_t>(v);
    apply_picked_color(colour);
    invalidate();
}

void TSVCtrl::on_left_down(int px, int py, WPARAM) {
    press = POINT{px, py};
    apply(px, py);
}

void TSVCtrl::on_left_drag(int px, int py, WPARAM) { apply(px, py); }

namespace hsv_old {

THSVControl::THSVControl() : square(std::make_unique<TSVCtrl>()), strip(std::make_unique<THCtrl>()) {
    erase_background = true;
    focus_on_click = false;
    square->set_parent(this);
    strip->set_parent(this);
    set_size(number_param(kParamPickerSize));
}

void THSVControl::set_size(int a) {
    square->rebuild(a, paint::get_select_color_hsv().hue);
    strip->rebuild(a);
    square->set_bounds(5, 5, a, a);
    // Reads square->height, so the square's bounds must be set first. With a = 200 the strip
    // starts at 210 and takes the last ten rows of the 220-pixel picker.
    strip->set_bounds(5, square->height + 10, a, 10);
    set_bounds(x, y, a + 10, a + 20);
}

}  // namespace hsv_old

// The caller owns the result. This is the picker hsv_old::THSVControl, not the global THSVControl,
// which is the host.
THSVControlBase* THSVControl_create() { return new hsv_old::THSVControl(); }

void toggle_hsv_picker_style() {
    const int style = (number_param(kParamPickerStyle) + 1) % 2;
    // The setter is optional; the hosts below follow the local style either way.
    if (toolkit_config().set_number_param) toolkit_config().set_number_param(kParamPickerStyle, style);
    paint::ColorMgr* manager = paint::get_color_mgr();
    if (!manager) return;
    for (int i = 0; i < manager->picker_hosts.size(); ++i) {
        THSVControl* host = manager->picker_hosts[i];
        // The old picker goes first, so its listeners are unregistered before the new one is
        // built.
        host->picker.reset();
        if (style == 1) {
            host->margin = 5;
            host->picker = std::make_unique<v_hsv_ctrl2>();
            host->picker->set_bounds(5, 5, host->picker->width, host->picker->height);
            host->picker->set_parent(host);
            host->picker->set_size(std::min(host->avail_width - 10, host->avail_height - 10));
        } else {
            host->margin = 0;
            host->picker.reset(THSVControl_create());
            host->picker->set_parent(host);
            // This picker adds 10 to the width and 20 to the height of its side: 300 x 300
            // available gives side 280 and a picker of 290 x 300.
            host->picker->set_size(std::min(host->avail_width - 10, host->avail_height - 20));
        }
    }
}
