// Undo and redo on the real picture: the stack rules, round trips of the layer records, the
// current layer and the sheet, and the ownership of layers held by records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint/blend/blend_kernels.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/undo_limit.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_layer_records.h"
#include "paint/undo/undo_records.h"

namespace {

using paint::Layer;
using paint::Pic;
using paint::UndoData;

// What undo and redo must bring back: the list with each layer's properties and the current
// layer.
struct LayerState {
    // Compared by address: undo has to bring back the same layer object, not an equal copy.
    const Layer* layer;
    std::string name;
    int opacity, visible, clipping, pass_through;
    uint32_t blend_key, color_mode;
    // Only the grid's address is compared, which catches a swapped grid but not changed pixels
    // inside the same grid.
    const paint::Tiles* base;
    bool operator==(const LayerState& o) const
    {
        return layer == o.layer && name == o.name && opacity == o.opacity && visible == o.visible &&
               clipping == o.clipping && pass_through == o.pass_through &&
               blend_key == o.blend_key && color_mode == o.color_mode && base == o.base;
    }
};

struct PicState {
    std::vector<LayerState> layers;
    const Layer* current;
    bool operator==(const PicState& o) const { return layers == o.layers && current == o.current; }
    // Needed by ASSERT_NE, which compares with this operator.
    bool operator!=(const PicState& o) const { return !(*this == o); }
};

PicState state_of(const Pic& pic)
{
    PicState state{{}, pic.current_layer()};
    for (int i = 0; i < pic.layer_count(); ++i) {
        const Layer* l = pic.layer_at(i);
        // The values are positional and must follow the order of LayerState's fields; swapping two
        // of the integers would still compile.
        state.layers.push_back({l, l->name, l->opacity, l->visible, l->clipping, l->pass_through,
                                l->blend_key, l->color_mode, l->image->base});
    }
    return state;
}

std::string names_of(const Pic& pic)
{
    // Index 0 is the bottom layer, so counting down lists the names from the top, as lay_out takes
    // them. The starting sample reads "a F f1 f2 E b c".
    std::string text;
    for (int i = pic.layer_count() - 1; i >= 0; --i)
        text += pic.layer_at(i)->name + (i ? " " : "");
    return text;
}

// A picture of, from the top: a, folder F holding f1 and f2, b, c; b current; nothing to undo.
struct Sample {
    Sample()
    {
        // "E" is the entry that closes the folder. From the bottom the indices are c 0, b 1, E 2,
        // f2 3, f1 4, F 5 and a 6, and the numbers passed to move_layer and new_layer in the tests
        // refer to these.
        lay_out(pic, {"a", "F", "f1", "f2", "E", "b", "c"});
        pic.rebuild_tree();
        pic.set_current_layer(named("b"));
        pic.clear_undo();
    }

    Layer* named(const std::string& name) const
    {
        for (int i = 0; i < pic.layer_count(); ++i)
            if (pic.layer_at(i)->name == name)
                return pic.layer_at(i);
        // An unknown name gives null, which the tests pass on unchecked, so the names they use
        // must exist at that moment; a renamed layer is no longer found by its old name.
        return nullptr;
    }
    paint::PicLayerOps& ops() { return *pic.layer_ops; }
    int32_t top_kind() const { return pic.stacks.top()->kind; }
    // Used together with sheet_is_stale(): every tile is first put in another state, so finding
    // them all stale afterwards proves that the step in between told the sheet.
    void mark_sheet() { pic.paper->set_all_tile_states(paint::SHEET_TILE_MODIFIED); }
    bool sheet_is_stale() const
    {
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col)
                if (pic.paper->tile_info(col, row).state != paint::SHEET_TILE_STALE)
                    return false;
        return true;
    }

    Pic pic{get_tile_mgr(), 150, 100};
};

// Combines the sample picture with care for the undo limit, a global that some of these tests
// change and that would otherwise leak into the tests run after them.
class PicUndoStackTest : public testing::Test, protected Sample {
protected:
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~PicUndoStackTest() override { paint::undo_stack_limit = saved_limit; }

    int saved_limit = paint::undo_stack_limit;
};

TEST_F(PicUndoStackTest, FreshPictureHasNothingToUndo)
{
    Pic fresh(get_tile_mgr(), 10, 10);
    EXPECT_FALSE(fresh.can_undo());
    EXPECT_FALSE(fresh.can_redo());
    EXPECT_EQ(fresh.undo(), 0);
    EXPECT_EQ(fresh.redo(), 0);
}

TEST_F(PicUndoStackTest, LimitTwentyKeepsTwentyOneRecords)
{
    paint::undo_stack_limit = 20;
    for (int i = 0; i < 25; ++i) {
        pic.push_undo(new paint::UndoSelectReverse);
        // The stack starts with its bottom marker, so 20 pushes make 21 entries. The 21st push, at
        // i == 20, would make 22, and the oldest entry, the marker, is dropped.
        if (i == 20) {
            EXPECT_NE(pic.stacks.undo[0]->kind, paint::UNDO_NONE) << "the bottom marker is trimmed";
        }
    }
    // The limit counts one less than the entries kept: 20 leaves 21, however many more are pushed.
    EXPECT_EQ(pic.stacks.undo.size(), 21);
}

TEST_F(PicUndoStackTest, LimitOutsideItsRangeIsClamped)
{
    // The sizes show the limit held between 5 and 50, plus the one extra entry: 0 and -3 act as 5
    // and keep 6, 500 acts as 50 and keeps 51.
    for (const auto& [limit, kept] : std::vector<std::pair<int, int>>{{0, 6}, {-3, 6}, {500, 51}}) {
        paint::undo_stack_limit = limit;
        pic.clear_undo();
        // 60 pushes are more than the largest size that can be kept, so trimming happens in every
        // case.
        for (int i = 0; i < 60; ++i)
            pic.push_undo(new paint::UndoSelectReverse);
        EXPECT_EQ(pic.stacks.undo.size(), kept) << "limit " << limit;
    }
}

TEST_F(PicUndoStackTest, SavedMarkerTravelsBetweenTheStacks)
{
    // Changes to two different layers, so they stay two records instead of joining into one.
    ops().set_opacity(named("c"), 10);
    ops().set_opacity(named("b"), 10);
    pic.mark_saved();
    EXPECT_TRUE(paint::pic_is_unmodified(&pic));
    EXPECT_EQ(pic.undo(), paint::UNDO_LAYER_OPACITY);   // the marker moves on the way
    // The undo stack held the bottom marker, c's record, b's record and the saved marker. One undo
    // moves the saved marker across and then undoes b's change, so redo holds both, with b's
    // record on top.
    EXPECT_EQ(pic.stacks.redo.size(), 2);
    EXPECT_EQ(pic.stacks.redo.back()->kind, paint::UNDO_LAYER_OPACITY);
    EXPECT_FALSE(paint::pic_is_unmodified(&pic));
    EXPECT_EQ(pic.redo(), paint::UNDO_LAYER_OPACITY);   // and comes back on top of the undo stack
    EXPECT_EQ(top_kind(), paint::UNDO_SAVED);
    EXPECT_TRUE(pic.stacks.redo.empty());
    EXPECT_TRUE(paint::pic_is_unmodified(&pic));
}

TEST_F(PicUndoStackTest, SavedMarkerAloneIsUndoneAndRedoneAsNothing)
{
    pic.mark_saved();
    // The saved marker counts as something to undo, yet undo() returns 0 because no change was
    // applied. A zero result therefore does not prove that the stacks stayed as they were.
    EXPECT_TRUE(pic.can_undo());
    EXPECT_EQ(pic.undo(), 0);
    EXPECT_TRUE(pic.can_redo());
    EXPECT_EQ(pic.redo(), 0);
    EXPECT_EQ(top_kind(), paint::UNDO_SAVED);
}

TEST_F(PicUndoStackTest, ClearUndoEmptiesBothStacks)
{
    ops().set_opacity(named("b"), 10);
    ops().set_opacity(named("c"), 10);
    // Moves one record to the redo stack, so that clearing has something to remove on both sides.
    pic.undo();
    pic.clear_undo();
    // The one entry left is the bottom marker, which can_undo() does not count.
    ASSERT_EQ(pic.stacks.undo.size(), 1);
    EXPECT_EQ(top_kind(), paint::UNDO_NONE);
    EXPECT_TRUE(pic.stacks.redo.empty());
    EXPECT_FALSE(pic.can_undo());
}

TEST_F(PicUndoStackTest, KindsWithoutACaseThrowError)
{
    for (int32_t kind : {0, 1, 6, 11, 12, 13, 28, 44, -1, 1000}) {
        paint::c_undo_none record;
        // The record's own type does not matter here: applying goes by the kind field, so
        // overwriting it is enough to reach each unsupported value.
        record.kind = kind;
        try {
            pic.apply_undo_record(record);
            ADD_FAILURE() << "kind " << kind << " applied";
        } catch (const char* text) {
            EXPECT_STREQ(text, "error") << "kind " << kind;
        }
    }
}

TEST_F(PicUndoStackTest, UndoRefusesWhilePainting)
{
    ops().set_opacity(named("b"), 10);
    pic.paint_kind = 2;
    EXPECT_FALSE(pic.can_undo());
    EXPECT_EQ(pic.undo(), 0);
    pic.paint_kind = 0;
    // The refused undo left the record where it was, so the same call succeeds once painting has
    // ended.
    EXPECT_EQ(pic.undo(), paint::UNDO_LAYER_OPACITY);
}

// One operation, then undo, redo and undo again: each step must give back exactly the state
// before or after the operation.
struct RoundTrip {
    const char* name;
    int32_t kind;   // of the record the operation pushes
    // False where undo or redo deletes or restores a single layer: the layer below the deleted
    // one, or the restored one, becomes current.
    bool keeps_current;
    // Must leave exactly one record on the undo stack, because the test expects nothing more to
    // undo after a single undo().
    std::function<void(Sample&, Pic&, paint::PicLayerOps&)> op;
};

TEST_F(PicUndoStackTest, EveryLayerRecordGoesBackAndForth)
{
    using Ops = paint::PicLayerOps;
    // The lambdas get the sample of their own round and capture nothing, so the rows cannot affect
    // each other.
    const std::vector<RoundTrip> table = {
        {"opacity", paint::UNDO_LAYER_OPACITY, true, [](auto& t, Pic&, Ops& o) { o.set_opacity(t.named("b"), 40); }},
        {"blend mode", paint::UNDO_LAYER_BLEND_MODE, true,
         [](auto& t, Pic&, Ops& o) { o.set_blend_mode(t.named("b"), paint::blend_keys::multiply, nullptr); }},
        {"pass-through", paint::UNDO_LAYER_BLEND_MODE, true,
         [](auto& t, Pic&, Ops& o) { o.set_blend_mode(t.named("F"), paint::blend_keys::pass, nullptr); }},
        {"visible", paint::UNDO_LAYER_VISIBLE, true, [](auto& t, Pic&, Ops& o) { o.set_visible(t.named("c"), 0); }},
        {"clipping", paint::UNDO_LAYER_CLIPPING, true, [](auto& t, Pic&, Ops& o) { o.set_clipping(t.named("b"), 1); }},
        {"name", paint::UNDO_LAYER_NAME, true, [](auto& t, Pic&, Ops& o) { o.set_name(t.named("b"), "renamed"); }},
        {"move layer", paint::UNDO_MOVE_LAYER, true, [](auto& t, Pic&, Ops& o) { o.move_layer(t.named("c"), 5); }},
        {"move folder up", paint::UNDO_MOVE_FOLDER, true, [](auto& t, Pic&, Ops& o) { o.move_layer(t.named("F"), 6); }},
        {"move folder down", paint::UNDO_MOVE_FOLDER, true, [](auto& t, Pic&, Ops& o) { o.move_layer(t.named("F"), 0); }},
        {"delete current layer", paint::UNDO_DEL_LAYER, true, [](auto& t, Pic&, Ops& o) { o.delete_layer(t.named("b")); }},
        {"delete other layer", paint::UNDO_DEL_LAYER, false, [](auto& t, Pic&, Ops& o) { o.delete_layer(t.named("a")); }},
        {"delete folder", paint::UNDO_DEL_LAYERS, true, [](auto& t, Pic&, Ops& o) { o.delete_layer(t.named("F")); }},
        {"new layer", paint::UNDO_NEW_LAYER, false, [](auto&, Pic& p, Ops&) { p.new_layer(3); }},
        {"new folder", paint::UNDO_NEW_LAYERS, true, [](auto&, Pic& p, Ops&) { p.new_folder(1); }},
        {"layers visible", paint::UNDO_LAYERS_VISIBLE, true,
         [](auto& t, Pic& p, Ops& o) {
             // The maker switches the layers itself and returns one record for both, but does not
             // push it; that is left to the caller.
             ptrvector<Layer> list;
             list.push_back(t.named("a"));
             list.push_back(t.named("c"));
             p.push_undo(o.toggle_visible_record(list));
         }},
        {"duplicate", paint::UNDO_DUPLICATE_LAYER, false,
         [](auto& t, Pic& p, Ops&) {
             // Builds the duplicate by hand: the copy goes directly above its source, from index 0
             // to index 1, without a record of its own. The UndoDuplicateLayer record must be made
             // before the copy becomes current, because it is given the layer that was current
             // until then.
             Layer* source = t.named("c");
             Layer* copy = p.new_layer_quiet(p.index_of(source) + 1);
             p.rebuild_tree();
             p.push_undo(new paint::UndoDuplicateLayer(copy, source, p.current_layer()));
             p.set_current_layer(copy);
         }},
        {"set of records", paint::UNDO_SET, true,
         [](auto& t, Pic& p, Ops& o) {
             // The pointer is fetched once because the first record renames the layer, after which
             // named("c") would return null. Each maker applies its change at once and the set
             // gathers the three records, so one undo has to take back name, position and opacity
             // together.
             Layer* c = t.named("c");
             auto* set = new paint::UndoSet;
             set->add(o.set_name_record(c, "named"));
             set->add(o.move_layer_record(c, 3));
             set->add(o.set_opacity_record(c, 7));
             p.push_undo(set);
         }},
        {"convert", paint::UNDO_CONVERT_LAYER, true,
         [](auto& t, Pic& p, Ops& o) {
             // The new grid goes to the converted layer, and the record keeps the old one. Both
             // the grid's address and the colour mode are part of LayerState, so undo has to
             // return the two together.
             auto* grid = new paint::Tiles(p.tile_mgr, p.cols, p.rows);
             grid->alloc_tile(1, 1);
             p.push_undo(o.convert_layer_record(t.named("c"), paint::COLOR_MODE_8BIT | 0x30201000u, grid));
         }},
    };
    for (const RoundTrip& row : table) {
        SCOPED_TRACE(row.name);
        // A fresh picture for each row, so indices and the current layer are as laid out whatever
        // the previous row did.
        Sample t;
        PicState before = state_of(t.pic);
        row.op(t, t.pic, t.ops());
        PicState after = state_of(t.pic);
        // Guards against an operation that changes nothing, for which every later comparison would
        // hold trivially.
        ASSERT_NE(before, after);
        EXPECT_EQ(t.top_kind(), row.kind);
        EXPECT_EQ(t.pic.undo(), row.kind);
        // The current layer may legitimately differ in these rows, so the actual one is copied
        // into the expected state; everything else is still compared.
        if (!row.keeps_current)
            before.current = t.pic.current_layer();
        // EXPECT_TRUE with the names as its message, because a failed comparison of two PicState
        // values would print nothing readable.
        EXPECT_TRUE(state_of(t.pic) == before) << names_of(t.pic);
        EXPECT_FALSE(t.pic.can_undo());
        // The returned kind is not compared with row.kind, because redo may run a record of
        // another kind: redoing a new layer returns UNDO_DEL_LAYER.
        EXPECT_NE(t.pic.redo(), 0);
        if (!row.keeps_current)
            after.current = t.pic.current_layer();
        EXPECT_TRUE(state_of(t.pic) == after) << names_of(t.pic);
        EXPECT_NE(t.pic.undo(), 0);
        EXPECT_TRUE(state_of(t.pic) == before) << names_of(t.pic);
    }
}

TEST_F(PicUndoStackTest, ChangesOfOneLayerInARowMakeOneRecord)
{
    for (int value : {10, 20, 30, 40, 50})
        ops().set_opacity(named("b"), value);
    ops().set_opacity(named("c"), 10);
    ops().set_opacity(named("c"), 20);
    // The bottom marker, one record for the five changes of b and one for the two changes of c.
    EXPECT_EQ(pic.stacks.undo.size(), 3);
    pic.undo();
    pic.undo();
    // A joined record keeps the value from before the first change of its run, so one undo goes
    // from 50 straight back to 255, not to 40.
    EXPECT_EQ(named("b")->opacity, 255);
    EXPECT_EQ(named("c")->opacity, 255);
}

TEST_F(PicUndoStackTest, UndoingADeletedFolderRestoresItsSpanInPlace)
{
    const std::string names = names_of(pic);
    ops().delete_layer(named("F"));
    // Deleting a folder removes its whole span, F, f1, f2 and the closing E, which undo must put
    // back between a and b.
    EXPECT_EQ(names_of(pic), "a b c");
    pic.undo();
    EXPECT_EQ(names_of(pic), names);
}

// The fault: undo and redo that change the current layer must also tell the sheet, or the
// next stroke takes the sheet's tiles of the old layer for the new one's.
TEST_F(PicUndoStackTest, UndoThatChangesTheCurrentLayerTellsTheSheet)
{
    using Step = std::function<void(Sample&)>;
    const Step undo = [](Sample& t) { t.pic.undo(); };
    const Step redo = [](Sample& t) { t.pic.redo(); };
    const Step delete_b = [](Sample& t) { t.ops().delete_layer(t.named("b")); };
    const Step delete_folder = [](Sample& t) { t.ops().delete_layer(t.named("F")); };
    const Step new_layer = [](Sample& t) { t.pic.new_layer(6); };
    // `current` names the layer made current before the steps in `prepare` run. In the first case
    // that is a while b is deleted; undoing the delete makes the restored b current, so the
    // current layer changes.
    const struct {
        const char* name;
        const char* current;
        std::vector<Step> prepare;
        Step act;
    } cases[] = {
        {"undo of a delete", "a", {delete_b}, undo},
        {"redo of a delete", "a", {delete_b, undo}, redo},
        {"undo of a folder delete", "f1", {delete_folder}, undo},
        {"undo of a new layer", "a", {new_layer}, undo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sample t;
        t.pic.set_current_layer(t.named(c.current));
        for (const Step& step : c.prepare)
            step(t);
        // Read after the preparation, so that the comparison below covers the tested step alone.
        Layer* current = t.pic.current_layer();
        // Has to come after the preparation as well: those steps can make the sheet stale
        // themselves, and the check would then pass without the tested step doing anything.
        t.mark_sheet();
        c.act(t);
        // Makes sure the case really changes the current layer; otherwise a stale sheet would say
        // nothing about the rule being tested.
        EXPECT_NE(t.pic.current_layer(), current);
        EXPECT_TRUE(t.sheet_is_stale());
    }
}

// Undoing a pasted layer (made current when pasted) makes the layer current before it current
// again; the listeners must hear of it even when the delete that follows changes nothing more.
TEST_F(PicUndoStackTest, ListenersFollowTheCurrentLayerThroughUndoAndRedo)
{
    // Remembers the last layer announced as current. It starts at null, so a missing announcement
    // shows up as a difference from the picture's own current layer.
    struct Follower : paint::PicListener {
        void current_layer_changed(Layer* now, Layer*) override { current = now; }
        Layer* current = nullptr;
    } follower;
    pic.add_listener(&follower);
    // A layer made directly above the current "b", then made current itself; undoing it makes
    // "b" current before the delete, which then finds "b" already current below it.
    Layer* above = pic.new_layer(pic.index_of(named("b")) + 1);
    pic.set_current_layer(above);
    EXPECT_EQ(pic.undo(), paint::UNDO_NEW_LAYER);
    EXPECT_EQ(pic.current_layer(), named("b"));
    EXPECT_EQ(follower.current, named("b"));
    // Undoing the new layer took it out of the picture, so what redo applies is a delete record
    // whose job is to put the layer back.
    EXPECT_EQ(pic.redo(), paint::UNDO_DEL_LAYER);
    EXPECT_EQ(follower.current, pic.current_layer());
    // The follower is a local that ends before the fixture's picture, so it must be unregistered
    // or the picture would keep a dangling pointer.
    pic.remove_listener(&follower);
}

// Records own the layers they took out of the picture: clearing the stacks or destroying the
// picture frees them once (the sanitizer build checks for leaks and double frees).
TEST_F(PicUndoStackTest, RecordsHoldingLayersAreFreedOnce)
{
    // Each ending frees the held layers by another route. The empty one leaves everything to the
    // reset() after it, which also frees whatever the other two left behind.
    const std::vector<std::pair<const char*, std::function<void(Sample&)>>> endings = {
        {"clear undo", [](Sample& t) { t.pic.clear_undo(); }},
        {"new edit clears redo", [](Sample& t) { t.ops().set_name(t.named("c"), "x"); }},
        {"picture destroyed", [](Sample&) {}},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        auto t = std::make_unique<Sample>();
        t->ops().delete_layer(t->named("F"));   // undo stack: the folder span
        t->ops().delete_layer(t->named("a"));
        t->ops().delete_layer(t->named("b"));   // redo stack after the undo: b
        t->pic.undo();
        ASSERT_EQ(t->pic.stacks.redo.size(), 1);
        // Seven entries less the folder's four, a and b leave c; the undo brings b back, which
        // makes two.
        EXPECT_EQ(t->pic.layer_count(), 2);
        end(*t);
        t.reset();
    }
}

// In dress-up mode, showing one item of a group hides the group's other visible items and
// switches the "=" and "!" partners of both; one undo restores every layer.
TEST(PicDressUpTest, ShowingAnItemSwitchesItsGroupAndOneUndoRestoresIt)
{
    // The mode is a global, so it is put back at the end. The checks in between are EXPECTs, which
    // do not leave the test early and skip that.
    const bool saved_mode = paint::params::dressup_mode;
    paint::params::dressup_mode = true;
    Pic pic(get_tile_mgr(), 64, 64);
    lay_out(pic, {"shirt@top", "coat@top", "=shirt", "!shirt", "=coat", "!coat", "hat@head", "other"});
    // The lookup result is used unchecked, so every name asked for must exist in the picture.
    const auto visible = [&](const char* name) { return int(pic.find_layer_by_name(name)->visible); };
    // The starting state is "coat worn": the shirt and its "=" partner are hidden, as is the
    // coat's "!" partner, while "!shirt" and "=coat" stay visible.
    pic.find_layer_by_name("shirt@top")->visible = 0;
    pic.find_layer_by_name("=shirt")->visible = 0;
    pic.find_layer_by_name("!coat")->visible = 0;
    pic.rebuild_tree();
    pic.clear_undo();
    const std::vector<const char*> names = {"shirt@top", "coat@top", "=shirt", "!shirt", "=coat", "!coat", "hat@head", "other"};
    std::vector<int> before;
    for (const char* name : names)
        before.push_back(visible(name));

    pic.layer_ops->set_visible(pic.find_layer_by_name("shirt@top"), 1);
    std::vector<int> after;
    for (const char* name : names)
        after.push_back(visible(name));
    // The shirt is now shown and the coat hidden. The "=" layers follow their item and the "!"
    // layers do the opposite, while "hat@head", of another group, and "other" keep their state.
    EXPECT_EQ(after, (std::vector<int>{1, 0, 1, 0, 0, 1, 1, 1}));
    // The bottom marker and a single record, although six layers changed.
    EXPECT_EQ(pic.stacks.undo.size(), 2);
    EXPECT_EQ(pic.undo(), paint::UNDO_LAYERS_VISIBLE);
    std::vector<int> undone;
    for (const char* name : names)
        undone.push_back(visible(name));
    EXPECT_EQ(undone, before);
    paint::params::dressup_mode = saved_mode;
}

}  // namespace
