#include "paint/pic_paint.h"

#include "paint/pic.h"

namespace paint {

// Paint records come with painting into the picture; until then none can exist.
UndoData* apply_paint_record(Pic&, UndoData&)
{
    throw "error";
}

// Nothing paints into the sheet yet, so it never holds modified tiles.
void Pic::flush_sheet() {}

}  // namespace paint
