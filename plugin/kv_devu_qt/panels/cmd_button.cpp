/*
 * Ties buttons to program commands by polling. Both classes pass their idle tick to
 * follow_command_enabled, which copies the program's answer into input_enabled, and painting reads
 * that flag back for the opacity, the hover tint and the frame. A release goes straight to
 * host_run_command.
 */
#include "kv_devu_qt/panels/cmd_button.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"

namespace kvdevu {

void follow_command_enabled(LControl& button, int command_id) {
    int state[2];
    host_command_state(command_id, state);
    const bool enabled = state[0] != 0;
    // The tick comes round constantly, so an unchanged state must leave before the repaint.
    if (enabled == button.input_enabled) return;
    button.input_enabled = enabled;
    button.invalidate();
}

void CmdButton::on_idle(const LIdleEvent*) { follow_command_enabled(*this, command_id); }

void CmdButton::on_released() {
    host_run_command(command_id);
    close_popups();
}

void CmdBitmapButton::on_idle(const LIdleEvent*) { follow_command_enabled(*this, command_id); }

void CmdBitmapButton::on_released() { host_run_command(command_id); }

void CmdBitmapButton::create_resources(LGraphics* g) {
    const std::string path = command_icon_path(command_id);
    // A command without an icon gets null here, and on_paint then skips the bitmap.
    set_icon(path.empty() ? nullptr : g->get_bitmap(path));
}

void CmdBitmapButton::release_resources() { set_icon(nullptr); }

void CmdBitmapButton::on_paint(LGraphics* g) {
    const float w = width, h = height;
    const float s = host_config_int("kv_devu_layer_panel_scale", 100) / 100.0f;
    const float opacity = input_enabled ? 1.0f : 0.3f;
    if (input_enabled && LControlManager::is_hovered(this)) g->fill_rect({0, 0, w, h}, {0, 0, 1, 0.2f});
    // The pressed look leaves out background and frame and shifts the icon one unit right and
    // down: at 100 % from (2, 1) to (3, 2).
    if (pressed) {
        if (icon) g->draw_bitmap(icon, {3 * s, 2 * s, 14 * s, 14 * s}, opacity);
        return;
    }
    g->fill_rect({0, 0, w, h}, normal_color);
    if (input_enabled) g->draw_rect({0, 0, w, h}, frame_color);
    if (icon) g->draw_bitmap(icon, {2 * s, s, 14 * s, 14 * s}, opacity);
}

namespace {

template <class Button>
std::shared_ptr<Button> make_button(int command_id) {
    auto button = std::make_shared<Button>(command_id);
    // Only the size changes; the position the constructor gave is passed back in.
    button->set_rect({button->x, button->y, 18, 18});
    return button;
}

}  // namespace

std::shared_ptr<CmdButton> make_cmd_button(int command_id) { return make_button<CmdButton>(command_id); }

std::shared_ptr<CmdBitmapButton> make_cmd_bitmap_button(int command_id) {
    return make_button<CmdBitmapButton>(command_id);
}

}  // namespace kvdevu
