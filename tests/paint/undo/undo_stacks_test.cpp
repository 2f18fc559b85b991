/*
 * Checks how the undo and redo stacks own, trim and clear their records. The fixture tests build
 * an UndoStacks inside the test body and hand it heap records. Its destructor runs before
 * TearDown, where the shared count of live Counted records must be back at zero.
 */
#include "paint/undo/undo_stacks.h"

#include <gtest/gtest.h>

#include "paint/undo/undo_data.h"

namespace {

using paint::UndoData;
using paint::UndoStacks;

// A record that counts its live instances and carries a number.
class Counted : public UndoData {
public:
    // The base constructor leaves kind at 28, as the last test shows, so the body overwrites it.
    explicit Counted(int n = 0) : n(n) { ++live; kind = 5; }
    ~Counted() override { --live; }
    static int live;
    int n;
};
int Counted::live = 0;

class UndoStacksTest : public testing::Test {
protected:
    // A positive count here means a leaked record, a negative one a double delete.
    void TearDown() override { EXPECT_EQ(Counted::live, 0); }
};

TEST_F(UndoStacksTest, StartsWithTheBottomMarkerOnly)
{
    UndoStacks stacks;
    ASSERT_EQ(stacks.undo.size(), 1);
    EXPECT_EQ(stacks.top()->kind, paint::UNDO_NONE);
    EXPECT_EQ(stacks.redo.size(), 0);
}

TEST_F(UndoStacksTest, LimitIsCheckedBeforeThePush)
{
    UndoStacks stacks;
    for (int i = 1; i <= 20; ++i)
        stacks.push(new Counted(i), 10);
    // The stack is trimmed only when it already holds more than 10 entries. The marker and records
    // 1 to 10 make 11; the next push drops the marker, and the twentieth leaves 10 to 20.
    ASSERT_EQ(stacks.undo.size(), 11);
    EXPECT_EQ(static_cast<Counted*>(stacks.top())->n, 20);
    EXPECT_EQ(static_cast<Counted*>(stacks.undo[0])->n, 10);
    EXPECT_EQ(Counted::live, 11);
}

TEST_F(UndoStacksTest, PushClearsRedoExceptForTheSavedMarker)
{
    UndoStacks stacks;
    stacks.redo.push_back(new Counted);
    stacks.push(new paint::c_undo_saved, 10);
    EXPECT_EQ(stacks.redo.size(), 1);
    // A null push adds nothing, so the saved marker stays on top and redo is untouched.
    stacks.push(nullptr, 10);
    EXPECT_EQ(stacks.redo.size(), 1);
    EXPECT_EQ(stacks.top()->kind, paint::UNDO_SAVED);
    stacks.push(new Counted, 10);
    EXPECT_EQ(stacks.redo.size(), 0);
}

TEST_F(UndoStacksTest, ReplayKeepsTheRedoRecords)
{
    Counted* kept = new Counted;
    {
        UndoStacks stacks;
        stacks.redo.push_back(kept);
        stacks.replaying = 1;
        stacks.push(new Counted, 10);
        stacks.clear_undo();
        EXPECT_EQ(stacks.redo.size(), 1);
        // While replaying is set, clear_undo leaves both stacks alone: the marker and the pushed
        // record remain.
        EXPECT_EQ(stacks.undo.size(), 2);
    }
    EXPECT_EQ(Counted::live, 1);   // the replay's owner still holds it
    delete kept;
}

TEST_F(UndoStacksTest, ClearUndoLeavesANewBottomMarker)
{
    UndoStacks stacks;
    stacks.push(new Counted, 10);
    stacks.redo.push_back(new Counted);
    stacks.clear_undo();
    ASSERT_EQ(stacks.undo.size(), 1);
    EXPECT_EQ(stacks.top()->kind, paint::UNDO_NONE);
    EXPECT_EQ(stacks.redo.size(), 0);
}

TEST(UndoDataTest, KindsOfTheRecordsMadeHere)
{
    paint::c_undo_none none;
    paint::c_undo_saved saved;
    paint::UndoNewLayer one(nullptr, nullptr);
    paint::UndoNewLayer2 two(nullptr);
    paint::UndoData base;
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(saved.kind, 1);
    EXPECT_EQ(one.kind, 9);
    EXPECT_EQ(two.kind, 36);
    EXPECT_EQ(base.kind, 28);
    EXPECT_THROW(base.unsupported(), const char*);
}

}  // namespace
