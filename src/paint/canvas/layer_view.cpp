/*
 * Keeps a side view on the picture's current layer while it copies another view's centre and
 * angle. Each timed update settles layer, mirror and transform before the inherited update runs,
 * so that update works with the new state.
 */
#include "paint/canvas/layer_view.h"

#include <cmath>

#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"

namespace paint {

c_layer_view::c_layer_view(view_host* host, Pic* picture) : c_sub_view(host, picture) { layer_mode = 1; }

c_layer_view::~c_layer_view() = default;

// The zoom scales by the square root of the area ratio: a 400 x 300 view following an 800 x 600
// one at zoom 2 gets 0.5 * 2 = 1.
void c_layer_view::follow_view() {
    const PicView* f = followed_view;
    const double followed_area = f ? double(f->width) * f->height : 0, own_area = double(width) * height;
    if (!(followed_area > 0 && own_area > 0)) return;
    if (cached_zoom == f->zoom && cached_angle == f->angle && cached_centre_x == f->centre_x &&
        cached_centre_y == f->centre_y)
        return;
    // The cache keeps the scaled zoom, so views of different areas set the transform every tick
    // (set_view itself does nothing when it is unchanged).
    cached_zoom = std::sqrt(own_area / followed_area) * f->zoom;
    cached_angle = f->angle;
    cached_centre_x = f->centre_x;
    cached_centre_y = f->centre_y;
    set_view(cached_centre_x, cached_centre_y, cached_zoom, cached_angle, true);
}

void c_layer_view::timed_update(int* budget_ms, bool* all_done) {
    Layer* current = pic ? pic->current_layer() : nullptr;
    if (current != shown_layer) {
        mark_all_cells_dirty();
        shown_layer = current;
    }
    if (params::navigator_option_30581 != bool(mirror_x)) set_mirror_x(params::navigator_option_30581);
    follow_view();
    c_sub_view::timed_update(budget_ms, all_done);
}

}  // namespace paint
