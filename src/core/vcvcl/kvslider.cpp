/*
 * Turns mouse positions into slider values and draws the result. A press or drag goes through
 * apply_position, the virtual position_to_value, set_value and notify_changed, so the curved
 * slider replaces just the two mappings and the table behind them. The state field decides what a
 * left release means: the end of a drag or the commit of typed text. Setting the value or range
 * from code repaints but notifies nobody.
 */
#include "core/vcvcl/kvslider.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/tmenu.h"
#include "core/vcvcl/toolkit_services.h"
#include "paint/base/kv_bad_alloc.h"

namespace {

// "MSゴシック" in code page 932.
constexpr const char kDefaultFace[] = "MS\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr int kInset = 5;

// std::stod stops at the first character it cannot use, so the count of used characters is what
// rejects "12a"; text without a leading number throws inside stod itself.
double parse_number(const std::string& text) {
    size_t used = 0;
    const double v = std::stod(text, &used);
    if (used != text.size()) throw std::invalid_argument("not a number");
    return v;
}

}  // namespace

TKVSlider::TKVSlider()
    : font_size(ui_config_int("slider_font_size", 8)), font_face(ui_config_string("slider_font_name", kDefaultFace)) {
    set_bounds(x, y, width, ui_config_int("slider_height", 20));
}

// Linear, with kInset pixels free at both ends: on a 210 pixel track with range 0 to 100, value 50
// gives 200 / 100 * 50 + 5 = 105. An empty range would divide by zero, so the knob stays at the
// left end.
double TKVSlider::value_to_position(double v) {
    if (maximum - minimum == 0) return kInset;
    return (track_width() - 2 * kInset) / (maximum - minimum) * (v - minimum) + kInset;
}

double TKVSlider::position_to_value(double px, double) {
    const int span = track_width() - 2 * kInset;
    if (span == 0) return maximum;
    return std::clamp((maximum - minimum) / span * (px - kInset) + minimum, minimum, maximum);
}

// The bound parameter is stored before the callback runs, so the callback can already read the new
// number. Tag 0 means no parameter is bound.
void TKVSlider::notify_changed() {
    if (tag != 0 && toolkit_config().set_number_param) toolkit_config().set_number_param(tag, value);
    if (change_callback && callback_object) change_callback(callback_object, this);
    after_change();
}

void TKVSlider::set_range(double new_minimum, double new_maximum) {
    minimum = new_minimum;
    maximum = new_maximum;
    value = std::min(maximum, std::max(minimum, value));
    invalidate();
}

void TKVSlider::set_value(double v) {
    v = std::min(maximum, std::max(minimum, v));
    // steps counts divisions per unit, not over the range: with 4 steps, 2.6 becomes trunc(10.4) /
    // 4 = 2.5.
    if (steps > 0) v = std::trunc(steps * v) / steps;
    const double old = value;
    value = v;
    if (maximum != 0 && v != old) invalidate();
}

std::string TKVSlider::format_value(double v) {
    const long long k = static_cast<long long>(std::fabs(v) * 10);
    std::string text = v < 0 ? "-" : "";
    text += std::to_string(k / 10);
    if (k % 10 != 0) text += "." + std::to_string(k % 10);
    return text;
}

void TKVSlider::apply_position(double p, double py) {
    const double v = position_to_value(p, py);
    if (v == value) return;
    set_value(v);
    notify_changed();
}

void TKVSlider::on_left_down(int px, int py, WPARAM) {
    if (px >= track_width()) {
        if (popup_menu) {
            // The press has already captured the mouse in mouse_message; the capture is given up
            // so that the menu can receive the mouse.
            if (toolkit_captured_window()) {
                toolkit_captured_window() = nullptr;
                ReleaseCapture();
            }
            const POINT origin = client_origin_to_screen();
            popup_menu->show(origin.x, origin.y + height, window);
        }
        state = 0;
        return;
    }
    state = 1;
    dragging = true;
    fine = held_modifiers().shift;
    anchor_x = px;
    apply_position(px, py);
}

void TKVSlider::on_left_drag(int px, int py, WPARAM) {
    if (state != 1) return;
    const bool shift = held_modifiers().shift;
    if (!fine && shift) {
        anchor_x = px;
        fine = true;
    }
    // With shift held the knob covers an eighth of the distance from the anchor: anchor 100 and
    // mouse 140 give 105. Pressing shift during a drag moves the anchor to the mouse, so slowing
    // down starts from there.
    const double p = shift ? anchor_x + (px - anchor_x) * 0.125 : px;
    apply_position(p, py);
}

// State and text are reset before parsing, so a number that throws still leaves the slider idle.
// The typed number is in display units: 50 with maximum 1 and display_maximum 100 sets 0.5.
void TKVSlider::commit_typed_text() {
    state = 0;
    const std::string text = typed_text;
    typed_text.clear();
    if (text.empty() || text == "." || text == "-") return;
    set_value(parse_number(text) * maximum / display_maximum);
    notify_changed();
}

void TKVSlider::on_left_up(int, int, WPARAM) {
    if (state == 2) {
        commit_typed_text();
        return;
    }
    if (state != 1) return;
    // Cleared before the callback, which can thus tell the final call from those made during the
    // drag.
    dragging = false;
    if (change_callback && callback_object) change_callback(callback_object, this);
    after_change();
    state = 0;
}

void TKVSlider::on_right_down(int, int, WPARAM) {
    state = 2;
    typed_text.clear();
    dragging = false;
}

void TKVSlider::on_paint() {
    c_canvas guard(canvas);
    // A quarter of the height is the layout unit: at height 20 the groove lies around y 15 and the
    // knob spans y 10 to 20.
    const int q = height / 4, w = track_width();
    const double v = std::clamp(state == 2 ? typed_value : value, minimum, maximum);
    canvas->font_face = font_face;
    canvas->font_size = font_size;
    canvas->brush_color = TCanvas::kButtonFace;
    canvas->fill_rect(client_rect());
    canvas->font_color = enabled ? 0x000000 : 0x808080;
    canvas->text_out(q, 0, caption);
    canvas->sunken_frame(q, height - q - 1, w - q, height - q + 1);
    const int knob = static_cast<int>(value_to_position(v));
    canvas->rectangle(knob - 3, height - 2 * q, knob + 3, height);
    canvas->raised_frame(knob - 3, height - 2 * q, knob + 3, height);
    const double shown = display_maximum != maximum ? v / maximum * display_maximum : v;
    const std::string text = format_value(shown) + suffix;
    canvas->text_out(w - canvas->text_extent(text).cx - q, 0, text);
}

// The base constructor cannot reach this class's on_resize, so the first table is built here.
TKVSlider2::TKVSlider2() { on_resize(); }

void TKVSlider2::on_resize() {
    const int n = 8 * track_width() - 80;
    if (n <= 0) {
        table.clear();
        return;
    }
    try {
        table.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        table.clear();
        throw paint::kv_bad_alloc();
    }
    // Entries rise from 0 to nearly base^100 - 1, about 49.5 for base 1.04. They must ascend,
    // because value_to_position searches them by bisection.
    for (int i = 0; i < n; ++i) table[static_cast<size_t>(i)] = std::pow(base, i * 100.0 / n) - 1;
    table_top = table.back();
}

double TKVSlider2::position_to_value(double px, double py) {
    // Without a table (a track of 10 pixels or less) the mapping is linear.
    if (table.empty()) return TKVSlider::position_to_value(px, py);
    const int n = static_cast<int>(table.size());
    const int k = std::max(0, static_cast<int>((px - kInset) * 8));
    double v = value;
    if (table_top - table_bottom != 0)
        v = (maximum - minimum) * table[static_cast<size_t>(std::min(k, n - 1))] / (table_top - table_bottom) + minimum;
    return std::clamp(v, minimum, maximum);
}

double TKVSlider2::value_to_position(double v) {
    if (table.empty()) return TKVSlider::value_to_position(v);
    double d = v - minimum;
    if (maximum - minimum != 0) d = d * (table_top - table_bottom) / (maximum - minimum);
    // The first entry not below the scaled value marks the knob; dividing its index by 8 turns
    // entries back into whole pixels.
    const auto found = std::lower_bound(table.begin(), table.end(), d);
    const int i = found == table.end() ? static_cast<int>(table.size()) - 1 : static_cast<int>(found - table.begin());
    return i / 8 + kInset;
}
