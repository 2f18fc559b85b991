#pragma once
// The undo engine's case for stroke records: painting's own operations are members of Pic.
namespace paint {

class Pic;
class UndoData;

// Applies a stroke record (kind 5): swaps its saved tiles back into the layer, flushes the
// working sheet and returns the record that redoes the stroke.
UndoData* apply_paint_record(Pic& pic, UndoData& record);
// Applies a selection record (kind 7): swaps its saved blocks and the had-selection flag with
// the picture's, flushes the working sheet and returns the record that redoes the edit.
UndoData* apply_select_record(Pic& pic, UndoData& record);

}  // namespace paint
