/*
 * Checks a picture's life as a whole: which sizes are accepted, the state it starts in, how its
 * undo stack and listeners behave, and how it is torn down. Watchers and recorders log the
 * callbacks they receive, and probe objects put in place of the picture's parts log their own
 * destruction, so order is checked by comparing lists. Tests that change process-wide settings do
 * it through fixtures that restore them. The last tests pin the virtual table slots of the picture
 * interface and read the working sheet through it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"
#include "paint/layer/image_object.h"
#include "paint/layer/path.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/anime_logger.h"
#include "paint/seams/app_registry.h"
#include "paint/seams/command_recorder.h"
#include "paint/seams/form_title.h"
#include "paint/seams/undo_limit.h"
#include "paint/settings/config.h"
#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/undo/undo_data.h"

namespace {

using paint::Pic;
using paint::UndoData;

struct Size {
    int width;
    int height;
    bool accepted;
};

TEST(PicSizeTest, SidesOutsideOneTo30000AreRefused)
{
    // Both ends of the range are tried on each side: 1 and 30000 pass, while 0, -1 and 30001 are
    // refused.
    const Size cases[] = {{0, 10, false},     {10, 0, false},   {-1, 10, false},
                          {30001, 1, false},  {1, 30001, false}, {1, 1, true},
                          {30000, 1, true},   {1, 30000, true}};
    for (const Size& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        if (c.accepted) {
            Pic pic(get_tile_mgr(), c.width, c.height);
            EXPECT_EQ(pic.width, c.width);
        } else {
            // The constructor itself throws, so no picture exists afterwards. The same goes for a
            // null tile manager.
            EXPECT_THROW(Pic(get_tile_mgr(), c.width, c.height), const char*);
        }
    }
    EXPECT_THROW(Pic(nullptr, 10, 10), const char*);
}

TEST(PicNewTest, NewPictureStartsUnmodifiedWithoutLayers)
{
    // 65 pixels need a second 64-pixel column, while a height of 1 still takes a full row of
    // tiles.
    Pic pic(get_tile_mgr(), 65, 1);
    EXPECT_EQ(pic.cols, 2);
    EXPECT_EQ(pic.rows, 1);
    EXPECT_EQ(pic.dpi(), 600);
    // Fixed point with 16 fraction bits: 600 is 0x258, and 0x258 << 16 is 0x2580000.
    EXPECT_EQ(pic.resolution[3], 0x2580000);
    EXPECT_EQ(pic.layer_count(), 0);
    EXPECT_EQ(pic.current_layer(), nullptr);
    // The undo stack is not empty at the start: it holds one record of kind UNDO_NONE, which marks
    // the unmodified state.
    ASSERT_EQ(pic.stacks.undo.size(), 1);
    EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_NONE);
    EXPECT_EQ(pic.stacks.redo.size(), 0);
    EXPECT_TRUE(paint::pic_is_unmodified(&pic));
    EXPECT_TRUE(paint::picture_is_unmodified(&pic));
    EXPECT_EQ(pic.ask_to_save_changes, 1);
    EXPECT_EQ(pic.stroke_opacity, 80);
    EXPECT_EQ(pic.path_count(), 0);
    EXPECT_NE(pic.paper, nullptr);
    EXPECT_NE(pic.drawing_log, nullptr);
    EXPECT_EQ(pic.background_tile.revision, 1);
    for (int i = 0; i < paint::Tile::kFullBytes; ++i)
        ASSERT_EQ(pic.background_tile.data[i], 255) << i;
}

TEST(PicNewTest, CompositeIsWhiteInsideAGreyFrame)
{
    Pic pic(get_tile_mgr(), 1, 1);
    const paint::c_dib24& dib = *pic.composite;
    ASSERT_EQ(dib.width, 4);
    ASSERT_EQ(dib.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The picture's single pixel lies at (1, 1) of the 4 x 4 composite, with one grey
            // pixel before it and two after it in each direction.
            const int expected = x == 1 && y == 1 ? 255 : 117;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(dib.pixel_ptr(x, y)[c], expected) << x << "," << y;
        }
}

TEST(PicQueryTest, NullAndForeignPicturesAnswerNo)
{
    EXPECT_FALSE(paint::pic_is_unmodified(nullptr));
    EXPECT_FALSE(paint::picture_is_unmodified(nullptr));
    EXPECT_FALSE(paint::pic_is_painting(nullptr));
    EXPECT_EQ(paint::current_layer_is_visible(nullptr), 0);
    EXPECT_EQ(paint::pic_layer_ops(nullptr), nullptr);
    // Holds only while no picture is current, so a test must not leave one set behind it.
    EXPECT_EQ(Pic::current(), nullptr);
    paint::pic_add_listener(nullptr, nullptr);
    paint::pic_remove_listener(nullptr, nullptr);
}

// Sees the undo stack at the moment it is told of a change.
class ModifiedWatcher : public paint::PicListener {
public:
    explicit ModifiedWatcher(Pic& pic) : pic(pic) {}
    void modified() override { sizes.push_back(pic.stacks.undo.size()); }
    Pic& pic;
    std::vector<int> sizes;
};

// The undo limit is a global variable. The fixture restores it in its destructor, so it is put
// back even when a test stops at a failed assertion.
class PicUndoTest : public PicTest {
protected:
    PicUndoTest() : saved_limit(paint::undo_stack_limit) {}
    ~PicUndoTest() override { paint::undo_stack_limit = saved_limit; }
    int saved_limit;
};

TEST_F(PicUndoTest, ListenersHearOfAPushBeforeIt)
{
    ModifiedWatcher watcher(pic);
    pic.add_listener(&watcher);
    pic.push_undo(new paint::c_undo_none);
    // A null record is ignored without telling the listeners, which is why the log has two entries
    // for three calls.
    pic.push_undo(nullptr);
    pic.mark_saved();
    // The sizes are those before each push: 1 before the first record, 2 before the saved marker.
    // Telling listeners afterwards would give 2 and 3.
    EXPECT_EQ(watcher.sizes, (std::vector<int>{1, 2}));
    pic.remove_listener(&watcher);
}

TEST_F(PicUndoTest, SavedMarkerKeepsRedoAndAnyOtherPushClearsIt)
{
    // Placed on the redo stack directly, so there is something for the next push to clear.
    pic.stacks.redo.push_back(new paint::c_undo_none);
    pic.push_undo(new paint::UndoNewLayer(nullptr, nullptr));
    EXPECT_FALSE(paint::pic_is_unmodified(&pic));
    EXPECT_EQ(pic.stacks.redo.size(), 0);
    pic.stacks.redo.push_back(new paint::c_undo_none);
    // Saving pushes a marker that makes the picture count as unmodified, but undone steps can
    // still be redone after it.
    pic.mark_saved();
    EXPECT_TRUE(paint::pic_is_unmodified(&pic));
    EXPECT_EQ(pic.stacks.redo.size(), 1);
}

TEST_F(PicUndoTest, LimitLeavesLimitPlusOneRecords)
{
    paint::undo_stack_limit = 10;
    for (int i = 0; i < 20; ++i)
        pic.push_undo(new paint::UndoNewLayer(nullptr, nullptr));
    // The starting record and 20 pushes make 21 records; with a limit of 10, 11 of them stay.
    EXPECT_EQ(pic.stacks.undo.size(), 11);
    EXPECT_FALSE(paint::pic_is_unmodified(&pic));
}

// Keeps each announced id and the recorder handed over with it at the same index in two lists.
class RecordingRecorder : public paint::CommandRecorder {
public:
    void command_started(int32_t id, CommandRecorder* recorder) override
    {
        ids.push_back(id);
        passed.push_back(recorder);
    }
    std::vector<int> ids;
    std::vector<CommandRecorder*> passed;
};

class RunningCommandTest : public PicTest {
protected:
    RunningCommandTest() : saved_mode(developer_mode)
    {
        // The handler captures this fixture, so the destructor has to clear it before titles is
        // destroyed.
        set_form_title_handler([this](const std::string& text) { titles.push_back(text); });
    }
    ~RunningCommandTest() override
    {
        set_form_title_handler(nullptr);
        developer_mode = saved_mode;
    }
    bool saved_mode;
    std::vector<std::string> titles;
};

TEST_F(RunningCommandTest, AStillRunningCommandIsReportedInDeveloperMode)
{
    developer_mode = true;
    pic.set_running_command(7, nullptr);
    // Starting 5 while 7 has not ended reports the older id, the one left running, and then 5
    // takes its place.
    pic.set_running_command(5, nullptr);
    EXPECT_EQ(titles, std::vector<std::string>{"error 7"});
    EXPECT_EQ(pic.running_command, 5);
    pic.set_running_command(5, nullptr);   // the same id is no error
    // Id 0 ends the command. Ending it again when nothing runs reports nothing.
    pic.set_running_command(0, nullptr);
    pic.set_running_command(0, nullptr);
    EXPECT_EQ(pic.running_command, 0);
    EXPECT_EQ(titles.size(), 1u);
}

TEST_F(RunningCommandTest, OutsideDeveloperModeNothingIsShown)
{
    developer_mode = false;
    pic.set_running_command(7, nullptr);
    pic.set_running_command(5, nullptr);
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(pic.running_command, 5);
}

TEST_F(RunningCommandTest, ARecorderReceivesTheIdsInstead)
{
    developer_mode = true;
    RecordingRecorder recorder, other;
    pic.set_running_command(7, &recorder);
    // The recorder of the command still running hears about the new one: it receives id 5 together
    // with the recorder that came with it. This replaces the title message, even in developer
    // mode.
    pic.set_running_command(5, &other);
    pic.set_running_command(0, nullptr);
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(recorder.ids, std::vector<int>{5});
    EXPECT_EQ(recorder.passed, std::vector<paint::CommandRecorder*>{&other});
    EXPECT_EQ(pic.command_recorder, nullptr);
}

TEST_F(PicTest, PathOperationsReachTheListeners)
{
    struct Watcher : paint::PicListener {
        void path_added(paint::Path* p) override { added = p; }
        void relay6(intptr_t a, intptr_t, intptr_t, intptr_t d) override { sum = a + d; }
        paint::Path* added = nullptr;
        intptr_t sum = 0;
    } watcher;
    pic.add_listener(&watcher);
    // Adding the same listener twice registers it once, so it is not called double and a single
    // removal is enough.
    pic.add_listener(&watcher);
    EXPECT_EQ(pic.listener_count(), 1);
    EXPECT_EQ(pic.listener_at(0), &watcher);
    pic.begin_temp_path();
    EXPECT_EQ(watcher.added, pic.path_at(0));
    // Different values in the first and last argument show that the ends are passed through in
    // place: 3 + 4 = 7.
    pic.relay_to_listeners_6(3, 0, 0, 4);
    EXPECT_EQ(watcher.sum, 7);
    pic.remove_listener(&watcher);
    EXPECT_EQ(pic.listener_count(), 0);
}

// An undo record whose destructor reads its layer: the picture must delete its records
// while the layers still exist.
class LayerReadingRecord : public UndoData {
public:
    LayerReadingRecord(paint::Layer* layer, std::vector<std::string>& log) : layer(layer), log(log)
    {
    }
    // Reads the layer's name through a plain pointer, so this works only while the layer is still
    // alive.
    ~LayerReadingRecord() override { log.push_back("record of " + layer->name); }
    paint::Layer* layer;
    std::vector<std::string>& log;
};

TEST(PicDestroyTest, RecordsGoBeforeTheLayersAndNothingLeaks)
{
    // Declared outside the inner block because the records write to it while the picture is being
    // destroyed.
    std::vector<std::string> log;
    {
        Pic pic(get_tile_mgr(), 200, 130);
        lay_out(pic, {"F", "a", "E"});
        pic.rebuild_tree();
        // Indexes run against the order of the names given to lay_out: layer_at(1) is "a" and
        // layer_at(2) is "F".
        pic.push_undo(new LayerReadingRecord(pic.layer_at(1), log));
        pic.stacks.redo.push_back(new LayerReadingRecord(pic.layer_at(2), log));
        // These path objects are left for the picture's destructor to free; the test never deletes
        // them.
        pic.begin_temp_path();
        pic.new_work_subpath();
        pic.set_selection_subpath(new paint::SubPath);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"record of a", "record of F"}));
}

// The steps of a picture's teardown, each with whether the picture's handle was valid then.
struct TeardownLog {
    void note(const std::string& what)
    {
        // A handle that no longer resolves adds a suffix to the step, so a part destroyed too late
        // shows up in the list itself.
        steps.push_back(get_picture_by_handle(handle) ? what : what + " after the handle");
    }
    int handle = -1;
    std::vector<std::string> steps;
};

// A part of the picture that notes its own destruction.
template <class Base>
class Probe : public Base {
public:
    template <class... A>
    Probe(TeardownLog& log, std::string name, A&&... args)
        : Base(std::forward<A>(args)...), log_(log), name_(std::move(name))
    {
    }
    // Runs before the destructor of Base, so the step is noted while the part is still whole. The
    // override keyword also makes Base need a virtual destructor, without which deleting through a
    // Base pointer would skip the note.
    ~Probe() override { log_.note(name_); }

private:
    TeardownLog& log_;
    std::string name_;
};

TEST(PicDestroyTest, PartsGoInOrderAndTheHandleIsInvalidatedLast)
{
    paint::HandleTables tables;
    TeardownLog log;
    int layer_handle = -1;
    {
        Pic pic(get_tile_mgr(), 100, 70);
        // The log needs the handle before the first probe dies; until then it holds -1.
        log.handle = pic.handle;
        ASSERT_EQ(get_picture_by_handle(pic.handle), &pic);
        pic.paths->work_path->subpaths.push_back(new Probe<paint::SubPath>(log, "work path"));
        pic.new_saved_path("kept")->subpaths.push_back(new Probe<paint::SubPath>(log, "saved path"));
        pic.push_undo(new Probe<UndoData>(log, "undo record"));
        pic.stacks.redo.push_back(new Probe<UndoData>(log, "redo record"));
        auto* layer = new Probe<paint::Layer>(log, "layer", &pic);
        layer_handle = layer->handle;
        pic.layers.layers.push_back(layer);
        pic.rebuild_tree();
        pic.float_object = new Probe<paint::FloatObject>(log, "floating object", &pic);
        // Assigning the unique_ptr destroys the picture's own sheet at once. That one is no probe,
        // so it leaves no entry in the log.
        pic.paper = std::make_unique<Probe<paint::c_paper>>(log, "sheet", &pic, 100, 70);
        pic.composite = std::make_unique<Probe<paint::c_dib24>>(log, "composite");
        pic.reduced_caches[0] = std::make_unique<Probe<paint::c_dib_cache>>(log, "1/2 copy", &pic, 100, 70, 2);
        // This member is a raw pointer, so the old logger has to be deleted by hand before it is
        // replaced.
        delete pic.drawing_log;
        pic.drawing_log = new Probe<paint::c_anime_logger>(log, "drawing log");
    }
    // The work path goes before the undo records, the saved path only after the sheet. No entry
    // carries the suffix, so the handle stayed valid until the last part was gone.
    EXPECT_EQ(log.steps, (std::vector<std::string>{"work path", "undo record", "redo record", "layer",
                                                   "floating object", "sheet", "saved path", "composite", "1/2 copy",
                                                   "drawing log"}));
    EXPECT_EQ(get_picture_by_handle(log.handle), nullptr);
    EXPECT_TRUE(paint::a_pic::is_invalid(tables.picture_record(log.handle)));
    EXPECT_TRUE(paint::a_layer::is_invalid(tables.layer_record(layer_handle)));
}

// Whatever allocation fails while a picture is made, the picture's handle ends invalid and
// nothing is left behind (the sanitizer build checks the memory).
TEST(PicDestroyTest, AFailedTileAllocationDuringConstructionLeavesAnInvalidHandle)
{
    paint::HandleTables tables;
    paint::TileMgr mgr;   // an empty pool: every buffer comes from the allocator
    bool made = false;
    // Each round lets one more allocation succeed, moving the failure one step further into
    // construction until a picture is completed. The bound of 64 keeps the loop finite if that
    // never happens.
    for (int succeed = 0; succeed < 64 && !made; ++succeed) {
        SCOPED_TRACE(succeed);
        // Handles are handed out in sequence, so the table's size is the number the next picture
        // will get, even if its construction fails and no object is left to ask.
        const int handle = tables.pictures.size();
        try {
            FailingAllocator failing(succeed);
            Pic pic(&mgr, 100, 70);
            made = true;
        } catch (const paint::kv_bad_alloc&) {
        }
        ASSERT_EQ(tables.pictures.size(), handle + 1);
        // Also holds for the round that succeeds, because that picture is destroyed at the end of
        // the try block.
        EXPECT_EQ(get_picture_by_handle(handle), nullptr);
    }
    EXPECT_TRUE(made);
}

}  // namespace


// The interface's operations keep their fixed places: callers across the plug-in boundary and
// scripts reach them by slot. Under the Itanium C++ ABI a pointer to a virtual member holds
// 1 + its byte offset in the table, whose first two entries are the destructors.
template <class Member>
int interface_slot(Member member)
{
    struct {
        uintptr_t ptr;
        ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(member) == sizeof(raw), "a pointer to member is two words");
    // The language has no cast from a member pointer to an integer, so its bytes are copied out.
    std::memcpy(&raw, &member, sizeof raw);
    // Removes the 1 and divides by the entry size, then subtracts 1 so that the first operation
    // after the two destructors is slot 1. With 8-byte pointers, dpi is at offset 16: (17 - 1) / 8
    // - 1 = 1.
    return static_cast<int>((raw.ptr - 1) / sizeof(void*)) - 1;
}

// The numbers are a contract with callers. Inserting, removing or moving a virtual function shifts
// the slots behind it, so a failure here calls for restoring the order in the interface, not for
// new numbers.
TEST(CPictureInterface, TheOperationsKeepTheirSlots)
{
    using paint::CPicture;
    EXPECT_EQ(interface_slot(&CPicture::dpi), 1);
    EXPECT_EQ(interface_slot(&CPicture::tile_version), 50);
    EXPECT_EQ(interface_slot(&CPicture::transform_vector_stroke), 51);
    EXPECT_EQ(interface_slot(&CPicture::move_float), 52);
    EXPECT_EQ(interface_slot(&CPicture::push_undo), 54);
    EXPECT_EQ(interface_slot(&CPicture::delete_vector_stroke), 55);
    EXPECT_EQ(interface_slot(&CPicture::nearest_vector_stroke), 56);
    EXPECT_EQ(interface_slot(&CPicture::set_background_color), 57);
    EXPECT_EQ(interface_slot(&CPicture::sheet_bitmap), 70);
    EXPECT_EQ(interface_slot(&CPicture::rerender_vector_stroke), 71);
    EXPECT_EQ(interface_slot(&CPicture::set_current_path), 72);
    EXPECT_EQ(interface_slot(&CPicture::new_clayer), 85);
    EXPECT_EQ(interface_slot(&CPicture::sheet), 86);
    EXPECT_EQ(interface_slot(&CPicture::restore_work_buffers), 88);
}

TEST_F(PicTest, TheSheetSlotAnswersTheWorkingSheet)
{
    // Calling through the base reference goes by the virtual table, as an outside caller would.
    // The returned sheet still belongs to the picture.
    paint::CPicture& base = pic;
    EXPECT_EQ(base.sheet(), pic.paper.get());
    EXPECT_NE(base.sheet(), nullptr);
}
