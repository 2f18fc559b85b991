#include "paint/undo/undo_data.h"

namespace paint {

void UndoData::unsupported()
{
    throw "nop";
}

}  // namespace paint
