/*
 * Gathers pointers, strides and sizes from a brush or a picture into small structs, so that pixel
 * reads need no further lookups. The structs own no pixels and must not outlive the planes they
 * point into.
 */
#include "paint/brush_engine/dab_inputs.h"

#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_resources.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"

namespace paint {

dab_texture dab_texture_of(const c_brush& brush) {
    dab_texture texture;
    const c_bitmap<unsigned char>* plane = brush.texture_coverage();
    // An empty plane yields the default texture; callers must check pixels before at(), which
    // would otherwise divide by a zero width.
    if (!plane || plane->width <= 0 || plane->height <= 0) return texture;
    const c_texture_bitmap& record = *brush.texture();
    texture.pixels = plane->data;
    texture.stride = plane->stride;
    texture.width = plane->width;
    texture.height = plane->height;
    texture.mask_x = record.mask_x;
    texture.mask_y = record.mask_y;
    // The masks address only planes whose sides they fit exactly.
    texture.pow2 = record.pow2 && record.mask_x + 1 == plane->width && record.mask_y + 1 == plane->height;
    return texture;
}

dab_canvas dab_canvas_of(const Pic& picture) {
    dab_canvas canvas;
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.painting_tool = picture.paint_kind;
    // If any of these is absent, selection stays null, so selection_at may be called only after
    // testing it.
    if (picture.has_selection && picture.paper && picture.paper->selection) {
        canvas.selection = picture.paper->selection->data;
        canvas.selection_stride = picture.paper->selection->stride;
    }
    return canvas;
}

}  // namespace paint
