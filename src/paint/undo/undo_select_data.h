#pragma once
// The undo record of a selection edit (kind 7): the selection mask's 64 x 64 blocks as they
// were before the edit first changed them, and whether the picture had a selection.
#include <cstdint>
#include <memory>

#include "paint/base/bit_grid.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_data.h"

namespace paint {

class UndoSelectData : public UndoData {
public:
    // An empty record over a sparse cols x rows grid on the 8-bit manager. Throws kv_bad_alloc,
    // leaving nothing behind.
    UndoSelectData(ScTileMgr* mgr, int cols, int rows, uint8_t had_selection);
    ~UndoSelectData() override;

    bool saved(int col, int row) const { return marks.get(col, row) != 0; }

    std::unique_ptr<ScTiles> tiles;   // saved selection blocks
    c_bit_grid marks;                 // 1 where a block is saved
    uint8_t had_selection = 0;
};

}  // namespace paint
