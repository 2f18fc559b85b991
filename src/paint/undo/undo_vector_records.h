#pragma once
// Undo records of transformed vector strokes: they own the stroke's points, path and brush from
// before the transform.
#include <cstdint>

#include "paint/undo/undo_data.h"

namespace vec {
class Path;
}

namespace paint {

class Layer;
class c_brush;
class c_pen_points;

// A stroke's points before a transform; applying it swaps them back and renders the stroke.
class c_undo_vec_brush_transform : public UndoData {
public:
    c_undo_vec_brush_transform(Layer* layer, c_pen_points* points_before, c_pen_points* stroke)
        : layer(layer), points_before(points_before), stroke(stroke)
    {
        kind = UNDO_VEC_BRUSH_TRANSFORM;
    }
    ~c_undo_vec_brush_transform() override;

    Layer* layer;
    c_pen_points* points_before;   // owned
    c_pen_points* stroke;          // the layer's, not owned
};

// A stroke's bezier path, brush and colour before the vector transform tool changed them.
class c_undo_vec_transform3 : public UndoData {
public:
    c_undo_vec_transform3() { kind = UNDO_VEC_TRANSFORM3; }
    ~c_undo_vec_transform3() override;

    Layer* layer = nullptr;
    c_pen_points* stroke = nullptr;   // the layer's, not owned
    vec::Path* path = nullptr;        // owned
    c_brush* brush = nullptr;         // owned clone
    uint16_t color[3] = {0, 0, 0};
};

}  // namespace paint
