#pragma once
// The tree area of the layer panel: the path bar on top and the layer tree of the active
// picture below it. Each picture gets its tree when it first becomes active and keeps it, with
// its scroll position and nodes, until the panel goes; switching pictures only changes which
// tree shows.
//
// The layer+ tree. ActivePic_LayerTreeView makes a LayerTreeView for a picture the first time it
// becomes active and only hides it when another one is, so each picture keeps its nodes and scroll
// position. A tree turns the program's flat list (index 0 at the bottom, a folder's contents
// directly below its header, closed by an end marker) into LTV_Folder nodes, whose children go into
// their LTV_Folder::Items, and LTV_Layer rows; nodes are kept by layer id and reused by every
// rebuild (a layer added, removed or moved), and those whose id the program no longer knows are let
// go at the rebuild, which unregisters their listeners and idle handlers. A folder opened or closed
// only lays the tree out again: the folder node places its items and footer or hides them. Rows
// size themselves from "kv_devu_layer_thumbnail_size" and the panel scale at every idle tick; a
// thumbnail fetches its preview at its first paint and then only after a preview notification. A
// name dragged out of its row starts a drag with an HLayer payload; the name or folder footer it is
// dropped on asks the program to move the layer above or below it.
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
