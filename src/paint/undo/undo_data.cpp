/*
 * Releases a record's spill file when the derived part, tiles included, is already destroyed.
 */
#include "paint/undo/undo_data.h"

#include "paint/undo/temp_files.h"

namespace paint {

UndoData::~UndoData()
{
    release_undo_temp_file(this);
}

void UndoData::unsupported()
{
    throw "nop";
}

}  // namespace paint
