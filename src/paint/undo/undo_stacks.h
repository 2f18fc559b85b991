#pragma once
// The undo and redo stacks of a picture, each a list of owned records with the top last.
#include <cstdint>

#include "paint/base/ptrvector.h"

namespace paint {

class UndoData;

class UndoStacks {
public:
    // The undo stack holds the bottom marker (kind 0), the redo stack nothing.
    UndoStacks();
    // Deletes every undo record, and every redo record unless a replay is running.
    ~UndoStacks();
    UndoStacks(const UndoStacks&) = delete;
    UndoStacks& operator=(const UndoStacks&) = delete;

    // Takes the record: while the undo stack holds more than `limit` records the oldest is
    // deleted (not during a replay), then the record goes on top; any record but the saved
    // marker clears the redo stack. A null record changes nothing.
    void push(UndoData* record, int limit);
    // Deletes every redo record (not while a replay is running).
    void clear_redo();
    // Clears the redo stack, then the undo stack down to a new bottom marker (not while a
    // replay is running).
    void clear_undo();
    // The undo stack's top record or null.
    UndoData* top() const { return undo.empty() ? nullptr : undo.back(); }

    ptrvector<UndoData> undo;
    ptrvector<UndoData> redo;
    // Set while a recorded stroke is replayed: the redo records then stay.
    uint8_t replaying = 0;
};

}  // namespace paint
