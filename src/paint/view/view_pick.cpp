// The eyedropper: colours from the composite, the current layer (or its mask) and the screen.
#include "paint/view/view_pick.h"

#include <cstdlib>

#include "paint/base/utility.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "paint/view/view_services.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

Rgb screen_rgb(int x, int y) {
    uint8_t rgb[3];
    grab_screen_pixel(x, y, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// The mask byte of the layer at a picture pixel inside the picture.
uint8_t mask_value_at(const Layer& layer, int x, int y) {
    const ScTile* tile = layer.mask->tiles ? layer.mask->tiles->tile(x / 64, y / 64) : nullptr;
    if (!tile_has_data(tile)) return layer.mask->default_value;
    const c_tile8_read bytes(tile);
    return bytes.pixels()[(y % 64) * 64 + x % 64];
}

}  // namespace

void pick_screen_color(int x, int y) { set_selected_color(screen_rgb(x, y)); }
void pick_screen_color_to_back(int x, int y) { set_back_color(screen_rgb(x, y)); }

bool spuit_transparent_color() { return cfgb_get_bool("spuit_transparent_color", false); }

// Writes out only when it returns true. The bounds are tested before truncation, because a
// position of -0.5 would otherwise become pixel 0.
bool PicView::picture_pixel_under(int x, int y, int out[2]) {
    if (!pic) return false;
    double p[2];
    screen_to_picture(x, y, p);
    if (!(p[0] >= 0 && p[0] < pic->width && p[1] >= 0 && p[1] < pic->height)) return false;
    out[0] = static_cast<int>(p[0]);
    out[1] = static_cast<int>(p[1]);
    return true;
}

void PicView::client_to_screen(int x, int y, int out[2]) const {
    POINT origin{0, 0};
    // Without a window the origin stays at 0, 0 and the client coordinates come back unchanged.
    if (host && host->window()) ClientToScreen(host->window(), &origin);
    out[0] = origin.x + x;
    out[1] = origin.y + y;
}

// Mode 2 reads the current layer, mode 1 the composite and mode 3 the screen; mode 4 chooses
// between composite and screen, and other modes do nothing.
void PicView::pick_color_at(int x, int y) {
    const int mode = eyedropper_mode();
    if (mode == 2) return pick_layer_color(x, y);
    if (mode != 1 && mode != 3 && mode != 4) return;
    int p[2], s[2];
    const bool on_picture = picture_pixel_under(x, y, p);
    client_to_screen(x, y, s);
    const bool in_client = host && x >= 0 && x < host->client_width() && y >= 0 && y < host->client_height();
    // Mode 4 has no composite pixel to compare with off the picture, and outside the client area
    // it takes whatever the screen shows. Past this line p is valid unless mode 1 missed the
    // picture, which the next test catches.
    if (mode == 3 || (mode == 4 && !(in_client && on_picture))) return pick_screen_color(s[0], s[1]);
    if (!on_picture) return;
    uint8_t cp[3];
    pic->flush_held_refresh();
    pic->composite_pixel(cp, p[0], p[1]);
    const Rgb composite{cp[0], cp[1], cp[2]};
    if (mode == 1) return set_selected_color(composite);
    const Rgb sp = screen_rgb(s[0], s[1]);
    // When the screen agrees within 3 on each channel, the composite's exact value is kept. A
    // composite red of 200 matches 203, but at 204 the screen colour is taken, as when something
    // else is drawn over the picture there.
    const bool close = std::abs(cp[0] - sp.r) <= 3 && std::abs(cp[1] - sp.g) <= 3 && std::abs(cp[2] - sp.b) <= 3;
    set_selected_color(close ? composite : sp);
}

void PicView::pick_layer_color(int x, int y) {
    int p[2];
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer || !picture_pixel_under(x, y, p)) return;
    uint8_t c[4];
    layer->pixel_at(c, p[0], p[1]);
    // While the mask is being edited, the pick sets the mask colour and leaves the selected colour
    // alone.
    if (layer_mask_edit_mode && layer->has_mask()) {
        uint8_t m = mask_value_at(*layer, p[0], p[1]);
        if (c[3] == 0 || m == 0) {
            if (spuit_transparent_color()) {
                set_layer_mask_color(0);
                set_transparent_color(true);
                return;
            }
            // A fully transparent layer pixel counts as mask 0 whatever its mask holds: alpha 0
            // with mask 200 picks 0.
            m = 0;
        }
        set_layer_mask_color(m);
        set_transparent_color(false);
        return;
    }
    // Any alpha above 0 is enough, and the colour is taken without regard to its strength.
    if (c[3] > 0) {
        set_selected_color({c[0], c[1], c[2]});
        debug_print_int(c[3]);
        return;
    }
    // A fully transparent pixel has no colour to offer, so with the setting off the pick changes
    // nothing.
    if (spuit_transparent_color()) set_transparent_color(true);
}

void PicView::pick_layer_color_to_back(int x, int y) {
    int p[2];
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer || !picture_pixel_under(x, y, p)) return;
    uint8_t c[4];
    layer->pixel_at(c, p[0], p[1]);
    // Stricter than pick_layer_color: only a fully opaque pixel counts, so alpha 254 leaves the
    // back colour as it was.
    if (c[3] == 255) set_back_color({c[0], c[1], c[2]});
}

}  // namespace paint
