#pragma once
// What the views draw into their own 24-bit buffers, never into the picture: one-pixel bezier
// curves, dotted lines, and the black-and-white outline of the selection whose stripes crawl
// along its edge.
#include <cstddef>
#include <cstdint>

namespace paint {

class PicView;
class c_dib24_base;
struct view_mask;

struct overlay_colour {
    uint8_t r, g, b;
};

struct overlay_point {
    double x, y;
};

// One cubic bezier piece in window coordinates, plotted as single pixels. Pieces wholly beyond
// one side of the buffer are skipped; a piece is plotted as a pixel once all four points lie
// within one pixel of its start, or after 24 halvings; a piece with a non-finite point is skipped.
void plot_bezier(c_dib24_base& dib, overlay_point p0, overlay_point c1, overlay_point c2, overlay_point p3,
                 overlay_colour colour);

// One pixel every step pixels along the major axis, the end pixel left out; nothing for a
// zero-length line or a step of 0 or less.
void draw_dotted_line(c_dib24_base& dib, double x0, double y0, double x1, double y1, overlay_colour colour,
                      double step);

// The outline's view of the picture: its point at window (x, y), the transform and the mask.
struct outline_geometry {
    double px = 0, py = 0;   // picture point of window pixel (x, y)
    double angle = 0;
    double zoom = 1;
    bool mirror_x = false, mirror_y = false;
};

// Paints the edge pixels of the selection over a window rectangle of dst: a pixel whose picture
// position is selected (mask byte above 63, everything outside the mask unselected) and one of
// whose four neighbours is not, black or white in diagonal stripes four pixels wide, shifted by
// the phase. Throws kv_bad_alloc when the work map cannot be allocated.
void draw_selection_outline(c_dib24_base& dst, const view_mask& mask, const outline_geometry& g, int x, int y,
                            int w, int h, int32_t phase);
// The same for a rectangle of a view's buffer, with the view's picture, mask and transform.
void draw_selection_outline(const PicView& view, c_dib24_base& dst, int x, int y, int w, int h, int32_t phase);

// The allocator of the outline's work maps (the locked bitmap allocator); tests replace it to
// make allocations fail. Null restores the default.
using outline_allocator = void* (*)(size_t);
void set_outline_allocator(outline_allocator allocate);

}  // namespace paint
