#include "paint/undo_data.h"

namespace paint {

void UndoData::unsupported()
{
    throw "nop";
}

}  // namespace paint
