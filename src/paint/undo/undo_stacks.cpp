/*
 * Keeps the owned undo and redo history, trimmed from the oldest end, with redo frozen during a
 * replay.
 */
#include "paint/undo/undo_stacks.h"

#include <memory>

#include "paint/undo/undo_data.h"

namespace paint {

UndoStacks::UndoStacks()
{
    undo.push_back(new c_undo_none);
}

UndoStacks::~UndoStacks()
{
    delete_all(undo);
    if (!replaying)
        delete_all(redo);
}

void UndoStacks::push(UndoData* record, int limit)
{
    if (!record)
        return;
    std::unique_ptr<UndoData> owned(record);
    // A replay's record is taken off again at once: it never trims the history.
    while (!replaying && undo.size() > limit && !undo.empty()) {
        // Trimming precedes the push: with limit 50, 51 records drop to 50 and the push makes 51.
        delete undo.front();
        undo.erase_range(0, 1);
    }
    undo.push_back(owned.get());
    owned.release();
    // Comes last, so a push_back that throws leaves redo intact.
    if (record->kind != UNDO_SAVED)
        clear_redo();
}

void UndoStacks::clear_redo()
{
    if (!replaying)
        delete_all(redo);
}

void UndoStacks::clear_undo()
{
    clear_redo();
    if (replaying)
        return;
    delete_all(undo);
    undo.push_back(new c_undo_none);
}

}  // namespace paint
