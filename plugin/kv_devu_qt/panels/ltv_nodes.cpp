/*
 * Builds the rows of the layer tree and keeps them in step with the program in two ways. Sizes and
 * the presence of a mask are polled at idle ticks, while changes of clipping, name and active
 * layer or channel arrive as notifications, matched by layer id. A folder node places its header,
 * items and footer by hand in arrange_width, and both that and its painting ask is_open_folder
 * afresh instead of keeping the state.
 */
#include "kv_devu_qt/panels/ltv_nodes.h"

#include "kv_devu_qt/panels/host_calls.h"

namespace kvdevu {

namespace {

// The clipping mark follows the layer's clipping property.
void follow_clipping(LTV_LayerGroupPrev& mark, int layer) { mark.set_visible(layer_property(layer, 8, 0) != 0); }

void resize_to(LControl& c, float w, float h) { c.set_rect({c.x, c.y, w, h}); }

// What rows and headers share on notifications.
void row_property_changed(LContainer& row, int layer, LTV_LayerGroupPrev& mark, LayerTitle& title,
                          const KvLayerPropertyChange& change) {
    if (change.layer_id != layer) return;
    if (change.clipping) {
        follow_clipping(mark, layer);
        // Showing or hiding the mark changes the width left for the title, so a repaint alone
        // would not do.
        row.request_layout();
        row.invalidate();
    }
    if (change.name && title.layer_id == layer) title.invalidate();
}

// Two titles change at a switch, the one losing the active state and the one gaining it; each row
// tests both ids and the others stay untouched.
void repaint_title_of(LayerTitle& title, int new_id, int old_id) {
    if (title.layer_id == new_id || title.layer_id == old_id) title.invalidate();
}

}  // namespace

// ---- Layer row ------------------------------------------------------------------------------

LTV_Layer::LTV_Layer(int layer) : layer_id(layer) {
    visible_button = std::make_shared<LayerVisibleButton>(layer);
    visible_button->dock = 1;
    add_child(visible_button);
    group_mark = std::make_shared<LTV_LayerGroupPrev>();
    group_mark->dock = 1;
    group_mark->visible = layer_property(layer, 8, 0) != 0;
    add_child(group_mark);
    thumbnail = std::make_shared<LayerThumbnail>(layer);
    thumbnail->dock = 1;
    add_child(thumbnail);
    mask_thumbnail = std::make_shared<LayerMaskThumbnail>(layer);
    mask_thumbnail->dock = 1;
    add_child(mask_thumbnail);
    title = std::make_shared<LayerTitle>(layer);
    // Dock 5 fills, so the title takes what the parts docked before it leave over.
    title->dock = 5;
    add_child(title);
}

void LTV_Layer::on_idle(const LIdleEvent*) {
    const int t = host_config_int(layer_thumbnail_size_key, 40);
    const int p = host_config_int(layer_panel_scale_key, 100);
    // The size starts at -1, so the first tick with an ordinary stored size gets in here even at
    // scale 100; the constructor sets no sizes and relies on that. With size 40 and scale 150 the
    // row becomes 60 high, the eye and mark 30 wide and both thumbnails 60 by 60.
    if (float(t) != thumbnail_size || p != scale) {
        thumbnail_size = float(t);
        scale = p;
        const float s = p / 100.0f;
        resize_to(*this, width, t * s);
        resize_to(*visible_button, 20 * s, visible_button->height);
        resize_to(*group_mark, 20 * s, group_mark->height);
        resize_to(*thumbnail, t * s, t * s);
        resize_to(*mask_thumbnail, t * s, t * s);
        request_layout();
        invalidate_layout();
    }
    // A row can outlive its layer for a while; its mask is then not asked for and the mask
    // thumbnail stays as it was.
    if (!is_layer_valid(layer_id)) return;
    const bool has_mask = layer_has_mask(layer_id);
    if (has_mask == mask_thumbnail->visible) return;
    mask_thumbnail->set_visible(has_mask);
    request_layout();
    invalidate();
}

void LTV_Layer::on_layer_property_changed(const KvLayerPropertyChange& change) {
    row_property_changed(*this, layer_id, *group_mark, *title, change);
}

void LTV_Layer::on_active_layer_changed(int new_id, int old_id) { repaint_title_of(*title, new_id, old_id); }

void LTV_Layer::on_active_channel_changed(int new_id, int old_id) { repaint_title_of(*title, new_id, old_id); }

// ---- Folder header --------------------------------------------------------------------------

LTV_Folder_::LTV_Folder_(int folder) : layer_id(folder) {
    visible_button = std::make_shared<LayerVisibleButton>(folder);
    visible_button->dock = 1;
    visible_button->set_rect({0, 0, 20, 20});
    add_child(visible_button);
    group_mark = std::make_shared<LTV_LayerGroupPrev>();
    group_mark->dock = 1;
    group_mark->set_rect({0, 0, 15, 20});
    group_mark->visible = layer_property(folder, 8, 0) != 0;
    add_child(group_mark);
    folder_button = std::make_shared<LTV_LayerFolderButton>(folder);
    folder_button->dock = 1;
    folder_button->set_rect({0, 0, 20, 20});
    add_child(folder_button);
    title = std::make_shared<LayerTitle>(folder);
    title->dock = 5;
    add_child(title);
}

void LTV_Folder_::on_idle(const LIdleEvent*) {
    const int p = host_config_int(layer_panel_scale_key, 100);
    // The constructor's widths of 20, 15 and 20 are those of scale 100, the initial value, so
    // nothing needs doing until the setting differs.
    if (p == scale) return;
    scale = p;
    const float s = p / 100.0f;
    resize_to(*visible_button, 20 * s, visible_button->height);
    resize_to(*group_mark, 15 * s, group_mark->height);
    resize_to(*folder_button, 20 * s, 20 * s);
    request_layout();
    invalidate_layout();
}

void LTV_Folder_::on_layer_property_changed(const KvLayerPropertyChange& change) {
    row_property_changed(*this, layer_id, *group_mark, *title, change);
}

void LTV_Folder_::on_active_layer_changed(int new_id, int old_id) { repaint_title_of(*title, new_id, old_id); }

void LTV_Folder_::on_active_channel_changed(int new_id, int old_id) { repaint_title_of(*title, new_id, old_id); }

// ---- Folder node ----------------------------------------------------------------------------

LTV_Folder::LTV_Folder(int folder) : layer_id(folder) {
    header = std::make_shared<LTV_Folder_>(folder);
    items = std::make_shared<Items>();
    footer = std::make_shared<FolderFooter>(folder);
    // Placed as the folder's own parts: add_child would put them among the items.
    header->set_parent(this);
    items->set_parent(this);
    footer->set_parent(this);
    // A provisional size; arrange_width replaces the width and height.
    set_rect({0, 0, 100, 40});
}

void LTV_Folder::arrange_width(LLayoutContext* ctx, float w) {
    header->set_rect({5, 1, w - 6, 40});
    if (!is_open_folder(layer_id)) {
        items->set_visible(false);
        footer->set_visible(false);
        width = w;
        // The header's top margin of 1 plus its 40. The hidden items are not arranged while
        // closed.
        height = 41;
        return;
    }
    // The items come first because their height places the footer and ends the node. For w = 200
    // and items 80 high: items 183 wide, footer at y = 121, node 131 high.
    items->arrange_width(ctx, w - 17);
    items->set_position(12, 41);
    items->set_visible(true);
    footer->set_rect({0, 41 + items->height, w, 10});
    footer->set_visible(true);
    width = w;
    height = 41 + items->height + 10;
}

void LTV_Folder::paint_background(LGraphics* g) {
    if (!is_open_folder(layer_id)) return;
    // Four wide around x = 2, the line covers the leftmost 4 pixels; it and the frame stop 3 short
    // of the node's bottom, inside the footer's strip.
    g->draw_line({2, 0}, {2, height - 3}, 4, {0, 0, 0, 0.3f});
    g->draw_rect({0, 0, width, height - 3}, {0, 0, 0, 0.25f});
}

}  // namespace kvdevu
