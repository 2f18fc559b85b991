/*
 * Keeps one child tree per picture and swaps which one is visible. set_picture hides the current
 * tree, looks the new picture up in views and builds a tree only on a miss, then points the path
 * bar at the result. The idle tick compares the configured scale with the last one applied.
 */
#include "kv_devu_qt/panels/active_pic_layer_tree_view.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/toolkit/host_tables.h"

namespace kvdevu {

ActivePic_LayerTreeView::ActivePic_LayerTreeView() {
    breadcrumbs = std::make_shared<LayerBreadcrumbs>();
    breadcrumbs->dock = 2;
    add_child(breadcrumbs);
    if (host_ops()) {
        const int picture = active_picture();
        if (is_picture_valid(picture)) set_picture(picture);
    }
    request_layout();
}

void ActivePic_LayerTreeView::set_picture(int picture) {
    if (picture == picture_id) return;
    if (current_view) {
        current_view->set_visible(false);
        current_view = nullptr;
        breadcrumbs->current_tree = nullptr;
    }
    // Stored before the validity check, so an invalid picture leaves no tree shown and a repeat of
    // its id returns at once.
    picture_id = picture;
    if (!is_picture_valid(picture)) return;
    LayerTreeView* view = nullptr;
    for (LayerTreeView* v : views) {
        if (v->picture_id == picture) view = v;
    }
    if (!view) {
        auto made = std::make_shared<LayerTreeView>(picture);
        made->dock = 5;
        add_child(made);
        views.push_back(made.get());
        view = made.get();
        request_layout();
    }
    current_view = view;
    view->set_visible(true);
    breadcrumbs->current_tree = view;
}

void ActivePic_LayerTreeView::on_idle(const LIdleEvent*) {
    if (!current_view) return;
    const int p = host_config_int(layer_panel_scale_key, 100);
    if (p == scale) return;
    scale = p;
    const float s = p / 100.0f;
    // At a setting of 150 the bar becomes 22.5 thick and the path bar 30 high.
    current_view->bar_thickness = 15 * s;
    current_view->request_layout();
    breadcrumbs->set_height(20 * s);
    request_layout();
    invalidate_layout();
}

}  // namespace kvdevu
