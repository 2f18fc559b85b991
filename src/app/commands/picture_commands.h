#pragma once
// The commands the application runs on a picture that need more than one call into it: a dialog,
// a live preview or the brush engine. Each does nothing for a null picture, and every dialog runs
// inside a c_modal_topmost scope.
#include <cstdint>

namespace paint {

class Pic;
class c_app0;

// The selection's bounds as the trim takes them: first and last row and column holding a
// nonzero byte of the width x height mask (rows of `stride` bytes); -1 for all four when empty.
struct selection_bounds {
    int left = -1, top = -1, right = -1, bottom = -1;
};
selection_bounds scan_selection_bounds(const uint8_t* mask, int64_t stride, int width, int height);
namespace reference {
selection_bounds scan_selection_bounds(const uint8_t* mask, int64_t stride, int width, int height);
}

// A filled selection layer into the layer below, and a fresh layer with the same look in its
// place; with nothing to merge into, a multiply layer of opacity 80 above the current one.
void dry_layer(Pic* pic);

// The current brush over the selection, or the whole current layer, as one stroke of tool 34;
// only on the current canvas view's picture with a visible current layer.
void fill_with_brush(Pic* pic);

// The tone-curve and HSV dialogs over a filter of the current layer, previewed by the idle step;
// OK commits one undo step, anything else (an exception too) restores every previewed tile.
void run_tone_curve_filter(c_app0* app, Pic* pic);
void run_hsv_filter(c_app0* app, Pic* pic);

// The free-transform dialog on the current picture, served by the idle step while it runs.
void run_free_transform(c_app0* app);

// The screen pixel at (x, y) as red, green and blue; black without a screen.
struct screen_rgb {
    uint8_t r = 0, g = 0, b = 0;
};
screen_rgb grab_screen_pixel(int x, int y);

}  // namespace paint
