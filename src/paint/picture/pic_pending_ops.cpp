#include "paint/picture/pic_pending_ops.h"

namespace paint {

UndoData* undo_canvas_size_record(Pic&, UndoData&) { throw "nop"; }
UndoData* canvas_size_record(Pic&, int32_t, int32_t, int32_t, int32_t) { throw "nop"; }
UndoData* vector_redo_record(Pic&, Layer*, c_pen_points*) { throw "nop"; }
UndoData* rerender_vector_stroke(Pic&, Layer*, c_pen_points*) { throw "nop"; }
UndoData* vector_transform_record(Pic&, UndoData&) { throw "nop"; }
UndoData* apply_vec_transform3(Pic&, Layer*, c_pen_points*, Path*, c_brush*, const uint16_t[3])
{
    throw "nop";
}

}  // namespace paint
