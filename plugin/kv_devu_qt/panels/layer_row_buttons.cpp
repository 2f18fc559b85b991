/*
 * Draws a layer row's eye, folder button and clipping mark, and turns clicks on the first two into
 * property writes. No button stores the layer's state: painting and clicking both ask the program
 * for it. The eye repaints when a change record names its layer, while the folder button has no
 * such handler here.
 */
#include "kv_devu_qt/panels/layer_row_buttons.h"

#include "kv_devu_qt/panels/host_calls.h"

namespace kvdevu {

namespace {

// The data folder's icon path for an icon file name.
std::string tree_icon_path(const char* file) { return app_data_dir() + "\\icon\\" + file; }

}  // namespace

// ---- Eye ------------------------------------------------------------------------------------

LayerVisibleButton::LayerVisibleButton(int layer) : layer_id(layer) { set_rect({x, y, 15, 15}); }

void LayerVisibleButton::create_resources(LGraphics* g) {
    // Only a missing bitmap is requested, so repeated calls keep what is loaded, and a load that
    // gave nothing is tried again.
    if (!hidden_icon) hidden_icon = g->get_bitmap(tree_icon_path("layer_visible0.png"));
    if (!shown_icon) shown_icon = g->get_bitmap(tree_icon_path("layer_visible1.png"));
}

void LayerVisibleButton::release_resources() {
    hidden_icon.reset();
    shown_icon.reset();
}

void LayerVisibleButton::on_paint(LGraphics* g) {
    const std::shared_ptr<LBitmap>& icon = layer_visible(layer_id) ? shown_icon : hidden_icon;
    if (!icon) return;
    // An icon 10 high at a scale factor of 1.5 becomes a 15 by 15 square, placed 2.5 from the top
    // of a control 20 high.
    const float side = icon->size().height * layer_panel_scale();
    g->draw_bitmap(icon, {0, (height - side) / 2, side, side}, 1);
}

void LayerVisibleButton::on_left_down(LMouseEvent*) {
    set_layer_property(layer_id, 1, layer_visible(layer_id) ? 0 : 1);
}

void LayerVisibleButton::on_mouse_move(LMouseEvent* e) {
    // Only a drag that began on an eye spreads its state; a plain hover changes nothing.
    if (!e->left_down) return;
    LControl* top = root();
    if (!top) return;
    // The event's coordinates are relative to this eye, while the hit test wants the root's: an
    // eye at (10, 40) with the pointer at (5, 25) tests (15, 65).
    const LPoint at = position_in_root();
    const std::shared_ptr<LControl> under = top->hit_test(at.x + e->x, at.y + e->y);
    auto eye = std::dynamic_pointer_cast<LayerVisibleButton>(under);
    if (!eye || !eye->input_enabled || eye.get() == this) return;
    // The state is copied, not toggled, so crossing the same eye again during one drag does not
    // flip it back.
    set_layer_property(eye->layer_id, 1, layer_visible(layer_id) ? 1 : 0);
}

void LayerVisibleButton::on_layer_property_changed(const KvLayerPropertyChange& change) {
    if (change.layer_id == layer_id && change.visible) invalidate();
}

// ---- Folder button --------------------------------------------------------------------------

void LTV_LayerFolderButton::on_paint(LGraphics* g) {
    // The icons are loaded on first paint and then kept; one that failed to load is asked for
    // again at the next paint.
    if (!open_icon) open_icon = g->get_bitmap(tree_icon_path("folder_open.png"));
    if (!closed_icon) closed_icon = g->get_bitmap(tree_icon_path("folder_close.png"));
    const std::shared_ptr<LBitmap>& icon = is_open_folder(layer_id) ? open_icon : closed_icon;
    if (!icon) return;
    const LSize size = icon->size();
    g->draw_bitmap(icon, {0, (height - size.height) / 2, size.width, size.height}, 1);
}

void LTV_LayerFolderButton::on_left_down(LMouseEvent*) {
    // Closing is written as 2, not 0, unlike the on/off properties that take 1 and 0.
    set_layer_property(layer_id, 64, is_open_folder(layer_id) ? 2 : 1);
}

// ---- Clipping mark --------------------------------------------------------------------------

void LTV_LayerGroupPrev::on_paint(LGraphics* g) {
    // In a 16 by 16 control the shaft runs from (8, 8) to (8, 14), the short stroke ends at (12,
    // 8) and the head's two lines end at (12, 10) and (4, 10).
    const float w = width, h = height;
    const LColor black{0, 0, 0, 1};
    const float bottom = 7 * h / 8;
    g->draw_line({w / 2, h / 2}, {3 * w / 4, h / 2}, 1, black);
    g->draw_line({w / 2, h / 2}, {w / 2, bottom}, 1, black);
    g->draw_line({w / 2, bottom}, {3 * w / 4, bottom - w / 4}, 1, black);
    g->draw_line({w / 2, bottom}, {w / 4, bottom - w / 4}, 1, black);
}

}  // namespace kvdevu
