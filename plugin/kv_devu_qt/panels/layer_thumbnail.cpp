/*
 * Paints cached previews of a layer and its mask, and maps clicks with modifier keys to selection
 * commands. A preview report only sets a flag and asks for a repaint; the fetch happens in
 * on_paint, where the graphics object is at hand.
 */
#include "kv_devu_qt/panels/layer_thumbnail.h"

#include "kv_devu_qt/panels/host_calls.h"
#include "kv_devu_qt/panels/layer_title.h"

namespace kvdevu {

namespace {

// The command that switches layer-mask editing.
constexpr int mask_edit_command = 1392;

bool mask_editing() { return host_app_state(4, 0) != 0; }

}  // namespace

void LayerPreviewBase::preview_updated(int layer) {
    if (layer != layer_id) return;
    reload = true;
    invalidate();
}

void LayerPreviewBase::on_paint(LGraphics* g) {
    if (reload) {
        // Cleared before the fetch, so a fetch that returns nothing is not repeated at each paint
        // but waits for the next report.
        reload = false;
        bitmap = fetch(g);
    }
    if (!bitmap) return;
    const LSize image = bitmap->size();
    if (image.width <= 0 || image.height <= 0) return;
    const float k = (height - 1) / image.height;
    g->draw_bitmap(bitmap, {0, 0, image.width * k, image.height * k}, 1);
    // A 200 by 100 image in a control 41 high is drawn 80 by 40 and asks for width 82. Once the
    // width matches, the next paint returns early, which ends the cycle of paint and layout.
    const float wanted = float(int(image.width * k + 2));
    if (wanted == width) return;
    set_rect({x, y, wanted, height});
    invalidate_layout();
}

std::shared_ptr<LBitmap> LayerThumbnail::fetch(LGraphics* g) { return layer_thumbnail(g, layer_id, bitmap); }

std::shared_ptr<LBitmap> LayerMaskThumbnail::fetch(LGraphics* g) { return layer_mask_thumbnail(g, layer_id, bitmap); }

void LayerThumbnail::on_left_down(LMouseEvent*) {
    const int picture = layer_picture(layer_id);
    const bool alt = alt_held(), ctrl = ctrl_held();
    // The pair has to be tested first, since the next branch accepts either key.
    if (alt && ctrl) {
        subtract_layer_alpha(picture, layer_id);
    } else if (alt || ctrl) {
        select_layer_alpha(picture, layer_id, shift_held() ? 1 : 0);
    } else {
        select_layer(layer_id);
        // The command toggles mask editing, so it is sent only when the mode has to change.
        if (mask_editing()) host_run_command(mask_edit_command);
    }
}

void LayerMaskThumbnail::on_left_down(LMouseEvent*) {
    if (ctrl_held()) {
        layer_mask_to_selection(layer_id, shift_held() ? 1 : alt_held() ? 2 : 0);
        return;
    }
    select_layer(layer_id);
    if (!mask_editing()) host_run_command(mask_edit_command);
}

}  // namespace kvdevu
