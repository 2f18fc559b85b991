#pragma once
// Vector strokes on the picture: transforming, deleting and re-rendering the recorded strokes of
// vector layers, with the records that lead back. A replay renders the stroke anew through the
// brush engine as a stroke of its own, whose paint record is taken off the undo stack again
// (leaving the redo records and trimming nothing).
#include <cstdint>

namespace vec {
class Path;
}

namespace paint {

class CBrushEngine;
class Layer;
class Pic;
class UndoData;
class UndoPaintData;
class c_brush;
class c_pen_points;
class c_undo_vec_transform3;

// The stroke takes the other content (points, brush, colour) and is rendered anew in its place in
// the layer's list; the returned record (kind 34) holds what the stroke had, in `other`. The
// layer becomes current first. A content whose re-render flag is set is rendered from its path.
// "nop" without an engine.
UndoData* vector_transform_record(Pic& pic, CBrushEngine* engine, Layer* layer, void* view, c_pen_points* stroke,
                                  c_pen_points* other);
// The same, pushed as one undo step.
void transform_vector_stroke(Pic& pic, CBrushEngine* engine, Layer* layer, void* view, c_pen_points* stroke,
                             c_pen_points* content);
// Takes the stroke out of the layer (its rendered pixels deleted) into the returned record (kind
// 33), which owns it from then on.
UndoData* vector_redo_record(Pic& pic, Layer* layer, c_pen_points* stroke);
void delete_vector_stroke(Pic& pic, Layer* layer, c_pen_points* stroke);
// Renders a stroke that is out of the layer anew (from its path when its re-render flag is set)
// and appends it to the layer's list; returns the record (kind 32) that takes it out again.
UndoData* rerender_vector_stroke(Pic& pic, CBrushEngine* engine, Layer* layer, c_pen_points* stroke);
// The undo of a paint record that carries the stroke it recorded: the stroke leaves its layer.
UndoData* undo_vector_paint_record(Pic& pic, UndoPaintData& record);
// The nearest recorded stroke of the visible layers, the first found between equals; null when
// no visible layer holds one.
c_pen_points* nearest_vector_stroke(const Pic& pic, double x, double y);
// Whether a layer of the picture holds the stroke in its stroke list: a stroke that undo took
// out of its layer, or that left with its record, is held by none.
bool picture_owns_stroke(const Pic& pic, const c_pen_points* stroke);

// Kind 35: the stroke takes the bezier path, brush and colour (B, G, R) and is rendered again from
// its path in its layer, which becomes current; the record returned holds what it had. The call
// owns the path and brush once it returns; when it throws the caller keeps them and the stroke
// its content. "nop" without the published engine.
// The record keeps the stroke's old pixels, so that applying it gives them back byte for byte.
UndoData* apply_vec_transform3(Pic& pic, Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                               const uint16_t values[3]);
// Applies a kind-35 record: with its pixels the looks are exchanged back as they were, without
// them the stroke is rendered from the record's path. Returns the record that applies it again.
UndoData* apply_vec_transform3_record(Pic& pic, c_undo_vec_transform3& record);

}  // namespace paint
