/*
 * Sizes a selection record's tile grid and its marks alike, and releases the marks by hand on
 * destruction.
 */
#include "paint/undo/undo_select_data.h"

namespace paint {

UndoSelectData::UndoSelectData(ScTileMgr* mgr, int cols, int rows, uint8_t had)
    : tiles(std::make_unique<ScTiles>(mgr, cols, rows, ScTiles::sparse)), had_selection(had)
{
    kind = UNDO_SELECT;
    marks.init(cols, rows);
}

UndoSelectData::~UndoSelectData()
{
    marks.release();
}

}  // namespace paint
