#include "paint/brush_engine/dab_inputs.h"

#include "paint/bitmap/bitmap.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"

namespace paint {

dab_canvas dab_canvas_of(const Pic& picture) {
    dab_canvas canvas;
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.painting_tool = picture.paint_kind;
    if (picture.has_selection && picture.sheet && picture.sheet->selection) {
        canvas.selection = picture.sheet->selection->data;
        canvas.selection_stride = picture.sheet->selection->stride;
    }
    return canvas;
}

}  // namespace paint
