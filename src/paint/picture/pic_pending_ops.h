#pragma once
// Record operations of a picture feature still to come: vector strokes. Undo and redo reach
// them through these calls; until the feature exists none of its records can be made, and each
// call throws "nop".
#include <cstdint>

namespace paint {

class Layer;
class Pic;
class UndoData;
class c_brush;
class c_pen_points;
class Path;

// Vector strokes.
UndoData* vector_redo_record(Pic& pic, Layer* layer, c_pen_points* stroke);
UndoData* rerender_vector_stroke(Pic& pic, Layer* layer, c_pen_points* stroke);
UndoData* vector_transform_record(Pic& pic, UndoData& record);
UndoData* apply_vec_transform3(Pic& pic, Layer* layer, c_pen_points* stroke, Path* path,
                               c_brush* brush, const uint16_t values[3]);

}  // namespace paint
