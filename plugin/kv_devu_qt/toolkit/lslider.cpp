/*
 * Maps a pointer's x to a value, limits it to the range, reports it and repaints. The three mouse
 * handlers share set_value_from_input, where the dragging flag decides between a drag step and a
 * commit. The setters used by other code change the value without calling any callback.
 */
#include "kv_devu_qt/toolkit/lslider.h"

#include <algorithm>

#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace kvdevu {

namespace {

// How old a move's message may be, in ms, before the move is dropped.
constexpr DWORD stale_move_ms = 100;

}  // namespace

std::string format_tenths(double x) {
    // For 12.34, a is 123 and b is 120, which gives "12" and "3"; for 12 both are 120 and the
    // point is left out.
    const long long a = static_cast<long long>(x * 10);
    const long long b = static_cast<long long>(x) * 10;
    if (a == b) return std::to_string(a / 10);
    return std::to_string(a / 10) + "." + std::to_string(a - b);
}

std::string LSlider::value_text() { return format_tenths(scaled_display ? value * display_max / maximum : value); }

void LSlider::on_paint(LGraphics* g) {
    // An empty range would divide by zero below, so nothing is painted, not even the label.
    if (maximum == minimum) return;
    const float w = width, h = height;
    const LColor disabled_track{190 / 255.0f, 190 / 255.0f, 190 / 255.0f, 1};
    const LColor disabled_bar{180 / 255.0f, 180 / 255.0f, 180 / 255.0f, 1};
    g->fill_rect({0, 0, w, h}, input_enabled ? track_color : disabled_track);
    const double fraction = (value - minimum) / (maximum - minimum);
    g->fill_rect({0, 0, static_cast<float>(fraction * w), h}, input_enabled ? bar_color : disabled_bar);
    const LColor text{0, 0, 0, 0.9f};
    g->draw_text(label, {0, 0, w, h}, text, 0, text_format.get());
    g->draw_text(value_text(), {0, 0, w, h}, text, 2, text_format.get());
}

double LSlider::value_at(float x) const {
    if (width == 0) return minimum;
    const float fraction = x / width;
    return static_cast<double>(fraction) * (maximum - minimum) + minimum;
}

void LSlider::on_left_down(LMouseEvent* e) {
    // Set before the value is reported, so that the press counts as a drag step; the release
    // clears it first to report a commit.
    dragging = true;
    set_value_from_input(value_at(e->x));
}

void LSlider::on_mouse_move(LMouseEvent* e) {
    if (!e->left_down) return;
    const DWORD age = timeGetTime() - static_cast<DWORD>(GetMessageTime());  // wraps with the clock
    // A dropped move does not affect the final value, which the release takes from its own
    // position.
    if (age >= stale_move_ms) return;
    set_value_from_input(value_at(e->x));
}

void LSlider::on_left_up(LMouseEvent* e) {
    dragging = false;
    set_value_from_input(value_at(e->x));
}

void LSlider::set_value_from_input(double v) {
    // A pointer beyond the edge gives a value outside the range: x 250 on a width of 200 maps to
    // 125 of 100 and is cut to 100.
    v = std::min(std::max(v, minimum), maximum);
    // Stored before the callbacks run, so they read the new value from the slider.
    value = v;
    if (dragging) {
        if (on_drag) on_drag(this);
        on_value_dragged();
    } else {
        if (on_change) on_change(this);
        on_value_committed();
    }
    invalidate();
}

void LSlider::set_value(double v) {
    if (value == v) return;
    value = v;
    invalidate();
}

void LSlider::set_label(std::string text) {
    label = std::move(text);
    invalidate();
}

void LSlider::set_minimum(double m) {
    minimum = m;
    value = std::max(value, m);
    invalidate();
}

void LSlider::set_maximum(double m) {
    maximum = m;
    value = std::min(value, m);
    invalidate();
}

}  // namespace kvdevu
