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
class c_vec_object;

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
    // The stroke's pixels from before (owned; null in a record made without them) and whether
    // they were rendered from its path: applying the record gives them back as they were.
    c_vec_object* pixels = nullptr;
    uint8_t rerender = 0;
};

// A vector object's contents (origin, tiles, path record) before an edit re-rendered it: the
// object stays in its layer's stacking order, and applying the record exchanges the contents
// back, returning the record that exchanges them again.
class c_undo_vec_object_contents : public UndoData {
public:
    c_undo_vec_object_contents(Layer* layer, c_vec_object* object, c_vec_object* other)
        : layer(layer), object(object), other(other)
    {
        kind = UNDO_VEC_OBJECT_CONTENTS;
    }
    ~c_undo_vec_object_contents() override;

    Layer* layer;
    c_vec_object* object;   // the layer's, not owned
    c_vec_object* other;    // owned: holds the contents to exchange back
};

}  // namespace paint
