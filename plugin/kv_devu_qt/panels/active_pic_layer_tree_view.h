#pragma once
// The tree area of the layer panel: the path bar on top and the layer tree of the active
// picture below it. Each picture gets its tree when it first becomes active and keeps it, with
// its scroll position and nodes, until the panel goes; switching pictures only changes which
// tree shows.
#include <memory>
#include <vector>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/panels/layer_breadcrumbs.h"
#include "kv_devu_qt/panels/layer_tree_view.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lcontainer.h"

namespace kvdevu {

class ActivePic_LayerTreeView : public LContainer, public KV1Listener, public IdleHandler {
public:
    // Shows the active picture's tree at once when there is one.
    ActivePic_LayerTreeView();

    // Hides the shown tree and shows the picture's (made when missing); nothing for an invalid
    // picture.
    void set_picture(int picture);
    void on_active_picture_changed(int picture) override { set_picture(picture); }
    // Applies a changed panel scale to the shown tree's bar and the path bar.
    void on_idle(const LIdleEvent* e) override;

    int picture_id = -1;
    LayerTreeView* current_view = nullptr;
    std::vector<LayerTreeView*> views;  // owned as children
    std::shared_ptr<LayerBreadcrumbs> breadcrumbs;
    int scale = 100;
};

}  // namespace kvdevu
