/*
 * Tests the undo engine against FakePic, a small host that logs what it is asked to apply. An edit
 * goes through push_undo, which puts its record on the undo stack; undo and redo take a record
 * from one stack, have the host apply it and put the inverse it returns on the other. The undo
 * stack starts with a bottom marker of kind UNDO_NONE, so the sizes expected here are one higher
 * than the number of edits until trimming removes it. The stack limit is a global that the fixture
 * saves and restores around each test.
 */
#include "paint/undo/undo_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "paint/seams/undo_limit.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_stacks.h"
#include "platform/test_hooks.h"

namespace {

using paint::Layer;
using paint::UndoData;
using paint::UndoLayerOpacity;

// Stand-ins for layers: only their addresses are used.
alignas(8) char layer_cells[2];
// The addresses serve as map keys and as the layer field of records. There is no Layer object
// behind them, so they must not be dereferenced.
Layer* const kLayerA = reinterpret_cast<Layer*>(&layer_cells[0]);
Layer* const kLayerB = reinterpret_cast<Layer*>(&layer_cells[1]);

// A record of a kind the host applies by logging it; its inverse is a note of the same kind.
class Note : public UndoData {
public:
    // The number identifies the record in the log. The kind can be chosen so that a test can pass
    // the engine kinds it has no case for.
    explicit Note(int n, int32_t k = paint::UNDO_SELECT_REVERSE) : n(n) { kind = k; }
    int n;
};

// A picture stand-in: layer opacities, a floating object, the spill and listener seams.
class FakePic : public paint::UndoHost {
public:
    paint::UndoStacks& undo_stacks() override { return stacks; }
    bool painting() const override { return is_painting; }
    bool has_float() const override { return floating; }
    void commit_float() override
    {
        // The flag is cleared before the push, so the picture no longer reports a float while the
        // engine handles the commit's record.
        floating = false;
        push(new Note(99));
    }
    void notify_modified() override { ++modified; }
    // An unreadable record is dropped: it leaves the set, its address may come back.
    bool restore_spill(UndoData& record) override { return unreadable.erase(&record) == 0; }
    void register_spill(UndoData& record) override { registered.push_back(&record); }

    // Returns the inverse, which the caller then owns, or null when an opacity change was merged
    // into the record below. The fault throws before anything is changed or logged.
    UndoData* apply_record(UndoData& record) override
    {
        if (fail_apply)
            throw "error";
        if (record.kind == paint::UNDO_LAYER_OPACITY) {
            auto& r = static_cast<UndoLayerOpacity&>(record);
            return set_opacity_record(r.layer, r.before);
        }
        int n = static_cast<Note&>(record).n;
        applied.push_back(n);
        // The sign tells the two directions apart in the log: undoing 2 logs 2, and redoing it
        // logs -2.
        return new Note(-n, record.kind);
    }

    // The opacity operation: changes the value, then coalesces with the top record.
    UndoData* set_opacity_record(Layer* layer, uint8_t value)
    {
        // The old value has to be read before it is overwritten, since it is what the record
        // restores.
        uint8_t before = opacity[layer];
        opacity[layer] = value;
        // Null means that the top record already holds an older value for this layer. Going from
        // 255 to 200 makes a record with 255; going on to 150 makes none, and one undo still
        // returns to 255.
        if (paint::top_coalesces(stacks, paint::UNDO_LAYER_OPACITY, layer))
            return nullptr;
        return new UndoLayerOpacity(layer, before);
    }
    void set_opacity(Layer* layer, uint8_t value) { push(set_opacity_record(layer, value)); }

    void push(UndoData* record) { paint::push_undo(*this, record); }
    // Gives -1 for an empty stack, which is different from the bottom marker's UNDO_NONE.
    int32_t top_kind() const { return stacks.top() ? stacks.top()->kind : -1; }

    paint::UndoStacks stacks;
    std::map<Layer*, uint8_t> opacity{{kLayerA, 255}, {kLayerB, 255}};
    std::vector<int> applied;
    std::vector<UndoData*> registered;
    int modified = 0;
    bool is_painting = false;
    bool floating = false;
    std::set<UndoData*> unreadable;   // records whose spilled tiles cannot be read back
    bool fail_apply = false;
};

// The limit is shared by the whole process, so a test that changes it would affect later ones if
// it were not put back.
class UndoEngineTest : public testing::Test {
protected:
    void SetUp() override { saved_limit_ = paint::undo_stack_limit; }
    void TearDown() override { paint::undo_stack_limit = saved_limit_; }

    FakePic pic;

private:
    int saved_limit_ = 0;
};

// The stack is not empty even here: the marker counts as one entry but cannot be undone, so both
// calls return 0 and leave it in place.
TEST_F(UndoEngineTest, FreshPictureHasNothingToUndo)
{
    EXPECT_FALSE(paint::can_undo(pic.stacks, false));
    EXPECT_FALSE(paint::can_redo(pic.stacks, false));
    EXPECT_EQ(paint::undo(pic), 0);
    EXPECT_EQ(paint::redo(pic), 0);
    EXPECT_EQ(pic.stacks.undo.size(), 1);
    EXPECT_EQ(pic.top_kind(), paint::UNDO_NONE);
}

TEST_F(UndoEngineTest, UndoAndRedoMoveInversesBetweenTheStacks)
{
    pic.push(new Note(1));
    pic.push(new Note(2));
    EXPECT_EQ(pic.modified, 2);
    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);
    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);
    EXPECT_EQ(paint::undo(pic), 0);
    EXPECT_EQ(pic.applied, (std::vector<int>{2, 1}));
    ASSERT_EQ(pic.stacks.redo.size(), 2);
    EXPECT_EQ(paint::redo(pic), paint::UNDO_SELECT_REVERSE);
    // The redo stack held -2 and then -1 on top, because record 1 was undone last. Redo therefore
    // begins with -1.
    EXPECT_EQ(pic.applied.back(), -1);
    // Inverses went on the stacks without telling the listeners, each registered for spilling.
    EXPECT_EQ(pic.modified, 2);
    // Two pushes, two inverses from the undos and one from the redo make five registrations, while
    // the listeners heard of the two pushes alone.
    EXPECT_EQ(pic.registered.size(), 5u);
    // A new edit clears the redo stack.
    pic.push(new Note(3));
    EXPECT_EQ(pic.stacks.redo.size(), 0);
}

// The marker changes stacks, but the result is 0 because no edit was undone. can_undo is still
// true in that state, so a caller must not take it as a promise of a nonzero kind.
TEST_F(UndoEngineTest, SavedMarkerAloneMovesAndReportsNothingUndone)
{
    pic.push(new paint::c_undo_saved);
    EXPECT_TRUE(paint::can_undo(pic.stacks, false));
    EXPECT_EQ(paint::undo(pic), 0);
    ASSERT_EQ(pic.stacks.redo.size(), 1);
    EXPECT_EQ(pic.stacks.redo.back()->kind, paint::UNDO_SAVED);
    EXPECT_TRUE(paint::can_redo(pic.stacks, false));
    EXPECT_EQ(paint::redo(pic), 0);
    EXPECT_EQ(pic.top_kind(), paint::UNDO_SAVED);
    EXPECT_EQ(pic.stacks.redo.size(), 0);
}

TEST_F(UndoEngineTest, SavedMarkerTravelsBetweenTheStacks)
{
    pic.push(new Note(1));
    pic.push(new Note(2));
    // Put on the redo stack directly, because a push of an ordinary record would clear that stack.
    pic.stacks.redo.push_back(new Note(7));
    pic.push(new paint::c_undo_saved);   // the saved marker keeps the redo records
    EXPECT_EQ(pic.stacks.redo.size(), 1);
    pic.stacks.clear_redo();
    pic.push(new Note(3));

    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);   // 3
    EXPECT_EQ(pic.top_kind(), paint::UNDO_SAVED);              // back at the saved state
    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);   // marker moves, then 2
    EXPECT_EQ(pic.applied, (std::vector<int>{3, 2}));
    // The redo stack now holds -3, the marker and -2, from bottom to top, so the marker keeps its
    // place between the edits made before and after the save.
    EXPECT_EQ(pic.stacks.redo.size(), 3);
    EXPECT_EQ(pic.stacks.redo[1]->kind, paint::UNDO_SAVED);

    // Redoing back to the saved state leaves the marker on top of the undo stack.
    EXPECT_EQ(paint::redo(pic), paint::UNDO_SELECT_REVERSE);
    // Redo applied -2 and then took the marker across as well, leaving just -3 to redo. Without
    // that second step the picture would be at its saved state with the marker still on the other
    // stack.
    EXPECT_EQ(pic.top_kind(), paint::UNDO_SAVED);
    EXPECT_EQ(pic.stacks.redo.size(), 1);
}

// Trimming happens while the size is above the limit and before the new record goes on, so the
// stack settles at limit + 1. With 20, the twentieth push makes 21 entries; the next one drops the
// bottom marker and makes 21 again.
TEST_F(UndoEngineTest, LimitIsTestedBeforeThePush)
{
    paint::undo_stack_limit = 20;
    for (int i = 1; i <= 21; ++i)
        pic.push(new Note(i));
    EXPECT_EQ(pic.stacks.undo.size(), 21);
    EXPECT_NE(pic.stacks.undo[0]->kind, paint::UNDO_NONE);   // the bottom marker is gone
    for (int i = 22; i <= 25; ++i)
        pic.push(new Note(i));
    EXPECT_EQ(pic.stacks.undo.size(), 21);
    // Pushes 22 to 25 dropped records 1 to 4 from the bottom, so 5 is now the oldest.
    EXPECT_EQ(static_cast<Note*>(pic.stacks.undo[0])->n, 5);
}

// Values are forced into 5 to 50 when the limit is used, and the configured number stays as it is.
// With -1 the limit in force is 5, so ten pushes leave 6 entries.
TEST_F(UndoEngineTest, LimitIsClampedToTheSettingsRange)
{
    const struct { int configured, in_force; } cases[] = {
        {-3, 5}, {0, 5}, {4, 5}, {5, 5}, {20, 20}, {50, 50}, {51, 50}, {1 << 30, 50},
    };
    for (const auto& c : cases) {
        paint::undo_stack_limit = c.configured;
        EXPECT_EQ(paint::undo_limit(), c.in_force) << c.configured;
    }
    paint::undo_stack_limit = -1;
    for (int i = 0; i < 10; ++i)
        pic.push(new Note(i));
    EXPECT_EQ(pic.stacks.undo.size(), 6);
}

TEST_F(UndoEngineTest, TrimmingNeverPopsAnEmptyStack)
{
    // The stack holds plain pointers, so the marker is deleted by hand before the array is
    // emptied.
    delete pic.stacks.undo.back();   // the bottom marker removed
    pic.stacks.undo.resize(0);
    // These pushes go to the stacks directly and skip the clamping. A size of 0 is above a limit
    // of -1, so the trimming must also stop when nothing is left to remove.
    pic.stacks.push(new Note(1), -1);
    ASSERT_EQ(pic.stacks.undo.size(), 1);
    pic.stacks.push(new Note(2), -5);
    ASSERT_EQ(pic.stacks.undo.size(), 1);
    EXPECT_EQ(static_cast<Note*>(pic.stacks.top())->n, 2);
}

// Clearing leaves an undo stack like that of a new picture, with a bottom marker, so later code
// can still rely on a top record.
TEST_F(UndoEngineTest, ClearUndoEmptiesBothStacks)
{
    pic.push(new Note(1));
    pic.push(new Note(2));
    paint::undo(pic);
    pic.stacks.clear_undo();
    EXPECT_EQ(pic.stacks.undo.size(), 1);
    EXPECT_EQ(pic.top_kind(), paint::UNDO_NONE);
    EXPECT_EQ(pic.stacks.redo.size(), 0);
    EXPECT_FALSE(paint::can_undo(pic.stacks, false));
}

// The engine refuses these kinds itself: the log stays empty, so the host was not asked. The text
// is compared and not the pointer, and ADD_FAILURE is reached when nothing is thrown.
TEST_F(UndoEngineTest, KindsWithoutACaseThrow)
{
    for (int32_t kind : {0, 1, 6, 11, 12, 13, 28, 44, -1, 1000}) {
        Note record(1, kind);
        try {
            paint::apply_undo_record(pic, record);
            ADD_FAILURE() << kind;
        } catch (const char* e) {
            EXPECT_STREQ(e, "error") << kind;
        }
    }
    EXPECT_TRUE(pic.applied.empty());
    try {
        Note(1).unsupported();
        ADD_FAILURE();
    } catch (const char* e) {
        EXPECT_STREQ(e, "nop");
    }
}

TEST_F(UndoEngineTest, SetAppliesMembersLastFirst)
{
    paint::UndoSet set;
    set.add(new Note(1));
    // A null member is ignored, so operations that produced no record can be added without a test;
    // four adds leave three members.
    set.add(nullptr);
    set.add(new Note(2));
    set.add(new Note(3));
    std::unique_ptr<UndoData> inverse(paint::apply_undo_record(pic, set));
    EXPECT_EQ(pic.applied, (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(inverse->kind, paint::UNDO_SET);
    auto& members = static_cast<paint::UndoSet&>(*inverse).members;
    // The inverse collects its members in the order they were applied: -3, -2, -1. Applying that
    // set last first runs -1, -2, -3, which is the order of the original edits.
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(static_cast<Note*>(members[0])->n, -3);
    EXPECT_EQ(static_cast<Note*>(members[2])->n, -1);
}

TEST_F(UndoEngineTest, OpacityChangesCoalesceIntoOneRecord)
{
    for (uint8_t v : {200, 150, 100, 50, 10})
        pic.set_opacity(kLayerA, v);
    // Five changes share one record, which keeps the 255 from before the first of them; the other
    // entry is the bottom marker.
    EXPECT_EQ(pic.stacks.undo.size(), 2);
    pic.set_opacity(kLayerB, 5);   // another layer: a record of its own
    EXPECT_EQ(pic.stacks.undo.size(), 3);
    paint::undo(pic);
    paint::undo(pic);
    EXPECT_EQ(pic.opacity[kLayerA], 255);
    EXPECT_EQ(pic.opacity[kLayerB], 255);
    EXPECT_FALSE(paint::can_undo(pic.stacks, false));
}

// A merged change gives a null record, and pushing null returns before the redo stack is cleared.
// The undo stack stays at the marker and the one opacity record.
TEST_F(UndoEngineTest, CoalescedChangeKeepsTheRedoStack)
{
    pic.set_opacity(kLayerA, 100);
    pic.push(new Note(1));
    paint::undo(pic);
    ASSERT_EQ(pic.stacks.redo.size(), 1);
    pic.set_opacity(kLayerA, 50);   // coalesces: nothing pushed, redo kept
    EXPECT_EQ(pic.stacks.redo.size(), 1);
    EXPECT_EQ(pic.stacks.undo.size(), 2);
}

// While the upper record is being applied, the top of the undo stack is already the record below
// it.
TEST_F(UndoEngineTest, CoalescingLooksAtTheUndoStackWhileUndoing)
{
    // Two opacity records of one layer (as merge down leaves them): undoing the upper one
    // coalesces into the lower, so nothing goes onto the redo stack.
    pic.stacks.undo.push_back(new UndoLayerOpacity(kLayerA, 100));
    pic.stacks.undo.push_back(new UndoLayerOpacity(kLayerA, 50));
    // The kind is returned although no inverse was made, so the result tells that something was
    // undone, not that it can be redone.
    EXPECT_EQ(paint::undo(pic), paint::UNDO_LAYER_OPACITY);
    EXPECT_EQ(pic.opacity[kLayerA], 50);
    EXPECT_EQ(pic.stacks.redo.size(), 0);
    EXPECT_EQ(pic.stacks.undo.size(), 2);
}

TEST_F(UndoEngineTest, PaintingRefusesUndoAndRedo)
{
    pic.push(new Note(1));
    paint::undo(pic);
    pic.push(new Note(2));
    // Both stacks hold a record, so the refusals below come from the painting flag and not from an
    // empty stack. The 1 in the log is from the undo made before painting began.
    pic.stacks.redo.push_back(new Note(3));
    pic.is_painting = true;
    EXPECT_FALSE(paint::can_undo(pic.stacks, true));
    EXPECT_FALSE(paint::can_redo(pic.stacks, true));
    EXPECT_EQ(paint::undo(pic), 0);
    EXPECT_EQ(paint::redo(pic), 0);
    EXPECT_EQ(pic.applied, (std::vector<int>{1}));
}

// Undo commits the float first, which pushes Note 99, and then undoes that record, leaving Note 1
// alone. Redo cannot do the same, since the commit's push would clear the records it is about to
// redo.
TEST_F(UndoEngineTest, FloatingObjectIsCommittedBeforeUndoAndRefusedByRedo)
{
    pic.push(new Note(1));
    pic.floating = true;
    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);
    EXPECT_EQ(pic.applied, (std::vector<int>{99}));   // the commit's own record undone
    pic.floating = true;
    try {
        paint::redo(pic);
        ADD_FAILURE();
    } catch (const char* e) {
        EXPECT_STREQ(e, "logical_error");
    }
}

// A record whose tiles cannot be read back is removed with a trace, and the same call goes on to
// the next one, so the user's undo still does something. Of 1, 2 and 3 the last is dropped and 2
// is undone.
TEST_F(UndoEngineTest, UnreadableSpillDropsTheRecordAndStepsBelowIt)
{
    kvplatform::clear_trace_buffer();
    pic.push(new Note(1));
    pic.push(new Note(2));
    pic.push(new Note(3));
    pic.unreadable.insert(pic.stacks.top());
    // Undo drops the unreadable record with a trace and undoes the one below it.
    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);
    EXPECT_EQ(pic.applied, (std::vector<int>{2}));
    EXPECT_EQ(pic.stacks.undo.size(), 2);
    EXPECT_NE(kvplatform::trace_buffer().find("undo record dropped"), std::string::npos);
    // The bottom marker is never dropped.
    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);
    EXPECT_EQ(paint::undo(pic), 0);
    ASSERT_EQ(pic.stacks.undo.size(), 1);
    EXPECT_EQ(pic.top_kind(), paint::UNDO_NONE);
    // The same on the redo side.
    ASSERT_EQ(pic.stacks.redo.size(), 2);
    // The redo stack holds -2 with -1 on top. Dropping -1 lets the same call apply -2, which
    // leaves the stack empty.
    pic.unreadable.insert(pic.stacks.redo.back());
    EXPECT_EQ(paint::redo(pic), paint::UNDO_SELECT_REVERSE);
    EXPECT_EQ(pic.applied, (std::vector<int>{2, 1, -2}));
    EXPECT_TRUE(pic.stacks.redo.empty());
}

// An exception from the host must not cost the user the record: the size is still 2, the marker
// and the note, and the same undo succeeds once the fault is gone.
TEST_F(UndoEngineTest, FailedApplyKeepsTheRecord)
{
    pic.push(new Note(1));
    pic.fail_apply = true;
    EXPECT_THROW(paint::undo(pic), const char*);
    ASSERT_EQ(pic.stacks.undo.size(), 2);
    pic.fail_apply = false;
    EXPECT_EQ(paint::undo(pic), paint::UNDO_SELECT_REVERSE);
}

// A null record stands for an edit with nothing to record, so neither the listeners nor the redo
// stack may notice it.
TEST_F(UndoEngineTest, NullPushChangesNothing)
{
    pic.stacks.redo.push_back(new Note(1));
    paint::push_undo(pic, nullptr);
    EXPECT_EQ(pic.modified, 0);
    EXPECT_EQ(pic.stacks.redo.size(), 1);
}

}  // namespace
