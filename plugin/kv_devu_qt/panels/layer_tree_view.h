#pragma once
// The scrolling layer tree of one picture. The program keeps a picture's layers as one flat
// list, index 0 at the bottom, a folder's contents directly below its header and closed by an
// end marker; the tree turns that list into folder nodes and rows. Nodes are kept by layer id
// and reused by every rebuild, so rows keep their thumbnails and sizes; the nodes of layers that
// no longer exist are let go at the next rebuild. Opening or closing a folder only lays the tree
// out again.
#include <memory>
#include <unordered_map>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/panels/ltv_nodes.h"
#include "kv_devu_qt/toolkit/lscroll_box.h"

namespace kvdevu {

class LayerTreeView : public LScrollBox, public KV1Listener {
public:
    // Builds the tree at once.
    explicit LayerTreeView(int picture);

    // Empties the tree and builds it again from the program's flat list.
    void rebuild();
    void on_picture_changed(int picture) override;
    void on_folder_state_changed(int folder) override;
    // The body's children, then every folder's items.
    void remove_all_children() override;

    // The node for the id, made when missing.
    std::shared_ptr<LTV_Folder> folder_node(int layer);
    std::shared_ptr<LTV_Layer> layer_node(int layer);

    int picture_id;
    std::unordered_map<int, std::shared_ptr<LTV_Folder>> folders;
    std::unordered_map<int, std::shared_ptr<LTV_Layer>> rows;

private:
    // The node of the entry at i, moving i down past what it took.
    std::shared_ptr<LControl> build_node(int& i);
    std::shared_ptr<LControl> build_folder(int& i);
    // Lets go of the nodes whose layers the program no longer has.
    void drop_stale_nodes();
};

}  // namespace kvdevu
