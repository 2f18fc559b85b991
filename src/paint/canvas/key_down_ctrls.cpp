/*
 * Builds the brush-size slider once, then moves it in and out of the view's host control. The
 * value is read from the current brush at construction; showing the slider does not refresh it.
 */
#include "paint/canvas/key_down_ctrls.h"

#include "core/vcvcl/kvslider.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/settings/config_params.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "platform/cp932.h"

namespace paint {

c_key_down_ctrls::c_key_down_ctrls() : slider(new TKVSlider2()) {
    slider->caption = kvplatform::utf8_to_cp932("サイズ");
    slider->set_range(1, params::max_brush_size);
    const c_brush* brush = current_brush();
    slider->set_value(brush ? brush->size() : 1);
}

c_key_down_ctrls::~c_key_down_ctrls() { delete slider; }

void c_key_down_ctrls::show() {
    TControl* host = view && view->host ? view->host->control() : nullptr;
    // Leaves the brush outline visible when there is nowhere to put the slider.
    if (!host) return;
    slider->set_bounds_if_changed(0, 0, 100, 20);
    slider->set_parent(host);
    view->brush_cursor_hidden = 1;
}

void c_key_down_ctrls::hide() {
    slider->set_parent(nullptr);
    if (view) view->brush_cursor_hidden = 0;
}

}  // namespace paint
