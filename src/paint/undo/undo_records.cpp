#include "paint/undo/undo_records.h"

#include <memory>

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
    std::unique_ptr<UndoData> owned(record);
    members.push_back(record);
    owned.release();
}

}  // namespace paint
