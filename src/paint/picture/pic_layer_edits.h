#pragma once
// Edits of a whole layer in one undoable step, outside the brush engine: clearing it, turning a
// drawing into black lines, and mirroring one half of it onto the other. Each leaves one paint
// record (kind 5) of the tiles it replaced.

namespace paint {

class Layer;
class Pic;
class UndoData;

// Moves every base tile of the layer into the record returned, leaving the layer empty; the
// record holds only tiles that had data.
UndoData* clear_layer_record(Pic& pic, Layer* layer);

// Turns every pixel of the layer (in the list) into black whose alpha follows its darkness and
// its alpha, in a paint operation of kind 34 whose record it pushes.
void extract_line(Pic& pic, Layer* layer);

// Which side a half mirror copies: the left side (pixels left of the axis) onto the right, or
// the right onto the left.
enum class MirrorSide { left_onto_right, right_onto_left };

// After committing a floating object: copies one side of the vertical axis at x = axis onto the
// other, mirrored, on the current layer, and pushes the record of the changed tiles (an empty
// one when nothing changed). Nothing for a folder, a vector layer or without a current layer.
void mirror_half(Pic& pic, int axis, MirrorSide side);
// mirror_half across the current canvas view's mirror axis.
void mirror_left_half(Pic& pic);
void mirror_right_half(Pic& pic);

}  // namespace paint
