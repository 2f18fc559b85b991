#pragma once
// The undo engine: pushing new records, undo and redo between a picture's two stacks, and the
// dispatcher that applies a record by kind. The picture supplies what the engine needs of it
// through UndoHost; the record operations themselves are the picture's.
//
// The undo area holds the records of every kind, the two stacks, the undo engine (it reaches the
// picture only through UndoHost), the spill files of records with saved tiles and their store.
#include <cstdint>

namespace paint {

class Layer;
class UndoData;
class UndoStacks;

class UndoHost {
public:
    virtual ~UndoHost() = default;

    virtual UndoStacks& undo_stacks() = 0;
    // A paint operation is open: undo and redo refuse.
    virtual bool painting() const = 0;
    virtual bool has_float() const = 0;
    // Commits the floating object; may push a record of its own.
    virtual void commit_float() = 0;
    // The listeners' modified notification, sent for every new edit.
    virtual void notify_modified() = 0;
    // Applies a record of any kind the dispatcher passes on (every appliable kind but the set)
    // and returns its inverse or null.
    virtual UndoData* apply_record(UndoData& record) = 0;
    // Spill files of records with saved tiles: registering a record for spilling, and reading
    // its tiles back before it is applied (false when they cannot be read: undo and redo then
    // drop the record). Both go to the application's spill store (temp_files.h).
    virtual void register_spill(UndoData& record);
    virtual bool restore_spill(UndoData& record);
};

// The stack limit in force: the configured limit clamped to the undo-count setting's range.
int undo_limit();

// Takes the record: tells the listeners, trims the undo stack to the limit, pushes it and
// clears the redo stack (not for the saved marker). A null record does nothing at all.
void push_undo(UndoHost& host, UndoData* record);
// Undoes the top record; returns its kind, 0 when nothing was undone. A saved marker on top
// moves to the redo stack on the way; a record whose spilled tiles cannot be read back is
// dropped with a trace and the record below it is undone instead.
int32_t undo(UndoHost& host);
// The mirror image of undo; throws "logical_error" while a floating object exists.
int32_t redo(UndoHost& host);
bool can_undo(const UndoStacks& stacks, bool painting);
bool can_redo(const UndoStacks& stacks, bool painting);
// Applies a record and returns its inverse (owned by the caller) or null; the record stays the
// caller's. Throws "error" for a kind that cannot be applied.
UndoData* apply_undo_record(UndoHost& host, UndoData& record);

// True when the undo stack's top record is a record of the given coalescing kind (opacity,
// blend mode, visibility, clipping, list move) for the same layer: a further change of that
// property then makes no record of its own.
bool top_coalesces(const UndoStacks& stacks, int32_t kind, const Layer* layer);

}  // namespace paint
