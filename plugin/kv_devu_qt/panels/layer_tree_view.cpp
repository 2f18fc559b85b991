/*
 * Builds one picture's layer tree by walking the program's flat list from the highest index down.
 * A single index passes by reference through build_node and build_folder, so nested folders
 * consume their own entries and the caller resumes after them. Nodes come from two maps keyed by
 * layer id, which outlive each rebuild. A change to the picture leads to a full rebuild, while a
 * folder's state change only asks for a new layout.
 */
#include "kv_devu_qt/panels/layer_tree_view.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/toolkit/host_tables.h"

namespace kvdevu {

namespace {

template <class Map>
void drop_invalid(Map& nodes) {
    for (auto it = nodes.begin(); it != nodes.end();) {
        if (is_layer_valid(it->first)) {
            ++it;
        } else {
            it = nodes.erase(it);
        }
    }
}

}  // namespace

LayerTreeView::LayerTreeView(int picture) : picture_id(picture) {
    folders.max_load_factor(1.0f);
    folders.rehash(8);
    rows.max_load_factor(1.0f);
    rows.rehash(8);
    vertical_only = true;
    rebuild();
}

void LayerTreeView::remove_all_children() {
    LScrollBox::remove_all_children();
    for (auto& entry : folders) entry.second->remove_all_children();
}

void LayerTreeView::rebuild() {
    // Emptying comes before dropping stale nodes, because the override reaches folder contents
    // only through the folders map.
    remove_all_children();
    drop_stale_nodes();
    int i = picture_layer_count(picture_id) - 1;
    while (i >= 0) add_child(build_node(i));
    body->request_layout();
    invalidate_layout();
}

void LayerTreeView::drop_stale_nodes() {
    // Without the validity test nothing can be told stale; the nodes stay.
    KvHostOps* ops = host_ops();
    if (!ops || !ops->is_layer_valid) return;
    drop_invalid(folders);
    drop_invalid(rows);
}

std::shared_ptr<LControl> LayerTreeView::build_node(int& i) {
    const int id = layer_at(picture_id, i);
    const int kind = layer_section_kind(id);
    if (kind == 1 || kind == 2) return build_folder(i);
    --i;
    return layer_node(id);
}

// With a header at 3, a row at 2, an end marker at 1 and a row at 0, i goes from 3 to 2, the row
// takes it to 1, and the marker takes it to 0. The row at 0 is thus left for the caller. The
// marker gets no node, and a list that ends without one simply closes the folder.
std::shared_ptr<LControl> LayerTreeView::build_folder(int& i) {
    const int id = layer_at(picture_id, i);
    --i;
    std::shared_ptr<LTV_Folder> folder = folder_node(id);
    while (i >= 0) {
        if (layer_section_kind(layer_at(picture_id, i)) == 3) {
            --i;
            break;
        }
        folder->add_child(build_node(i));
    }
    return folder;
}

std::shared_ptr<LTV_Folder> LayerTreeView::folder_node(int layer) {
    std::shared_ptr<LTV_Folder>& node = folders[layer];
    if (!node) node = std::make_shared<LTV_Folder>(layer);
    return node;
}

std::shared_ptr<LTV_Layer> LayerTreeView::layer_node(int layer) {
    std::shared_ptr<LTV_Layer>& node = rows[layer];
    if (!node) node = std::make_shared<LTV_Layer>(layer);
    return node;
}

void LayerTreeView::on_picture_changed(int picture) {
    if (picture == picture_id) rebuild();
}

void LayerTreeView::on_folder_state_changed(int folder) {
    if (layer_picture(folder) != picture_id) return;
    request_layout();
    invalidate_layout();
}

}  // namespace kvdevu
