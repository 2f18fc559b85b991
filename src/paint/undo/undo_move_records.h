#pragma once
// Undo records of lifting the selection off a layer: the layer tiles the lift emptied, kept as a
// paint record keeps a stroke's, and the offset the lifted pixels were moved by.
#include <cstdint>

#include "paint/undo/undo_paint_data.h"

namespace paint {

template <int32_t Kind>
class MoveSelectRecord : public UndoPaintData {
public:
    MoveSelectRecord(Layer* layer, TileMgr* mgr, int cols, int rows) : UndoPaintData(layer, mgr, cols, rows)
    {
        kind = Kind;
    }

    int32_t dx = 0, dy = 0;
};

// A lift by the move tool (kind 23) and a lift inside a committed float's set (kind 25).
using UndoMoveSelect = MoveSelectRecord<UNDO_MOVE_SELECT>;
using c_undo_move_select2 = MoveSelectRecord<UNDO_MOVE_SELECT2>;

}  // namespace paint
