/*
 * Paints a layer's name and handles the mouse on it: selecting, renaming, choosing the active
 * channel and dragging layers to a new place. A press records its time and position, which the
 * next press and the release compare to recognise a double click. Leaving the row with the button
 * held starts a drag carrying an HLayer, and the title or folder footer under the pointer accepts
 * that payload type alone. The drop turns the pointer's height into a move before or after a
 * layer.
 */
#include "kv_devu_qt/panels/layer_title.h"

#include <cmath>

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"

namespace kvdevu {

namespace {

constexpr uint32_t double_click_ms = 800;
constexpr float double_press_slop = 20;
constexpr float double_release_slop = 15;

const LColor title_active_fill{0.6f, 0.6f, 1.0f, 0.7f};
const LColor title_channel_frame{0.8f, 0, 0, 0.7f};
const LColor title_drop_colour{1, 0, 0, 0.3f};

// GetKeyState sets the high bit of its signed 16-bit result while the key is down, so a pressed
// key reads as negative; the toggle bit has no influence.
bool key_down(int virtual_key) { return GetKeyState(virtual_key) < 0; }

// The pointer form of any_cast gives null for another payload type instead of throwing. The result
// points into the payload and must not outlive it.
const HLayer* dragged_layer(const std::any& payload) { return std::any_cast<HLayer>(&payload); }

}  // namespace

bool ctrl_held() { return key_down(VK_CONTROL); }
bool shift_held() { return key_down(VK_SHIFT); }
bool alt_held() { return key_down(VK_MENU); }

// ---- Name area ------------------------------------------------------------------------------

LayerTitle::LayerTitle(int layer) : layer_id(layer) {}

std::string LayerTitle::text() const {
    KvLayerInfo info;
    if (!layer_info(layer_id, &info)) return {};
    std::string shown = layer_name(layer_id);
    if (info.pixel_kind == 1) shown = "[1] " + shown;
    if (info.pixel_kind == 2) shown = "[8] " + shown;
    // Added last, so it stands in front of the depth mark: a vector layer of kind 2 reads "v: [8]
    // name".
    if (info.vector_layer != 0) shown = "v: " + shown;
    return shown;
}

void LayerTitle::on_paint(LGraphics* g) {
    const int picture = layer_picture(layer_id);
    if (picture_active_layer(picture) == layer_id) g->fill_rect({0, 0, width, height}, title_active_fill);
    // The active layer and the active channel are separate states, so one row can show both fill
    // and frame.
    if (picture_active_channel(picture) == layer_id) g->draw_rect({0, 0, width, height}, title_channel_frame);
    const std::shared_ptr<LTextFormat> format = find_text_format("layer_text");
    g->draw_text(text(), {0, 0, width, height}, {0, 0, 0, 1}, 0, format.get());
    if (drop_mark == -1) g->fill_rect({0, 0, width, 3}, title_drop_colour);
    if (drop_mark == 1) g->fill_rect({0, height - 3, width, 3}, title_drop_colour);
}

void LayerTitle::on_left_down(LMouseEvent* e) {
    const uint32_t now = timeGetTime();
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps round to
    // zero.
    if (now - last_press_time < double_click_ms) double_click_armed = true;
    last_press_time = now;
    // Compares with the previous press, so the stored position may be replaced only afterwards. A
    // second press 400 ms later but 30 units away does not arm the double click.
    if (double_click_armed && (std::abs(e->x - last_x) > double_press_slop || std::abs(e->y - last_y) > double_press_slop))
        double_click_armed = false;
    last_x = e->x;
    last_y = e->y;
    if ((ctrl_held() && shift_held()) || alt_held()) {
        // The press that opens the form is no half of a double click: its release opens nothing.
        double_click_armed = false;
        if (is_layer_valid(layer_id)) edit_layer_name(layer_id);
        return;
    }
    select_layer(layer_id);
}

void LayerTitle::on_left_up(LMouseEvent* e) {
    if (!double_click_armed) return;
    double_click_armed = false;
    const uint32_t now = timeGetTime();
    // By now the stored time and position are those of the second press, so that press must itself
    // be short and almost still: a release after 900 ms or 16 units away opens nothing.
    if (now - last_press_time < double_click_ms && std::abs(e->x - last_x) <= double_release_slop &&
        std::abs(e->y - last_y) <= double_release_slop)
        edit_layer_name(layer_id);
}

void LayerTitle::on_right_down(LMouseEvent*) {
    const int picture = layer_picture(layer_id);
    // A right click on the row that is already the active channel passes -1 and so clears it.
    set_active_channel(picture, picture_active_channel(picture) == layer_id ? -1 : layer_id);
}

void LayerTitle::on_mouse_move(LMouseEvent* e) {
    if (!e->left_down) return;
    // Movement inside the row is ignored, so a slightly shaky click does not become a drag.
    if (e->x >= 0 && e->x < width && e->y >= 0 && e->y < height) return;
    if (LControlManager* m = LControlManager::instance()) m->begin_drag(shared_from_this(), HLayer{layer_id});
}

bool LayerTitle::accepts_drop(std::shared_ptr<LControl>, std::any payload, float, float) {
    return dragged_layer(payload) != nullptr;
}

void LayerTitle::set_drop_mark(int mark) {
    // Drag events can come many times over the same half of a row; only a change of the mark
    // causes a repaint.
    if (mark == drop_mark) return;
    drop_mark = mark;
    invalidate();
}

void LayerTitle::on_drag_over(LDragEvent* e) {
    if (dragged_layer(e->payload)) set_drop_mark(e->y < height / 2 ? -1 : 1);
}

void LayerTitle::on_drag_leave(LDragEvent*) { set_drop_mark(0); }

void LayerTitle::on_drop(LDragEvent* e) {
    const HLayer* dragged = dragged_layer(e->payload);
    if (!dragged) return;
    const int d = dragged->layer_id;
    // In a row 20 high, y = 9 moves the dragged layer after this one and y = 10 takes a lower-half
    // branch, the same split that on_drag_over uses for its mark.
    if (e->y < height / 2) {
        move_layer_after(d, layer_id);
    } else if (is_closed_folder(layer_id)) {
        // A closed folder hides its contents, so the move is made relative to the folder's end,
        // which places the layer below the whole folder rather than inside it.
        move_layer_before(d, folder_end(layer_id));
    } else {
        move_layer_before(d, layer_id);
    }
    set_drop_mark(0);
}

// ---- Folder footer --------------------------------------------------------------------------

bool FolderFooter::accepts_drop(std::shared_ptr<LControl>, std::any payload, float, float) {
    return dragged_layer(payload) != nullptr;
}

void FolderFooter::set_highlight(bool on) {
    if (on == highlight) return;
    highlight = on;
    invalidate();
}

void FolderFooter::on_drop(LDragEvent* e) {
    const HLayer* dragged = dragged_layer(e->payload);
    if (!dragged) return;
    // Uses the same target as a drop on the lower half of the closed folder's title, so both put
    // the layer in the same place.
    move_layer_before(dragged->layer_id, folder_end(layer_id));
    set_highlight(false);
}

void FolderFooter::on_paint(LGraphics* g) {
    if (highlight) g->fill_rect({0, height - 3, width, 3}, title_drop_colour);
}

}  // namespace kvdevu
