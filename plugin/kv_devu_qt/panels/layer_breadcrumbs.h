#pragma once
// The path bar above the layer tree: a ">" button, then the folders that hold the active layer
// from the outermost inwards, then the layer itself. An entry's click selects its layer; the ">"
// of a folder entry lists the folder's children in a popup, the ">" button the picture's top
// level. Picking a line of such a popup selects its layer, opens the folders above it, scrolls
// the tree to it and closes the popups.
#include <memory>
#include <vector>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/panels/layer_row_buttons.h"
#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lroot_control.h"

namespace kvdevu {

class LayerTreeView;

class LayerBreadcrumbs : public LControl, public KV1Listener {
public:
    // One entry of the path: the name, and a ">" at its right for a folder.
    class Item : public LControl {
    public:
        class Title : public LControl {
        public:
            explicit Title(int layer) : layer_id(layer) {}
            void on_paint(LGraphics* g) override;
            void on_left_down(LMouseEvent* e) override;
            int layer_id;
        };
        class PopupChildButton : public LControl {
        public:
            PopupChildButton(Item* owner_item, int layer) : item(owner_item), layer_id(layer) {}
            void on_paint(LGraphics* g) override;
            // Lists the folder's children below and right of the button.
            void on_left_down(LMouseEvent* e) override;
            Item* item;
            int layer_id;
        };

        Item(int layer, LayerBreadcrumbs* bar);
        void layout(LLayoutContext* ctx) override;

        LayerBreadcrumbs* owner;
        int layer_id;
        std::shared_ptr<Title> title;
        std::shared_ptr<PopupChildButton> child_button;  // folders only
    };

    class RootPopupButton : public LControl {
    public:
        explicit RootPopupButton(LayerBreadcrumbs* bar) : owner(bar) {}
        void on_paint(LGraphics* g) override;
        void on_left_down(LMouseEvent* e) override;
        LayerBreadcrumbs* owner;
    };

    // One line of a popup list: the layer's eye and its name.
    class PopupItem : public LControl {
    public:
        class Title : public LControl {
        public:
            Title(int layer, PopupItem* line) : layer_id(layer), item(line) {}
            // Ancestor and active fills, then the name (faint for a hidden layer).
            void on_paint(LGraphics* g) override;
            // Selects the layer (showing a hidden dress-up part), opens the closed folders above
            // it, scrolls the tree to it and closes the popups.
            void on_left_down(LMouseEvent* e) override;
            int layer_id;
            PopupItem* item;
        };

        PopupItem(int layer, LayerBreadcrumbs* bar);
        void layout(LLayoutContext* ctx) override;

        LayerBreadcrumbs* owner;
        std::shared_ptr<LayerVisibleButton> eye;
        int layer_id;
        std::shared_ptr<Title> title;
    };

    LayerBreadcrumbs();

    // The entries for the layer and the folders above it.
    void set_path(int layer);
    // Removes the entries; the root button stays.
    void remove_all_children() override;
    void layout(LLayoutContext* ctx) override;
    void on_active_layer_changed(int new_id, int old_id) override;
    void on_active_picture_changed(int picture) override;
    // A renamed layer of the path: the entries take the new name's width and show it.
    void on_layer_property_changed(const KvLayerPropertyChange& change) override;

    // The top level of the shown layer's picture, at the bar's screen position + (0, 20).
    void show_root_popup();
    // The folder's children at the screen position.
    void show_child_popup(Item* item, LPoint position);
    // Brings the layer's node to the top of the shown tree, as far as the tree allows.
    void scroll_to_layer(int layer);

    int layer_id = -1;
    LayerTreeView* current_tree = nullptr;
    std::shared_ptr<LPopupContainer> popup;
    std::shared_ptr<RootPopupButton> root_button;
    std::vector<std::shared_ptr<Item>> items;  // the shown layer first, its outermost folder last

private:
    void show_list(const std::vector<int>& layers, LPoint position);
};

}  // namespace kvdevu
