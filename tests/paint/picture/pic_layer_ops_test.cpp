// The layer operations that copy, merge and convert layers, the checks that keep the layer list
// balanced, and the operations that must commit a floating object before they change a layer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "paint/blend/blend_func_data.h"
#include "paint/blend/blend_kernels.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/layer_pixels.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_flip.h"
#include "paint/picture/pic_layer_edits.h"
#include "paint/picture/pic_layer_convert.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_services.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_layer_records.h"
#include "paint/undo/undo_records.h"
#include "paint/tiles/drained_pool.h"
#include "paint/tiles/failing_allocator.h"

namespace {

using paint::Layer;
using paint::Pic;

// " のコピー" in code page 932.
const std::string kCopySuffix = " \x82\xcc\x83R\x83s\x81[";

// Logs the layer notifications by layer name.
class Watcher : public paint::PicListener {
public:
    static std::string name_of(const Layer* layer) { return layer ? layer->name : "-"; }
    // Entries hold the name as text, so they stay readable after the layer itself has gone.
    void layer_added(Layer* layer) override { log.push_back("added " + name_of(layer)); }
    void layer_removed(Layer* layer) override { log.push_back("removed " + name_of(layer)); }
    void layer_changed(Layer* layer, int32_t bits) override
    {
        // The bits are logged as a decimal number. The tests below meet 2 for an opacity change,
        // 16 for a conversion and 32 for alpha protection.
        log.push_back("changed " + name_of(layer) + " " + std::to_string(bits));
    }
    void current_layer_changed(Layer* now, Layer* old) override
    {
        // The new current layer comes first: "current b x" means that b took over from x.
        log.push_back("current " + name_of(now) + " " + name_of(old));
    }
    std::vector<std::string> log;
};

class LayerOpsTest : public PicTest {
protected:
    LayerOpsTest() { pic.add_listener(&watcher); }
    // The watcher is destroyed before the picture, which belongs to the base class, so it has to
    // leave the listener list while both still exist.
    ~LayerOpsTest() override { pic.remove_listener(&watcher); }

    // Lays out the list, builds the tree, makes a layer current and starts with nothing to undo
    // and nothing heard.
    void start(std::initializer_list<const char*> top_down, const char* current)
    {
        lay_out(pic, top_down);
        pic.rebuild_tree();
        pic.set_current_layer(named(current));
        pic.clear_undo();
        // Cleared last, because choosing the current layer above already reaches the watcher.
        watcher.log.clear();
    }
    paint::PicLayerOps& ops() { return *pic.layer_ops; }
    // Includes the one record that clear_undo leaves, so a test starts at 1 and each new step adds
    // to that.
    int undo_count() const { return pic.stacks.undo.size(); }
    // The names from the top down.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        // The list runs from the bottom up, so it is read backwards to match the order in which
        // layouts are written.
        for (int i = pic.layer_count() - 1; i >= 0; --i)
            out.push_back(pic.layer_at(i)->name);
        return out;
    }
    uint32_t pixel_of(const Layer* layer, int x, int y) const { return pixel(layer_pixels(pic, layer), pic, x, y); }

    Watcher watcher;
};

// The source is neither current nor in a default state, so the test can tell copied properties
// from defaults, and can see that the copy becomes current instead of the source.
TEST_F(LayerOpsTest, DuplicateLayerCopiesItAboveTheSourceAndAnnouncesTheCopy)
{
    start({"top", "src", "bottom"}, "bottom");
    Layer* src = named("src");
    src->opacity = 90;
    src->clipping = 1;
    src->protect_alpha = 1;
    src->visible = 0;
    src->blend_key = paint::blend_keys::multiply;
    src->mask = new paint::LayerMask(src);
    put_pixel(pic, src, 70, 3, kRed);

    Layer* copy = ops().duplicate_layer(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "src" + kCopySuffix, "src", "bottom"}));
    EXPECT_EQ(copy->opacity, 90);
    // The table is derived from the opacity and must follow it: its last entry is the opacity
    // itself. Copying the number alone would leave the table wrong.
    EXPECT_EQ(copy->opacity_table[255], 90);
    EXPECT_EQ(copy->clipping, 1);
    EXPECT_EQ(copy->protect_alpha, 1);
    EXPECT_EQ(copy->visible, 0);
    EXPECT_EQ(copy->blend_key, paint::blend_keys::multiply);
    EXPECT_EQ(copy->mask, nullptr) << "the mask is not copied";
    EXPECT_EQ(layer_pixels(pic, copy), layer_pixels(pic, src));
    EXPECT_NE(copy->node, nullptr) << "the copy composites at once";
    EXPECT_EQ(pic.current_layer(), copy);
    EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_DUPLICATE_LAYER);
    // The copy is announced, not its source.
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"added " + copy->name, "current " + copy->name + " bottom"}));

    ::english_ui = 1;
    // The global language switch picks the suffix. It is set back right after, because other tests
    // expect the Japanese one.
    EXPECT_EQ(ops().duplicate_layer(named("top"))->name, "top copy");
    ::english_ui = 0;

    Pic other(get_tile_mgr(), 64, 64);
    const int count = undo_count();
    EXPECT_EQ(ops().duplicate_layer(nullptr), nullptr);
    // A null layer and a layer of another picture are both refused with null, and neither leaves a
    // record.
    EXPECT_EQ(ops().duplicate_layer(other.layers.insert_new_layer(0)), nullptr);
    EXPECT_EQ(undo_count(), count);
}

TEST_F(LayerOpsTest, DuplicateFolderCopiesItsSpanAboveIt)
{
    start({"a", "P1", "x", "F2", "y", "E2", "z", "E1", "b"}, "b");
    named("x")->opacity = 77;
    put_pixel(pic, named("y"), 1, 1, kBlue);
    ops().duplicate_folder(named("P1"), false);
    // Only the outer header gets the suffix; the layers inside keep their names. The span of seven
    // goes directly above the original.
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "P1" + kCopySuffix, "x", "F2", "y", "E2", "z", "E1", "P1",
                                                 "x", "F2", "y", "E2", "z", "E1", "b"}));
    // The copies are reached by index, because named searches from the bottom and would find the
    // originals first. Of the 16 layers, a is 15, the header 14, x 13, y 11 and the copied end
    // marker 8.
    Layer* header = pic.layer_at(pic.layer_count() - 2);
    EXPECT_EQ(header->section_type, paint::SECTION_OPEN_FOLDER);
    EXPECT_EQ(header->pass_through, 1) << "a pass-through folder's copy stays one";
    EXPECT_EQ(pic.layer_at(pic.layer_count() - 3)->opacity, 77);
    EXPECT_EQ(pixel_of(pic.layer_at(pic.layer_count() - 5), 1, 1), kBlue);
    EXPECT_EQ(pic.layer_at(pic.layer_count() - 8)->section_type, paint::SECTION_FOLDER_END);
    // One announcement, of the layer directly above the folder: the last copy made.
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"added E1"}));
    EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_NEW_LAYERS);
    EXPECT_EQ(pic.current_layer(), named("b"));

    // Undoing the copy while one of its layers is current makes the layer current before it
    // current again, and says so.
    pic.set_current_layer(pic.layer_at(pic.layer_count() - 3));
    watcher.log.clear();
    EXPECT_EQ(pic.undo(), paint::UNDO_NEW_LAYERS);
    EXPECT_EQ(pic.layer_count(), 9);
    EXPECT_EQ(pic.current_layer(), named("b"));
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"removed P1" + kCopySuffix, "current b x"}));
}

TEST_F(LayerOpsTest, DuplicateFolderVisibleOnlyLeavesHiddenPartsOut)
{
    start({"a", "P1", "x", "F2", "y", "E2", "z", "E1", "b"}, "b");
    // Hiding F2 also drops y and E2, which lie inside it, though neither is hidden itself. Header,
    // x and E1 are left, so the copy still has one end marker for its header.
    named("F2")->visible = 0;
    named("z")->visible = 0;
    pic.rebuild_tree();
    ops().duplicate_folder(named("P1"), true);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "P1" + kCopySuffix, "x", "E1", "P1", "x", "F2", "y", "E2",
                                                 "z", "E1", "b"}));
}

// The fault: a hidden folder copied "visible only" copies nothing, yet a layer was announced
// and an empty record pushed.
TEST_F(LayerOpsTest, DuplicateFolderVisibleOnlyOfAHiddenFolderDoesNothing)
{
    start({"a", "F1", "x", "E1", "b"}, "b");
    named("F1")->visible = 0;
    pic.rebuild_tree();
    ops().duplicate_folder(named("F1"), true);
    EXPECT_EQ(pic.layer_count(), 5);
    // Still only the record from clear_undo: no step is pushed when nothing is copied.
    EXPECT_EQ(undo_count(), 1);
    EXPECT_TRUE(watcher.log.empty());
    // The lower-level call throws for a layer that is not a folder, where duplicate_folder
    // returned quietly for the hidden one.
    EXPECT_THROW(ops().duplicate_folder_record(named("x"), false), const char*);
}

// The fault: deleting or moving a part of a folder alone unbalanced the layer list.
TEST_F(LayerOpsTest, DeleteAndMoveRefuseWhatWouldBreakAFolderApart)
{
    start({"F1", "a", "E1"}, "a");
    ops().delete_layer(named("F1"));   // the folder holds the whole list
    ops().delete_layer(named("E1"));
    // Moving the end marker to the top would put it above its own header, so the call must leave
    // the list alone.
    ops().move_layer(named("E1"), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"F1", "a", "E1"}));
    EXPECT_EQ(undo_count(), 1);
    EXPECT_TRUE(watcher.log.empty());
}

TEST_F(LayerOpsTest, DeletingTheBottomLayerMakesTheNewBottomCurrent)
{
    start({"a", "b", "c"}, "c");
    ops().delete_layer(named("c"));
    // The layer that moves down to index 0 takes over, since nothing lies below the deleted one.
    EXPECT_EQ(pic.current_layer(), named("b"));
}

// The fault: deleting a folder that held the current layer named the deleted layer as both the
// new and the old current layer and never the real new one.
TEST(LayerOpsDeleteTest, DeletingAFolderHoldingTheCurrentLayerAnnouncesTheNewOne)
{
    // If the current layer goes with the folder, the layer above the folder takes over, here a.
    // With nothing above, the one below does, here b. If the current layer lies outside, it stays
    // and no change of it is announced. The folder's removal is announced once, by its header.
    const struct {
        std::initializer_list<const char*> layers;
        const char* current;
        const char* now;
        std::vector<std::string> heard;
    } cases[] = {
        {{"a", "F1", "f1", "E1", "b"}, "f1", "a", {"removed F1", "current a f1"}},
        {{"F1", "f1", "E1", "b"}, "f1", "b", {"removed F1", "current b f1"}},
        {{"a", "F1", "f1", "E1", "b"}, "b", "b", {"removed F1"}},
    };
    for (const auto& c : cases) {
        Pic fresh(get_tile_mgr(), 150, 100);
        Watcher heard;
        fresh.add_listener(&heard);
        lay_out(fresh, c.layers);
        fresh.rebuild_tree();
        fresh.set_current_layer(fresh.find_layer_by_name(c.current));
        // Choosing the current layer was logged too; only what the deletion announces should
        // remain.
        heard.log.clear();
        fresh.layer_ops->delete_layer(fresh.find_layer_by_name("F1"));
        EXPECT_EQ(fresh.current_layer(), fresh.find_layer_by_name(c.now)) << c.current;
        EXPECT_EQ(heard.log, c.heard) << c.current;
        // The watcher is declared after the picture and so destroyed before it; it must be off the
        // listener list by then.
        fresh.remove_listener(&heard);
    }
}

// The fault: the opacity kept the low 8 bits of its argument (256 hid the layer).
TEST_F(LayerOpsTest, OpacityIsClampedToAByte)
{
    start({"a", "b"}, "b");
    // Values beyond either end are held at that end: 256 and 300 give 255, and -1 gives 0.
    for (const auto& [given, kept] : std::vector<std::pair<int, int>>{{256, 255}, {300, 255}, {-1, 0}, {128, 128}}) {
        Layer* a = named("a");
        // Starts each round from 100, a value that no case ends on, so every call has to change
        // something.
        a->opacity = 100;
        ops().set_opacity(a, given);
        EXPECT_EQ(a->opacity, kept) << given;
        EXPECT_EQ(a->opacity_table[255], kept) << given;
    }
}

TEST_F(LayerOpsTest, ProtectAlphaReloadsTheSheetWithoutARecord)
{
    start({"a", "b"}, "b");
    // Marks every sheet tile as written, so that a stale one afterwards can only come from the
    // calls below.
    pic.paper->set_all_tile_states(paint::SHEET_TILE_WRITTEN);
    ops().set_protect_alpha(named("a"), 1);
    // Repeating the value and passing null do nothing, which is why the log holds a single entry.
    ops().set_protect_alpha(named("a"), 1);
    ops().set_protect_alpha(nullptr, 1);
    EXPECT_EQ(named("a")->protect_alpha, 1);
    EXPECT_EQ(pic.paper->tile_info(1, 1).state, paint::SHEET_TILE_STALE);
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"changed a 32"}));
    EXPECT_EQ(undo_count(), 1);
    ops().select_layer(named("a"));
    EXPECT_EQ(pic.current_layer(), named("a"));
}

TEST_F(LayerOpsTest, CanMergeDownOnlyTwoVisibleRasterLayersOfOneColourMode)
{
    const std::vector<std::pair<const char*, std::function<void(Pic&)>>> refusals = {
        {"lower hidden", [](Pic& p) { p.find_layer_by_name("b")->visible = 0; }},
        {"upper hidden", [](Pic& p) { p.find_layer_by_name("u")->visible = 0; }},
        {"other colour", [](Pic& p) { p.find_layer_by_name("b")->color[1] = 1; }},
        {"other mode", [](Pic& p) { p.find_layer_by_name("b")->color_mode = paint::COLOR_MODE_8BIT; }},
    };
    for (const auto& [name, spoil] : refusals) {
        Pic p(get_tile_mgr(), 64, 64);
        lay_out(p, {"u", "b"});
        // Checked before the change as well, so that the refusal after it can only come from the
        // one property that was spoiled.
        EXPECT_TRUE(p.layer_ops->can_merge_down(p.find_layer_by_name("u"))) << name;
        spoil(p);
        EXPECT_FALSE(p.layer_ops->can_merge_down(p.find_layer_by_name("u"))) << name;
    }
    start({"a", "F1", "x", "E1", "b"}, "b");
    // Below a lies a folder header, F1 is a header itself, below x lies the end marker, and b has
    // nothing under it.
    for (const char* name : {"a", "F1", "x", "b"})
        EXPECT_FALSE(ops().can_merge_down(named(name))) << name;
    EXPECT_FALSE(ops().can_merge_down(nullptr));
    // merge_down makes the check itself, so a caller that did not ask first cannot damage the
    // list.
    ops().merge_down(named("x"));
    EXPECT_EQ(pic.layer_count(), 5) << "nothing merges into an end marker";
}

// Both opacities go into the merged pixels, which the tile kernel composites; the lower layer
// is left fully opaque, through an opacity record under the merge record.
TEST_F(LayerOpsTest, NormalMergeAppliesBothOpacities)
{
    start({"u", "l"}, "u");
    Layer* upper = named("u");
    Layer* lower = named("l");
    put_pixel(pic, lower, 10, 10, kRed);
    put_pixel(pic, upper, 10, 10, 0x800000ffu);
    // Lies in tile (1, 1), while the lower layer's only pixel is in tile (0, 0). The merge has to
    // create the tile and blend over transparent pixels there.
    put_pixel(pic, upper, 100, 70, kBlue);   // where the lower layer has no tile
    upper->opacity = 200;
    lower->opacity = 128;
    lower->mask = new paint::LayerMask(lower);
    pic.rebuild_tree();
    uint8_t upper_table[256], lower_table[256];
    // Copied before the merge, which sets the lower layer's opacity to 255 and changes its table
    // with it.
    std::memcpy(upper_table, upper->opacity_table, 256);
    std::memcpy(lower_table, lower->opacity_table, 256);
    // Blends one pixel with the reference version of the normal blend, giving each layer its own
    // opacity table. The merged tiles must match it exactly.
    const auto expected = [&](uint32_t below, uint32_t above) {
        uint32_t out;
        paint::blend_reference::blend_tile_by_key(reinterpret_cast<uint8_t*>(&out), reinterpret_cast<uint8_t*>(&below),
                                                  reinterpret_cast<uint8_t*>(&above), 1, lower_table, upper_table,
                                                  paint::blend_keys::normal);
        return out;
    };

    ops().merge_down(upper);
    EXPECT_EQ(pic.index_of(upper), -1);
    EXPECT_EQ(pic.current_layer(), lower);
    // The opacity now sits in the pixels; keeping 128 here would apply it twice.
    EXPECT_EQ(lower->opacity, 255);
    EXPECT_EQ(lower->mask, nullptr);
    EXPECT_EQ(pixel_of(lower, 10, 10), expected(kRed, 0x800000ffu));
    EXPECT_EQ(pixel_of(lower, 100, 70), expected(0, kBlue));
    // The record from clear_undo, then the lower layer's opacity, then the merge on top.
    ASSERT_EQ(undo_count(), 3);
    EXPECT_EQ(pic.stacks.undo[1]->kind, paint::UNDO_LAYER_OPACITY);
    EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_MERGE_DOWN);
    // The current layer moves from u to l before the removal of u is announced, so a listener
    // hears of the removal when u is no longer current.
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"changed l 2", "current l u", "removed u"}));
}

// The fault: a clipped merge took the base's mask off without applying it, so what the mask
// hid showed. The mask stays; the base keeps its alpha and opacity; the upper layer's pixels
// outside the base are dropped.
TEST_F(LayerOpsTest, ClippedMergeKeepsTheBaseShapeOpacityAndMask)
{
    start({"u", "l"}, "l");
    Layer* upper = named("u");
    Layer* lower = named("l");
    upper->clipping = 1;
    lower->opacity = 150;
    // Alpha 0xc8, which is 200. The opaque blue above replaces the colour, but the alpha stays
    // 200, which gives 0xc80000ff.
    put_pixel(pic, lower, 10, 10, 0xc8ff0000u);
    put_pixel(pic, upper, 10, 10, kBlue);
    // Outside the base, in tile (1, 1). This pixel is dropped, and the merge must not create a
    // tile for it.
    put_pixel(pic, upper, 100, 70, kBlue);
    auto* mask = new paint::LayerMask(lower);
    lower->mask = mask;
    mask->tiles->alloc_tile(0, 0, 255);
    // Hides most of pixel (10, 10), at index 10 * 64 + 10 = 650. The merged pixel must not show
    // the 30, because the mask stays on the layer and would then count twice.
    mask->tiles->tile(0, 0)->data[10 * 64 + 10] = 30;
    pic.rebuild_tree();
    const std::vector<uint8_t> before = layer_bytes(lower);

    ops().merge_down(upper);
    EXPECT_EQ(pixel_of(lower, 10, 10), 0xc80000ffu);
    EXPECT_FALSE(lower->base_tile(1, 1)->has_data());
    EXPECT_EQ(lower->opacity, 150);
    EXPECT_EQ(lower->mask, mask);
    // One step only. The base keeps its opacity, so no opacity record is needed as in the normal
    // merge.
    EXPECT_EQ(undo_count(), 2);

    EXPECT_EQ(pic.undo(), paint::UNDO_MERGE_DOWN);
    EXPECT_EQ(layer_bytes(lower), before);
    EXPECT_EQ(lower->mask, mask);
    // Back directly above the base, which is at index 0.
    EXPECT_EQ(pic.index_of(upper), 1);
}

// A plug-in's tile function merges in place of the key's kernel, with both layers' weights.
struct PluginTileCall {
    int count = 0;
    int steps[5] = {};
    int32_t user = 0;
    uint8_t top_alpha_weight = 0;
};
// Global because the plug-in function is a plain function pointer; the test resets it before the
// merge.
PluginTileCall g_tile_call;

// Notes the arguments of the latest call and counts the calls, so the test can check both how
// often and with what the merge called it.
void recording_plugin_tile(uint8_t* out, const uint8_t* top, const uint8_t*, const uint8_t* top_weights, const uint8_t*,
                 int pixel_step, int top_step, int back_step, int channels, int count, int32_t user)
{
    g_tile_call.count += 1;
    g_tile_call.steps[0] = pixel_step;
    g_tile_call.steps[1] = top_step;
    g_tile_call.steps[2] = back_step;
    g_tile_call.steps[3] = channels;
    g_tile_call.steps[4] = count;
    g_tile_call.user = user;
    g_tile_call.top_alpha_weight = top_weights[0];
    (void)top;
    // Fills the whole output with one recognisable byte instead of blending, four bytes for each
    // of the count pixels.
    std::memset(out, 0x11, size_t(count) * 4);
}

TEST_F(LayerOpsTest, PluginBlendMergesThroughItsTileFunction)
{
    start({"u", "l"}, "l");
    Layer* upper = named("u");
    // The tile function is set and the second entry left null, so the merge has to go through the
    // tile function. The 42 must come back as the user value.
    paint::c_blend_func_data blend{"plug", nullptr, recording_plugin_tile, 42};
    upper->custom_blend = &blend;
    upper->opacity = 51;
    // One pixel gives the upper layer a single tile with data, so exactly one call is expected.
    put_pixel(pic, upper, 0, 0, 0xff000000u);
    pic.rebuild_tree();
    g_tile_call = {};
    ops().merge_down(upper);
    EXPECT_EQ(g_tile_call.count, 1);
    // Four bytes from pixel to pixel, one weight for each pixel of either layer, three colour
    // channels, and 64 * 64 = 4096 pixels, a full tile.
    EXPECT_EQ(std::vector<int>(g_tile_call.steps, g_tile_call.steps + 5), (std::vector<int>{4, 1, 1, 3, 4096}));
    EXPECT_EQ(g_tile_call.user, 42);
    // The opacity of 51 arrives as the weight of the upper layer and is not already worked into
    // its pixels.
    EXPECT_EQ(g_tile_call.top_alpha_weight, 51);
    // Nothing was painted at (5, 5): the plug-in's output replaces the whole tile.
    EXPECT_EQ(pixel_of(named("l"), 5, 5), 0x11111111u);
}

TEST_F(LayerOpsTest, ConversionRefusesModeOneAndWhatItCannotConvert)
{
    start({"F1", "a", "E1", "v", "b"}, "b");
    named("v")->vector_flags[1] = 1;
    // Refused in turn: one bit as a target, an unknown mode, the mode the layer already has, a
    // folder header and a vector layer. None of them pushes a record.
    ops().convert_layer(named("b"), paint::COLOR_MODE_1BIT);
    ops().convert_layer(named("b"), 7);
    ops().convert_layer(named("b"), paint::COLOR_MODE_FULL);
    ops().convert_layer(named("F1"), paint::COLOR_MODE_8BIT);
    ops().convert_layer(named("v"), paint::COLOR_MODE_8BIT);
    EXPECT_EQ(undo_count(), 1);
    EXPECT_EQ(named("b")->color_mode, paint::COLOR_MODE_FULL);
}

TEST_F(LayerOpsTest, UndoingAConversionOfAOneBitLayerRestoresModeAndColour)
{
    start({"a", "b"}, "b");
    Layer* layer = named("a");
    // The mode sits in the low byte and the colour above it, lowest byte first: 0x203040 becomes
    // 0x40, 0x30, 0x20 for red, green and blue.
    layer->set_color_mode(paint::COLOR_MODE_1BIT | 0x203040u << 8);
    paint::Tile* tile = layer->base_tile(1, 0);
    pic.tile_mgr->alloc_tile_buffer(tile);
    {
        paint::c_tile_rgba_view view(tile);
        std::memset(view.pixels(), 0, view.length());
        // Makes pixel 7 of the first row opaque through its alpha byte. In tile (1, 0) that is x =
        // 64 + 7 = 71 of the picture.
        view.pixels()[4 * 7 + 3] = 255;
    }
    const std::vector<uint8_t> before = layer_bytes(layer);
    ops().convert_layer(layer, paint::COLOR_MODE_FULL);
    EXPECT_EQ(layer->color_mode, paint::COLOR_MODE_FULL);
    EXPECT_EQ(pixel_of(layer, 64 + 7, 0), 0xff403020u) << "the one-bit colour, now in the pixels";
    EXPECT_EQ(watcher.log, (std::vector<std::string>{"changed a 16"}));
    EXPECT_EQ(pic.undo(), paint::UNDO_CONVERT_LAYER);
    // The conversion put the colour into the pixels, so its undo has to bring back the mode and
    // the layer colour along with the tiles.
    EXPECT_EQ(layer->color_mode, paint::COLOR_MODE_1BIT);
    EXPECT_EQ(std::vector<uint8_t>(layer->color, layer->color + 3), (std::vector<uint8_t>{0x40, 0x30, 0x20}));
    EXPECT_EQ(layer_bytes(layer), before);
}

TEST_F(LayerOpsTest, EightBitConversionTakesTheMostFrequentColour)
{
    start({"a", "b"}, "b");
    Layer* layer = named("a");
    // Blue reaches a count of 2 before green does; the transparent grey counts nothing.
    const uint32_t pixels[] = {0xff00ff00u, 0x400000ffu, 0xff0000ffu, 0xff00ff00u, 0x00808080u, 0x00808080u, 0x00808080u};
    // x runs from 70 to 76, all in tile (1, 0), so the pixels are counted in the order of the
    // array.
    for (int i = 0; i < 7; ++i)
        put_pixel(pic, layer, 70 + i, 0, pixels[i]);
    const std::array<uint8_t, 3> rgb = paint::most_frequent_colour(*layer);
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.end()), (std::vector<uint8_t>{0, 0, 0xff}));

    ops().convert_layer(layer, paint::COLOR_MODE_8BIT);
    EXPECT_EQ(layer->color_mode, paint::COLOR_MODE_8BIT);
    EXPECT_EQ(std::vector<uint8_t>(layer->color, layer->color + 3), (std::vector<uint8_t>{0, 0, 0xff}));
    EXPECT_EQ(layer->base_tile(1, 0)->kind, paint::TILE_ALPHA);
    // Each pixel keeps its own alpha, here 0x40, although the layer now has one colour.
    EXPECT_EQ(pixel_of(layer, 71, 0), 0x400000ffu);
    // This pixel was green. An 8-bit layer holds only alpha for each pixel, so it shows in the
    // layer's blue.
    EXPECT_EQ(pixel_of(layer, 70, 0), 0xff0000ffu);

    Layer* empty = named("b");
    ops().convert_layer(empty, paint::COLOR_MODE_8BIT);
    // With no pixel to count, the colour falls back to black.
    EXPECT_EQ(std::vector<uint8_t>(empty->color, empty->color + 3), (std::vector<uint8_t>{0, 0, 0}));
}

// The fault: the flips mirrored the pixels but not the mask, so the two no longer lined up.
TEST_F(LayerOpsTest, FlipsMirrorTheMaskWithTheLayer)
{
    start({"a", "b"}, "a");
    Layer* layer = named("a");
    put_pixel(pic, layer, 0, 5, kRed);
    layer->mask = new paint::LayerMask(layer);
    paint::ScTiles& mask = *layer->mask->tiles;
    mask.alloc_tile(0, 0, 255);
    // Pixel (0, 5) of the mask, at index 5 * 64 = 320, under the red pixel of the layer. The two
    // have to stay together through both flips.
    mask.tile(0, 0)->data[5 * 64] = 7;
    mask.tile(2, 0)->kind = paint::TILE_BITS;   // a one-bit tile receives the 7
    // Tile (2, 0) covers x 128 to 149, where x 0 lands when mirrored. Its kind is set before the
    // allocation, and one bit cannot hold a 7, so the flip has to change the kind.
    mask.alloc_tile(2, 0, 255);
    // Reads through the layer, so a missing mask tile counts as the default of 255. The comparison
    // is thus about values, not about which tiles exist.
    const auto mask_at = [&](int x, int y) { return paint::layer_mask_value_at(layer, x, y); };
    const auto mask_values = [&] {
        std::vector<uint8_t> out;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                out.push_back(mask_at(x, y));
        return out;
    };
    const std::vector<uint32_t> pixels_before = layer_pixels(pic, layer);
    const std::vector<uint8_t> mask_before = mask_values();

    paint::flip_layer_horizontal(pic, layer);
    // x goes to 149 - x, so 0 becomes 149 while y stays 5.
    EXPECT_EQ(pixel_of(layer, 149, 5), kRed);
    EXPECT_EQ(mask_at(149, 5), 7);
    EXPECT_EQ(mask_at(0, 5), 255);
    EXPECT_FALSE(mask.tile(0, 0)->has_data()) << "a mask tile left at the default is freed";
    // Pixels and mask go into the same step, so one undo cannot separate them.
    EXPECT_EQ(undo_count(), 2);
    paint::flip_layer_vertical(pic, layer);
    // y goes to 99 - y, so 5 becomes 94.
    EXPECT_EQ(mask_at(149, 94), 7);
    pic.undo();
    pic.undo();
    EXPECT_EQ(layer_pixels(pic, layer), pixels_before);
    EXPECT_EQ(mask_values(), mask_before);
}

// A picture that notes, at each commit of a floating object, whether the layer still holds
// what it held before the operation.
class CommitWatch : public Pic {
public:
    using Pic::Pic;
    // Replaces the real commit and only takes notes. It can tell the order of events because the
    // operations call it through the picture, before or after they touch the layer.
    void commit_float() override
    {
        if (layer)
            unchanged.push_back(layer_bytes(layer) == before && layer->color_mode == mode);
    }
    // Null switches the check off, as during the set-up and at the end of each round.
    Layer* layer = nullptr;
    std::vector<uint8_t> before;
    uint8_t mode = 0;
    // One entry for each commit, in order; the first one decides the test.
    std::vector<bool> unchanged;
};

// The fault: these operations changed the layer with a floating object still out, which then
// dropped into the changed layer on undo.
TEST(LayerOpsFloatTest, WholeLayerChangesCommitAFloatingObjectFirst)
{
    const std::vector<std::pair<const char*, std::function<void(Pic&, Layer*)>>> operations = {
        {"clear", [](Pic& p, Layer* l) { p.clear_layer(l); }},
        {"flip horizontal", [](Pic& p, Layer* l) { paint::flip_layer_horizontal(p, l); }},
        {"flip vertical", [](Pic& p, Layer* l) { paint::flip_layer_vertical(p, l); }},
        {"convert", [](Pic& p, Layer* l) { p.layer_ops->convert_layer(l, paint::COLOR_MODE_8BIT); }},
    };
    for (const auto& [name, operation] : operations) {
        CommitWatch pic(get_tile_mgr(), 100, 100);
        lay_out(pic, {"a"});
        Layer* layer = pic.layer_at(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        put_pixel(pic, layer, 3, 4, kRed);
        // Set only after the layer has been painted, so that commits during the set-up are not
        // noted.
        pic.layer = layer;
        pic.before = layer_bytes(layer);
        operation(pic, layer);
        // Stops the test if the operation never committed, since the next check reads the first
        // entry.
        ASSERT_FALSE(pic.unchanged.empty()) << name;
        EXPECT_TRUE(pic.unchanged[0]) << name;
        // Without a real change the check above would prove nothing. The mode is compared too,
        // because a conversion may change it as well as the bytes.
        EXPECT_FALSE(layer_bytes(layer) == pic.before && layer->color_mode == 0) << name << " changes the layer";
        pic.layer = nullptr;
    }
}

}  // namespace

namespace {

// Every layer's name, pixels, mask and opacity, the current layer and the records to undo.
std::vector<std::string> picture_state(const Pic& pic)
{
    std::vector<std::string> out;
    for (int i = 0; i < pic.layer_count(); ++i) {
        const Layer* l = pic.layer_at(i);
        const std::vector<uint8_t> bytes = layer_bytes(l);
        // The bytes are copied by range, so zeros among them do not cut the string short.
        out.push_back(l->name + " " + std::to_string(l->opacity) + " " + std::string(bytes.begin(), bytes.end()));
    }
    out.push_back(pic.current_layer()->name);
    // Counts the steps as well: a failed operation must not leave a record behind.
    out.push_back(std::to_string(pic.stacks.undo.size()));
    return out;
}

// An operation that runs out of tile memory part-way leaves the picture as it was, whichever
// allocation fails.
TEST(LayerOpsMemoryTest, OperationsThatRunOutOfTileMemoryLeaveThePictureAsItWas)
{
    using Act = std::function<void(Pic&)>;
    // The clipped flag decides which of the two ways of merging is tested, on an otherwise equal
    // picture.
    const struct {
        const char* name;
        bool clipped;
        Act act;
    } operations[] = {
        {"normal merge", false, [](Pic& p) { p.layer_ops->merge_down(p.find_layer_by_name("u")); }},
        {"clipped merge", true, [](Pic& p) { p.layer_ops->merge_down(p.find_layer_by_name("u")); }},
        {"duplicate layer", false, [](Pic& p) { p.layer_ops->duplicate_layer(p.find_layer_by_name("u")); }},
        {"duplicate folder", false, [](Pic& p) { p.layer_ops->duplicate_folder(p.find_layer_by_name("F1"), false); }},
        {"mirror", false, [](Pic& p) { paint::mirror_half(p, 70, paint::MirrorSide::left_onto_right); }},
    };
    for (const auto& op : operations) {
        int failures = 0;
        // Lets one more allocation succeed on each round, from 0 upwards, until the operation gets
        // through. That way each point at which it can fail is tried once.
        for (int allowed = 0;; ++allowed) {
            // Built anew each round, so that damage from one failure cannot hide in the next.
            Pic pic(get_tile_mgr(), 150, 100);
            lay_out(pic, {"F1", "f", "f2", "E1", "u", "l"});
            // Gives each of the four layers pixels in the tiles (0, 0), (1, 1) and (2, 0), so that
            // an operation needs several allocations and can fail half-way.
            for (const char* name : {"f", "f2", "u", "l"})
                for (int x : {3, 70, 140})
                    put_pixel(pic, pic.find_layer_by_name(name), x, x % 90, 0xc0000000u | uint32_t(x) << 8 | uint8_t(name[0]));
            pic.find_layer_by_name("u")->clipping = op.clipped;
            pic.rebuild_tree();
            pic.set_current_layer(pic.find_layer_by_name("u"));
            pic.clear_undo();
            const std::vector<std::string> before = picture_state(pic);
            bool failed = false;
            {
                // Both guards last only for this block and end before the picture is compared,
                // since reading its state should not run under them.
                DrainedPool<paint::TileMgr> drained(get_tile_mgr());
                FailingAllocator failing(allowed);
                try {
                    op.act(pic);
                } catch (const paint::kv_bad_alloc&) {
                    failed = true;
                }
            }
            if (!failed)
                break;
            failures += 1;
            EXPECT_TRUE(picture_state(pic) == before) << op.name << " failing after " << allowed;
        }
        // More than one failing round means that at least one of them failed after an allocation
        // had succeeded. Otherwise the roll-back of partial work would not have been tested.
        EXPECT_GT(failures, 1) << op.name;
    }
}

}  // namespace
