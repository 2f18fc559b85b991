/*
 * Checks how a picture's layer list changes and what its listeners hear: switching the current
 * layer and channel, adding layers and folders, pasting an image, and opening or closing folders.
 * A typical test lays out named layers, calls the picture, then compares the list, the
 * notifications logged by a watcher and the undo stack. Names given to lay_out run top down while
 * indices run bottom up, so the last name sits at index 0. Laying out layers logs nothing and
 * leaves the undo stack at its starting size of one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/blend/tile_ops.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer_node.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_fixture.h"
#include "paint/seams/app_services.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_data.h"

namespace {

using paint::Layer;
using paint::PicListener;

// Logs the layer notifications by layer name.
class LayerWatcher : public PicListener {
public:
    // A null layer is logged as "-", so "current a -" means that nothing was current before a.
    static std::string name_of(const Layer* layer) { return layer ? layer->name : "-"; }
    void layer_added(Layer* layer) override { log.push_back("added " + name_of(layer)); }
    void section_changed(Layer* layer) override { log.push_back("section " + name_of(layer)); }
    void current_layer_changed(Layer* now, Layer* old) override
    {
        log.push_back("current " + name_of(now) + " " + name_of(old));
    }
    void channel_layer_changed(Layer* now, Layer* old) override
    {
        log.push_back("channel " + name_of(now) + " " + name_of(old));
    }
    void modified() override { log.push_back("modified"); }
    std::vector<std::string> log;
};

class PicLayersTest : public PicTest {
protected:
    PicLayersTest() { pic.add_listener(&watcher); }
    // The watcher is destroyed before the base fixture, so it has to leave the picture's listener
    // list first, or the picture would keep a pointer to a dead object.
    ~PicLayersTest() override { pic.remove_listener(&watcher); }
    const paint::UndoData* top_record() const { return pic.stacks.top(); }

    LayerWatcher watcher;
};

TEST_F(PicLayersTest, SetCurrentLayerTellsNewAndOld)
{
    lay_out(pic, {"b", "a"});
    pic.set_current_layer(named("a"));
    pic.set_current_layer(named("b"));
    EXPECT_EQ(pic.current_layer(), named("b"));
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"current a -", "current b a"}));
}

TEST_F(PicLayersTest, SetCurrentLayerRefusals)
{
    lay_out(pic, {"b", "a"});
    pic.set_current_layer(named("a"));
    watcher.log.clear();
    paint::Pic other(get_tile_mgr(), 64, 64);
    // A real layer that belongs to another picture, so its refusal depends on membership in this
    // picture's list and not on a null check.
    Layer* foreign = other.layers.insert_new_layer(0);
    pic.set_current_layer(named("a"));   // already current
    pic.set_current_layer(nullptr);
    pic.set_current_layer(foreign);
    pic.paint_kind = 2;                  // a stroke runs
    pic.set_current_layer(named("b"));
    pic.paint_kind = 0;
    EXPECT_EQ(pic.current_layer(), named("a"));
    EXPECT_TRUE(watcher.log.empty());
}

TEST_F(PicLayersTest, ChangingTheCurrentLayerMakesTheSheetStale)
{
    lay_out(pic, {"b", "a"});
    // The tile is marked by hand, so a state of 0 afterwards can only come from the switch of the
    // current layer.
    pic.paper->tile_info(1, 1).state = 1;
    pic.set_current_layer(named("a"));
    EXPECT_EQ(pic.paper->tile_info(1, 1).state, 0);
}

// The setter stores whatever pointer it gets, while current_channel_layer() looks for it in the
// layer list and answers null when it isn't there.
TEST_F(PicLayersTest, CurrentChannelIsAnsweredOnlyWhileInTheList)
{
    lay_out(pic, {"a"});
    Layer* a = named("a");
    pic.set_current_channel(a);
    EXPECT_EQ(pic.current_channel_layer(), a);
    pic.set_current_channel(nullptr);
    EXPECT_EQ(pic.current_channel_layer(), nullptr);
    Layer loose(&pic);
    pic.set_current_channel(&loose);
    EXPECT_EQ(pic.current_channel, &loose);
    EXPECT_EQ(pic.current_channel_layer(), nullptr);
    // The loose layer dies with this test while the picture lives on in the fixture, so the field
    // is cleared directly to leave no dangling pointer.
    pic.current_channel = nullptr;
    EXPECT_EQ(watcher.log[0], "channel a -");
    EXPECT_EQ(watcher.log[1], "channel - a");
}

TEST_F(PicLayersTest, NewLayerIsNamedAnnouncedAndRecordedButNotCurrent)
{
    lay_out(pic, {"base"});
    pic.set_current_layer(named("base"));
    watcher.log.clear();
    // With one layer in the list, index 1 equals the count and puts the new layer on top.
    Layer* layer = pic.new_layer(1);
    ASSERT_EQ(pic.layer_at(1), layer);
    EXPECT_FALSE(layer->name.empty());
    EXPECT_EQ(pic.current_layer(), named("base"));
    EXPECT_NE(layer->node, nullptr);
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"added " + layer->name, "modified"}));
    // The stack starts with one entry, so 2 means that exactly one record was added; making a
    // layer current adds none.
    ASSERT_EQ(pic.stacks.undo.size(), 2);
    // The cast gives null for any other record type, and the assertion then stops the test before
    // the fields are read.
    auto* record = dynamic_cast<const paint::UndoNewLayer*>(top_record());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, 9);
    EXPECT_EQ(record->layer, layer);
    EXPECT_EQ(record->current_before, named("base"));
}

// The name is chosen with the new layer already in the list, so its candidates run one further.
TEST_F(PicLayersTest, NewLayerIsNamedAfterItsInsertion)
{
    // The interface language is a global that affects the chosen name, so it is put back at the
    // end to keep other tests independent of this one.
    const unsigned char saved = english_ui;
    english_ui = 1;
    // The only existing name contains both "layer1" and "layer2", and the result is "layer3"
    // although no layer bears exactly either of those names.
    lay_out(pic, {"layer1layer2"});
    EXPECT_EQ(pic.new_layer(1)->name, "layer3");
    english_ui = saved;
}

// Unlike new_layer, the quiet form builds no node, tells no listener and adds no undo record, so a
// caller that needs these has to see to them itself.
TEST_F(PicLayersTest, NewLayerQuietOnlyInsertsAndNames)
{
    Layer* layer = pic.new_layer_quiet(0);
    EXPECT_EQ(pic.layer_count(), 1);
    EXPECT_FALSE(layer->name.empty());
    EXPECT_EQ(layer->node, nullptr);
    EXPECT_TRUE(watcher.log.empty());
    EXPECT_EQ(pic.stacks.undo.size(), 1);
}

// Valid indices run from 0 to the layer count, so with one layer both 2 and -1 throw a const
// char*. A running stroke is answered differently: a valid index then returns null without
// throwing.
TEST_F(PicLayersTest, BadIndexOrRunningStrokeChangesNothing)
{
    lay_out(pic, {"a"});
    EXPECT_THROW(pic.new_layer(2), const char*);
    EXPECT_THROW(pic.new_layer(-1), const char*);
    EXPECT_THROW(pic.new_folder(5), const char*);
    EXPECT_THROW(pic.new_layer_quiet(-1), const char*);
    pic.paint_kind = 3;
    EXPECT_EQ(pic.new_layer(0), nullptr);
    EXPECT_EQ(pic.new_folder(0), nullptr);
    pic.paint_kind = 0;
    EXPECT_EQ(pic.layer_count(), 1);
    EXPECT_EQ(pic.stacks.undo.size(), 1);
    EXPECT_TRUE(watcher.log.empty());
}

TEST_F(PicLayersTest, NewFolderPutsTheEndMarkerAtTheIndexAndTheHeaderAbove)
{
    lay_out(pic, {"c", "b", "a"});
    // Bottom up the list goes from a, b, c to a, end marker, header, b, c, so the header lands at
    // index + 1.
    Layer* header = pic.new_folder(1);
    ASSERT_EQ(pic.layer_count(), 5);
    Layer* end = pic.layer_at(1);
    EXPECT_EQ(pic.layer_at(2), header);
    EXPECT_EQ(end->section_type, paint::SECTION_FOLDER_END);
    EXPECT_EQ(end->name, "</Layer group>");
    EXPECT_EQ(header->section_type, paint::SECTION_OPEN_FOLDER);
    EXPECT_FALSE(header->name.empty());
    EXPECT_EQ(pic.find_folder_end(header), end);
    EXPECT_EQ(pic.current_layer(), nullptr);
    // Two layers go in, but only the header is announced, and the picture reports a single
    // modification.
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"added " + header->name, "modified"}));
    ASSERT_EQ(pic.stacks.undo.size(), 2);
    auto* record = dynamic_cast<const paint::UndoNewLayer2*>(top_record());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, 36);
    // One record holds both layers, header first, so a single undo step covers the whole folder.
    ASSERT_EQ(record->layers.size(), 2);
    EXPECT_EQ(record->layers[0], header);
    EXPECT_EQ(record->layers[1], end);
}

TEST_F(PicLayersTest, NewFolderIsPassThroughByDefault)
{
    Layer* header = pic.new_folder(0);
    // Pass-through shows in both the flag and the blend key, and the two have to agree.
    EXPECT_EQ(header->pass_through, 1);
    EXPECT_EQ(header->blend_key, paint::blend_keys::pass);
    EXPECT_EQ(header->node, nullptr);   // a pass-through folder has no node of its own
}

TEST_F(PicLayersTest, PasteMakesACurrentLayerAboveTheCurrentOne)
{
    lay_out(pic, {"top", "base"});
    pic.set_current_layer(named("base"));
    watcher.log.clear();
    paint::ImageObject image(&pic);
    // With 64-pixel tiles, tile (2, 1) covers x 128 to 191 and y 64 to 127. The pixel read back
    // below, (133, 71), lies inside it.
    paint::Tile* source = image.tiles->tile(2, 1);
    get_tile_mgr()->alloc_tile_buffer(source);
    paint::fill_tile_rgba(source, 10, 20, 30, 255);

    Layer* layer = pic.paste_as_new_layer(&image);
    ASSERT_NE(layer, nullptr);
    // The base layer is at index 0, so the paste takes index 1 and pushes "top" up to 2.
    EXPECT_EQ(pic.layer_at(1), layer);
    EXPECT_EQ(pic.current_layer(), layer);
    uint8_t px[4];
    layer->pixel_at(px, 2 * 64 + 5, 64 + 7);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 30);
    EXPECT_EQ(px[3], 255);
    // A tile that is empty in the image gets no pixel data in the new layer either.
    EXPECT_FALSE(layer->base_tile(0, 0)->has_data());
    EXPECT_EQ(pic.stacks.undo.size(), 2);
    // The layer is added and recorded first and becomes current last, so listeners already know it
    // when the switch arrives.
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"added " + layer->name, "modified",
                                                     "current " + layer->name + " base"}));
}

// The paste goes directly above the current layer, so without one there is no position for it. The
// throw comes before the insertion, which leaves both the list and the undo stack as they were.
TEST_F(PicLayersTest, PasteWithoutCurrentLayerThrowsBeforeAnyChange)
{
    lay_out(pic, {"a"});
    paint::ImageObject image(&pic);
    EXPECT_THROW(pic.paste_as_new_layer(&image), const char*);
    EXPECT_EQ(pic.layer_count(), 1);
    EXPECT_EQ(pic.stacks.undo.size(), 1);
}

struct SectionCase {
    const char* layer;
    int32_t type;
    bool accepted;
};

// The section type only opens and closes folders: anything else would leave an end marker
// that closes no folder, or a folder without its end.
TEST_F(PicLayersTest, SectionTypeOnlyOpensAndClosesFolders)
{
    lay_out(pic, {"F", "a", "E"});
    // The rows share one picture and run in order: the first closes F and the second opens it
    // again, so the refused rows start with F open.
    const SectionCase cases[] = {
        {"F", paint::SECTION_CLOSED_FOLDER, true}, {"F", paint::SECTION_OPEN_FOLDER, true},
        {"a", paint::SECTION_FOLDER_END, false},   {"a", paint::SECTION_OPEN_FOLDER, false},
        {"F", paint::SECTION_LAYER, false},        {"F", paint::SECTION_FOLDER_END, false},
        {"E", paint::SECTION_LAYER, false},        {"E", paint::SECTION_OPEN_FOLDER, false},
        {"a", 7, false},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + std::to_string(c.type));
        watcher.log.clear();
        Layer* layer = named(c.layer);
        const int32_t before = layer->section_type;
        pic.set_section_type(layer, c.type);
        EXPECT_EQ(layer->section_type, c.accepted ? c.type : before);
        // An accepted change is told exactly once, and a refused one is silent.
        EXPECT_EQ(watcher.log.size(), c.accepted ? 1u : 0u);
    }
    // Null is ignored; the check is simply that the call returns.
    pic.set_section_type(nullptr, 1);
}

struct ListedCase {
    const char* folder;
    int32_t type;
    const char* listed;  // the listed layers, top down
};

// Notes the listed layers, top down, when a folder opens or closes.
class ListedWatcher : public PicListener {
public:
    explicit ListedWatcher(const paint::Pic& pic) : pic(pic) {}
    // The flags are read during the notification itself, so the snapshot shows what a listener
    // would see at that moment, not the state after the call has returned.
    void section_changed(Layer*) override
    {
        listed.clear();
        for (int i = pic.layer_count() - 1; i >= 0; --i)
            if (pic.layer_at(i)->listed)
                listed += (listed.empty() ? "" : " ") + pic.layer_at(i)->name;
    }
    const paint::Pic& pic;
    std::string listed;
};

// Closing a folder takes everything inside it off the list before the listeners hear of it,
// nested folders included, and opening it puts back what no other closed folder still hides.
TEST_F(PicLayersTest, OpeningAndClosingFoldersUpdatesTheListedLayers)
{
    // F contains Fi, a, Ei and b, with a inside the nested Fi, and c lies outside both. The end
    // markers Ei and E are never expected among the listed layers.
    lay_out(pic, {"F", "Fi", "a", "Ei", "b", "E", "c"});
    pic.rebuild_tree();
    ListedWatcher seen(pic);
    pic.add_listener(&seen);
    // State carries over from row to row. Opening Fi while F is closed changes nothing visible,
    // but it is remembered: when F opens in the last row, a comes back too.
    const ListedCase cases[] = {
        {"Fi", paint::SECTION_CLOSED_FOLDER, "F Fi b c"},
        {"F", paint::SECTION_CLOSED_FOLDER, "F c"},
        {"Fi", paint::SECTION_OPEN_FOLDER, "F c"},
        {"F", paint::SECTION_OPEN_FOLDER, "F Fi a b c"},
    };
    for (const ListedCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.type));
        pic.set_section_type(named(c.folder), c.type);
        EXPECT_EQ(seen.listed, c.listed);
    }
    // The watcher is local to this test and the picture outlives it, so it must be removed here.
    pic.remove_listener(&seen);
}

// A layer type of some other library: the interface-typed operations treat it as null.
class OtherLayer : public paint::CLayer {
public:
    paint::Pic* picture() const override { return nullptr; }
    void pixel_at(uint8_t out[4], int, int) const override { out[0] = out[1] = out[2] = out[3] = 0; }
    paint::Tile* base_tile(int, int) const override { return nullptr; }
    paint::Tile* top_tile(int, int) const override { return nullptr; }
};

TEST_F(PicLayersTest, InterfaceFormsForwardAndTreatForeignObjectsAsNull)
{
    lay_out(pic, {"a"});
    Layer* a = named("a");
    OtherLayer other;
    // Scripts, panels and the plug-in hold the picture as its interface.
    paint::CPicture& picture = pic;
    EXPECT_EQ(picture.index_of_clayer(a), 0);
    EXPECT_EQ(picture.index_of_clayer(&other), -1);
    picture.set_current_clayer(a);
    // The foreign layer counts as null, and null is refused as a current layer, so a stays
    // current.
    picture.set_current_clayer(&other);
    EXPECT_EQ(picture.current_clayer(), a);
    EXPECT_EQ(picture.current_layer(), a);
    picture.set_current_channel_clayer(a);
    EXPECT_EQ(picture.current_channel_clayer(), a);
    // For the channel null is a valid choice, so here the same foreign object clears the
    // selection.
    picture.set_current_channel_clayer(&other);
    EXPECT_EQ(picture.current_channel_clayer(), nullptr);
    EXPECT_EQ(picture.clayer_at(0), a);
    EXPECT_EQ(picture.clayer_at(1), nullptr);
    paint::CLayer* added = picture.new_clayer(1);
    EXPECT_EQ(picture.layer_at(1), added);
    EXPECT_EQ(picture.layer_count(), 2);
    EXPECT_EQ(paint::current_layer_is_visible(&picture), 1);
    // Here a foreign layer is an error and not a silent no-op.
    EXPECT_THROW(picture.invalidate_layer(&other), const char*);
}

}  // namespace
