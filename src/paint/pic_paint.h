#pragma once
// Painting into the picture.
namespace paint {

class Pic;
class UndoData;

// Applies a paint record (kind 5) and returns its inverse.
UndoData* apply_paint_record(Pic& pic, UndoData& record);

}  // namespace paint
