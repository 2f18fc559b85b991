#pragma once
// The undo engine's cases for stroke and selection records, and the failure path of a paint
// operation: painting's own operations are members of Pic.
namespace paint {

class Layer;
class Pic;
class UndoData;

// Applies a stroke record (kind 5): swaps its saved tiles back into the layer, flushes the
// working sheet and returns the record that redoes the stroke.
UndoData* apply_paint_record(Pic& pic, UndoData& record);
// Applies a selection record (kind 7): swaps its saved blocks and the had-selection flag with
// the picture's, flushes the working sheet and returns the record that redoes the edit.
UndoData* apply_select_record(Pic& pic, UndoData& record);
// A tile whose content was swapped without a new composite yet: the sheet drops it, the
// composite is stale, the layer's marks move; the version stays.
void mark_swapped(Pic& pic, Layer* layer, int col, int row);
// Ends the running paint operation after a failure: the layer (or the selection) gets back
// every tile the operation saved in its record, the record goes and the sheet reloads.
void abandon_paint(Pic& pic);

// Runs a step of a paint operation; when it throws, the operation is abandoned before the
// exception leaves, so no tile stays behind in a record that will never be pushed.
template <class Step>
void abandon_on_failure(Pic& pic, Step step)
{
    try {
        step();
    } catch (...) {
        abandon_paint(pic);
        throw;
    }
}

}  // namespace paint
