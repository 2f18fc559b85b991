/*
 * Frees what these records own. An undo stroke record leaves its stroke to the layer, while a redo
 * record deletes it.
 */
#include "paint/undo/undo_records.h"

#include <memory>

#include "paint/layer/pen_points.h"

namespace paint {

UndoSet::~UndoSet()
{
    for (int i = 0; i < members.size(); ++i)
        delete members[i];
}

void UndoSet::add(UndoData* record)
{
    if (!record)
        return;
    // Frees the record if push_back throws.
    std::unique_ptr<UndoData> owned(record);
    members.push_back(record);
    owned.release();
}

template <>
VecBrushRecord<UNDO_VEC_BRUSH>::~VecBrushRecord() = default;

template <>
VecBrushRecord<REDO_VEC_BRUSH>::~VecBrushRecord()
{
    delete stroke;
}

}  // namespace paint
