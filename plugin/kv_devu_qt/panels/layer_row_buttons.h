#pragma once
// The small parts of a layer tree row: the eye that shows and hides the layer (dragging from one
// eye over others gives them its new state), the folder button that opens and closes a folder,
// and the mark of a layer that clips to the layer below.
#include <memory>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

class LayerVisibleButton : public LControl, public KV1Listener {
public:
    explicit LayerVisibleButton(int layer);

    // The icon of the layer's state, icon height x panel scale square, centred vertically.
    void on_paint(LGraphics* g) override;
    // Loads "\icon\layer_visible0.png" and "\icon\layer_visible1.png" from the data folder.
    void create_resources(LGraphics* g) override;
    void release_resources() override;
    void on_left_down(LMouseEvent* e) override;
    // While the left button is held, the eye under the pointer takes this layer's state.
    void on_mouse_move(LMouseEvent* e) override;
    void on_layer_property_changed(const KvLayerPropertyChange& change) override;

    std::shared_ptr<LBitmap> hidden_icon;
    std::shared_ptr<LBitmap> shown_icon;
    int layer_id;
};

class LTV_LayerFolderButton : public LControl {
public:
    explicit LTV_LayerFolderButton(int folder) : layer_id(folder) {}

    // "\icon\folder_open.png" or "\icon\folder_close.png" at its own size, centred vertically.
    void on_paint(LGraphics* g) override;
    // Opens a closed folder and closes an open one.
    void on_left_down(LMouseEvent* e) override;

    std::shared_ptr<LBitmap> open_icon;
    std::shared_ptr<LBitmap> closed_icon;
    int layer_id;
};

// A downward arrow whose shaft starts with a short stroke to the right.
class LTV_LayerGroupPrev : public LControl {
public:
    void on_paint(LGraphics* g) override;
};

}  // namespace kvdevu
