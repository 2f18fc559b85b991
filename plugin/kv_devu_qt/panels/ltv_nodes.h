#pragma once
// The nodes of the layer tree: the row of a plain layer (eye, clipping mark, thumbnails, name)
// and the folder node (a 40 pixel header row, its children indented below it and a footer,
// shown only while the folder is open). Rows size themselves from the thumbnail size and the
// panel scale at every idle tick and follow the notifications of their own layer.
#include <memory>

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/panels/layer_row_buttons.h"
#include "kv_devu_qt/panels/layer_thumbnail.h"
#include "kv_devu_qt/panels/layer_title.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/litem_container.h"

namespace kvdevu {

class LTV_Layer : public LContainer, public KV1Listener, public IdleHandler {
public:
    explicit LTV_Layer(int layer);

    // Applies a changed thumbnail size or scale, and shows the mask thumbnail exactly while the
    // layer has a mask.
    void on_idle(const LIdleEvent* e) override;
    void on_layer_property_changed(const KvLayerPropertyChange& change) override;
    void on_active_layer_changed(int new_id, int old_id) override;
    void on_active_channel_changed(int new_id, int old_id) override;
    void paint_background(LGraphics*) override {}
    float inset_left() override { return 5; }

    std::shared_ptr<LayerVisibleButton> visible_button;
    std::shared_ptr<LTV_LayerGroupPrev> group_mark;
    std::shared_ptr<LayerTitle> title;
    std::shared_ptr<LayerThumbnail> thumbnail;
    std::shared_ptr<LayerMaskThumbnail> mask_thumbnail;
    int layer_id;
    float thumbnail_size = -1;  // none applied yet
    int scale = 100;
};

// The header row of a folder.
class LTV_Folder_ : public LContainer, public KV1Listener, public IdleHandler {
public:
    explicit LTV_Folder_(int folder);

    // Applies a changed panel scale to the columns; the height stays the folder's 40.
    void on_idle(const LIdleEvent* e) override;
    void on_layer_property_changed(const KvLayerPropertyChange& change) override;
    void on_active_layer_changed(int new_id, int old_id) override;
    void on_active_channel_changed(int new_id, int old_id) override;

    std::shared_ptr<LayerVisibleButton> visible_button;
    std::shared_ptr<LTV_LayerGroupPrev> group_mark;
    std::shared_ptr<LayerTitle> title;
    std::shared_ptr<LTV_LayerFolderButton> folder_button;
    int layer_id;
    int scale = 100;
};

class LTV_Folder : public LControl {
public:
    // Stacks its children 1 pixel apart as wide as itself.
    class Items : public LItemContainer {};

    explicit LTV_Folder(int folder);

    // The header at (5, 1), 40 high; while open the children at (12, 41) and w - 17 wide and
    // the 10 pixel footer below them; closed, 41 high.
    void arrange_width(LLayoutContext* ctx, float w) override;
    // The open folder's line at the left and its frame.
    void paint_background(LGraphics* g) override;
    // Children added to a folder go into its items.
    std::shared_ptr<LControl> child_host() override { return items; }

    std::shared_ptr<LTV_Folder_> header;
    std::shared_ptr<Items> items;
    std::shared_ptr<FolderFooter> footer;
    int layer_id;
};

}  // namespace kvdevu
