#pragma once
// What the picture's selection operations share: whole-picture bitmaps and the bracket of an
// edit that writes the selection mask itself.
#include <memory>

#include "paint/bitmap/bitmap.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paint.h"

namespace paint {

class ScTiles;

// A bitmap of the picture's whole tiles (tile columns x 64 by tile rows x 64, pitch = width),
// contents undefined. Throws kv_bad_alloc.
std::unique_ptr<c_bitmap<unsigned char>> whole_picture_bitmap(const Pic& pic);
// A whole-picture bitmap of the grid's bytes; tiles without data give `fill`.
std::unique_ptr<c_bitmap<unsigned char>> grid_bitmap(const Pic& pic, const ScTiles* grid, uint8_t fill);

// Runs the edit inside the picture's selection bracket; a failure abandons the operation,
// putting back every block it saved.
template <class Edit>
void selection_edit(Pic& pic, Edit edit)
{
    pic.begin_selection_edit();
    abandon_on_failure(pic, edit);
    pic.end_selection_edit();
}

}  // namespace paint
