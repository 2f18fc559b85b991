/*
 * Steps a picture back and forward: the top record comes off one stack, is applied, and its
 * inverse goes on the other, so undo and redo share one routine with the stacks swapped. New edits
 * enter through push_undo. Spilled tiles are read back before a record is applied, and the inverse
 * is registered for spilling in its turn. The stacks own their records, and a unique_ptr holds a
 * record on its way between them.
 */
#include "paint/undo/undo_engine.h"

#include <algorithm>
#include <memory>

#include "paint/base/utility.h"
#include "paint/seams/undo_limit.h"
#include "paint/undo/temp_files.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_stacks.h"

namespace paint {

namespace {

// The undo-count setting's range.
constexpr int kMinUndoLimit = 5;
constexpr int kMaxUndoLimit = 50;

// Moves the top record of one stack to the other; the record is on a stack all the time.
void move_top(ptrvector<UndoData>& from, ptrvector<UndoData>& to)
{
    to.push_back(from.back());
    from.pop_back();
}

// Undo (from = undo stack) or redo (from = redo stack).
int32_t step(UndoHost& host, ptrvector<UndoData>& from, ptrvector<UndoData>& to, bool redoing)
{
    while (!host.painting()) {
        // Committing may push a record, so the top is looked at only afterwards; undo then takes
        // back that new record first.
        if (host.has_float()) {
            if (redoing)
                throw "logical_error";
            host.commit_float();
        }
        if (from.empty())
            return 0;
        UndoData* top = from.back();
        if (top->kind == UNDO_SAVED) {
            move_top(from, to);
            continue;
        }
        if (top->kind == UNDO_NONE)
            return 0;
        // Done while the record is still on its stack, so it stays there if reading back throws
        // for lack of memory.
        if (!host.restore_spill(*top)) {
            // The record can never be applied: without it the stack below still leads back.
            debug_print_line("undo record dropped: its saved tiles cannot be read back");
            from.pop_back();
            delete top;
            continue;
        }
        from.pop_back();
        std::unique_ptr<UndoData> applied(top);
        std::unique_ptr<UndoData> inverse;
        try {
            inverse.reset(apply_undo_record(host, *applied));
        } catch (...) {
            // The record still describes the way back: keep it for another try.
            from.push_back(applied.release());
            throw;
        }
        // Without an inverse nothing reaches the other stack, and this step cannot be reversed.
        if (inverse) {
            host.register_spill(*inverse);
            to.push_back(inverse.get());
            inverse.release();
        }
        return applied->kind;
    }
    return 0;
}

bool can_step(const ptrvector<UndoData>& from, bool painting)
{
    return !painting && !from.empty() && from.back()->kind != UNDO_NONE;
}

// Members A, B, C are applied as C, B, A, because later changes may rest on earlier ones. The
// inverses are added in that same order, and applying the new set from its end reverses it again.
UndoData* apply_set(UndoHost& host, const UndoSet& set)
{
    auto inverse = std::make_unique<UndoSet>();
    for (int i = set.members.size() - 1; i >= 0; --i)
        inverse->add(apply_undo_record(host, *set.members[i]));
    return inverse.release();
}

// The cast is unchecked: the caller must have matched the record's kind to Record first.
template <class Record>
bool same_layer(const UndoData* top, const Layer* layer)
{
    return static_cast<const Record*>(top)->layer == layer;
}

}  // namespace

// With no store set, registering does nothing, and the record, having no file, later restores as
// true.
void UndoHost::register_spill(UndoData& record)
{
    register_undo_temp_file(&record);
}

bool UndoHost::restore_spill(UndoData& record)
{
    return restore_undo_temp_file(&record);
}

// A setting of 3 gives 5, 20 stays 20 and 200 gives 50.
int undo_limit()
{
    return std::clamp(undo_stack_limit, kMinUndoLimit, kMaxUndoLimit);
}

void push_undo(UndoHost& host, UndoData* record)
{
    if (!record)
        return;
    // Holds the record until the stack takes it, so an exception from the notification or the
    // registering frees it.
    std::unique_ptr<UndoData> owned(record);
    host.notify_modified();
    host.register_spill(*record);
    host.undo_stacks().push(owned.release(), undo_limit());
}

int32_t undo(UndoHost& host)
{
    UndoStacks& stacks = host.undo_stacks();
    return step(host, stacks.undo, stacks.redo, false);
}

// With a paint record below a saved marker, undo moves the marker to the redo stack and puts the
// inverse above it. Redo applies that inverse, finds the marker on top and moves it back, so the
// undo stack again ends in the marker.
int32_t redo(UndoHost& host)
{
    UndoStacks& stacks = host.undo_stacks();
    int32_t kind = step(host, stacks.redo, stacks.undo, true);
    // Redoing back to the saved state leaves the saved marker on top of the undo stack.
    if (kind && !stacks.redo.empty() && stacks.redo.back()->kind == UNDO_SAVED)
        move_top(stacks.redo, stacks.undo);
    return kind;
}

bool can_undo(const UndoStacks& stacks, bool painting)
{
    return can_step(stacks.undo, painting);
}

bool can_redo(const UndoStacks& stacks, bool painting)
{
    return can_step(stacks.redo, painting);
}

UndoData* apply_undo_record(UndoHost& host, UndoData& record)
{
    // Sets are taken apart here and their members come back through this switch, so the host never
    // receives a set. Markers and unused kinds throw, as does a kind outside the range, such as -1
    // or 44.
    switch (record.kind) {
    case UNDO_NONE:
    case UNDO_SAVED:
    case 6:
    case 11:
    case 12:
    case 13:
    case UNDO_UNSET:
        throw "error";
    case UNDO_SET:
        return apply_set(host, static_cast<const UndoSet&>(record));
    default:
        if (record.kind < UNDO_NONE || record.kind > UNDO_VEC_OBJECT_CONTENTS)
            throw "error";
        return host.apply_record(record);
    }
}

bool top_coalesces(const UndoStacks& stacks, int32_t kind, const Layer* layer)
{
    const UndoData* top = stacks.top();
    if (!top || top->kind != kind)
        return false;
    // The kinds are equal by now, which makes each cast below valid; a new case must name the
    // class that carries its kind.
    switch (kind) {
    case UNDO_LAYER_OPACITY: return same_layer<UndoLayerOpacity>(top, layer);
    case UNDO_LAYER_BLEND_MODE: return same_layer<UndoLayerBlendMode>(top, layer);
    case UNDO_LAYER_VISIBLE: return same_layer<UndoLayerVisible>(top, layer);
    case UNDO_LAYER_CLIPPING: return same_layer<UndoLayerGroupPrev>(top, layer);
    case UNDO_MOVE_LAYER: return same_layer<UndoMoveLayer>(top, layer);
    default: return false;
    }
}

}  // namespace paint
