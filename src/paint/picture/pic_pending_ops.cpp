/*
 * Each of these record functions leaves by throwing a string literal, which handlers for
 * std::exception do not catch.
 */
#include "paint/picture/pic_pending_ops.h"

namespace paint {

UndoData* vector_redo_record(Pic&, Layer*, c_pen_points*) { throw "nop"; }
UndoData* rerender_vector_stroke(Pic&, Layer*, c_pen_points*) { throw "nop"; }
UndoData* vector_transform_record(Pic&, UndoData&) { throw "nop"; }
UndoData* apply_vec_transform3(Pic&, Layer*, c_pen_points*, Path*, c_brush*, const uint16_t[3])
{
    throw "nop";
}

}  // namespace paint
