#pragma once
// The single-layer view of the layer-view panel: the picture's current layer alone (rendered from
// the working sheet), mirrored by its own switch, following another view's centre and angle at a
// zoom scaled to its own size.
#include "paint/view/pic_view.h"

namespace paint {

class Layer;

// A view of a panel beside the main canvas.
class c_sub_view : public PicView {
public:
    using PicView::PicView;
};

class c_layer_view : public c_sub_view {
public:
    c_layer_view(view_host* host, Pic* picture);
    ~c_layer_view() override;

    // Follows the current layer, the mirror switch (parameter 30581) and the followed view, then
    // the picture view's own update.
    void timed_update(int* budget_ms, bool* all_done) override;

    PicView* followed_view = nullptr;  // set by the layer-view panel; not owned
    Layer* shown_layer = nullptr;
    double cached_zoom = 0;
    double cached_angle = 0;
    double cached_centre_x = 0;
    double cached_centre_y = 0;

private:
    void follow_view();
};

}  // namespace paint
