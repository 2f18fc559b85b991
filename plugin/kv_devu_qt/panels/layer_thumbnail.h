#pragma once
// The layer and mask thumbnails of a layer tree row. A thumbnail fetches its layer's preview at
// its first paint and again only after the program reports a new preview for the layer; it is
// drawn as tall as the control and as wide as the image's aspect asks (plus 2). Clicks select
// the layer, switch layer-mask editing and turn the layer's alpha or mask into the selection.
#include <memory>

#include "kv_devu_qt/panels/kv1_listener.h"
#include "kv_devu_qt/toolkit/lcontrol.h"
#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

// What both thumbnails share: the bitmap, its reload and its drawing.
class LayerPreviewBase : public LControl, public KV1Listener {
public:
    explicit LayerPreviewBase(int layer) : layer_id(layer) {}

    void on_paint(LGraphics* g) override;

    std::shared_ptr<LBitmap> bitmap;
    // Pending from the start, so that a row made after its layer's preview exists shows it.
    bool reload = true;
    int layer_id;

protected:
    virtual std::shared_ptr<LBitmap> fetch(LGraphics* g) = 0;
    void preview_updated(int layer);
};

class LayerThumbnail : public LayerPreviewBase {
public:
    using LayerPreviewBase::LayerPreviewBase;

    void on_layer_preview_updated(int layer) override { preview_updated(layer); }
    // Ctrl+Alt subtracts the layer's alpha from the selection, Ctrl or Alt alone makes it the
    // selection (Shift adds it); a plain click selects the layer and ends mask editing.
    void on_left_down(LMouseEvent* e) override;

protected:
    std::shared_ptr<LBitmap> fetch(LGraphics* g) override;
};

class LayerMaskThumbnail : public LayerPreviewBase {
public:
    using LayerPreviewBase::LayerPreviewBase;

    void on_mask_preview_updated(int layer) override { preview_updated(layer); }
    // Ctrl turns the mask into the selection (Shift adds, Alt subtracts, else replaces); a plain
    // click selects the layer and starts mask editing.
    void on_left_down(LMouseEvent* e) override;

protected:
    std::shared_ptr<LBitmap> fetch(LGraphics* g) override;
};

}  // namespace kvdevu
