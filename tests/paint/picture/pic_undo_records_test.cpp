// Undo records of the selection, alpha channels, merges and the features still to come, applied
// on the real picture; and what they own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/layer_pixels.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_flip.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_layer_records.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_select_records.h"
#include "paint/undo/undo_vector_records.h"
#include "platform/win32_time.h"

namespace {

using paint::AlphaChannel;
using paint::Layer;
using paint::UndoData;

// The selection mask's bytes, row by row.
std::vector<unsigned char> mask_bytes(const paint::Pic& pic)
{
    // The mask is dereferenced without a check, so create_selection_mask must have run on the
    // picture first; the fixture's constructor does that.
    const auto& mask = *pic.paper->selection;
    std::vector<unsigned char> bytes;
    // Exactly width bytes are taken from each row, so the result does not depend on how far apart
    // the rows lie in memory.
    for (int y = 0; y < mask.height; ++y)
        bytes.insert(bytes.end(), mask.row(y), mask.row(y) + mask.width);
    return bytes;
}

// Fixture with two layers, the lower one current, an empty selection mask and a cleared undo
// stack, so that the record a test pushes is the first thing undo meets. The tests make a change
// by hand or through a record maker, push the record and compare what undo and redo leave behind.
class PicUndoRecordsTest : public PicTest {
protected:
    PicUndoRecordsTest()
    {
        // Names are given from the top down while list indices count from the bottom, so "lower"
        // is index 0 and "upper" is index 1.
        lay_out(pic, {"upper", "lower"});
        pic.rebuild_tree();
        pic.set_current_layer(named("lower"));
        pic.clear_undo();
        pic.paper->create_selection_mask(pic.width, pic.height);
    }

    // Pushes a record, then checks that undo, redo and undo again alternate between the state
    // after and before it, as read by `read`.
    template <class T>
    void expect_round_trip(UndoData* record, const std::function<T()>& read, const T& before)
    {
        // The change has already been made by the time its record is pushed, so the caller must
        // read `before` ahead of making the record. The push hands the record to the picture's
        // stack.
        pic.push_undo(record);
        const T after = read();
        // A change that altered nothing would let the later comparisons pass without proving
        // anything. A failure here leaves this helper, not the calling test.
        ASSERT_NE(after, before);
        EXPECT_NE(pic.undo(), 0);
        EXPECT_EQ(read(), before);
        EXPECT_NE(pic.redo(), 0);
        EXPECT_EQ(read(), after);
        // The second undo shows that redo left a working record on the undo stack, not just the
        // right state.
        EXPECT_NE(pic.undo(), 0);
        EXPECT_EQ(read(), before);
    }

    void fill_mask_block(int col, int row, unsigned char value)
    {
        // Sets a whole 64 x 64 block to one value: block (1, 1) begins at column 64 of row 64. All
        // 64 rows are written in full, so the mask's storage must reach the end of the block.
        auto& mask = *pic.paper->selection;
        for (int y = 0; y < 64; ++y)
            std::memset(mask.row(row * 64 + y) + col * 64, value, 64);
    }

    // Appends the channel straight to the list, which then owns it. No undo record is pushed, so
    // the setup does not mix with the record under test.
    AlphaChannel* add_channel(const char* name)
    {
        auto* channel = new AlphaChannel(&pic);
        channel->name = name;
        pic.alpha_channels.push_back(channel);
        return channel;
    }
};

TEST_F(PicUndoRecordsTest, InvertedSelectionInvertsBack)
{
    // One block with a value of its own makes the mask uneven, so that bytes put back in the wrong
    // place would show.
    fill_mask_block(1, 1, 30);
    // T is deduced from this argument, and a bare lambda would not match std::function<T()>, hence
    // the spelled-out type.
    const std::function<std::vector<unsigned char>()> read = [&] { return mask_bytes(pic); };
    const uint32_t version = pic.tile_version(0, 0);
    const std::vector<unsigned char> before = read();
    expect_round_trip(pic.invert_selection_record(), read, before);
    // The first inversion and the undo, redo and undo that follow each raise the tile's version
    // once: 1 + 3 = 4.
    EXPECT_EQ(pic.tile_version(0, 0), version + 4);
}

TEST_F(PicUndoRecordsTest, AlphaChannelRecordsGoBackAndForth)
{
    AlphaChannel* first = add_channel("one");
    AlphaChannel* second = add_channel("two");
    using Names = std::vector<std::string>;
    // Names are read in list order, so a channel put back at the wrong index fails the comparison
    // just as a missing one does.
    const std::function<Names()> names = [&] {
        Names out;
        for (int i = 0; i < pic.alpha_channels.size(); ++i)
            out.push_back(pic.alpha_channels[i]->name);
        return out;
    };
    // The channel about to be deleted is made current, so the delete also has to deal with the
    // current channel.
    pic.set_current_alpha_channel(first);
    {
        SCOPED_TRACE("delete");
        // The maker takes the channel out of the list and gives it to the record. Each of the
        // three blocks ends with an undo, so the next one starts again from "one", "two".
        expect_round_trip(pic.remove_alpha_channel_record(first), names, Names{"one", "two"});
        EXPECT_EQ(pic.current_alpha_channel, first) << "a channel put back becomes current";
    }
    {
        SCOPED_TRACE("rename");
        // The record must be built before the rename on the next line; built after it, it would be
        // given "renamed" as the old name.
        auto* record = new paint::UndoChannelName(second->name, second);
        second->name = "renamed";
        expect_round_trip<Names>(record, names, Names{"one", "two"});
    }
    {
        SCOPED_TRACE("new");
        auto* channel = new AlphaChannel(&pic);
        channel->name = "new";
        // The new channel is not in the list yet; the maker inserts it at index 1, giving "one",
        // "new", "two" until the undo.
        expect_round_trip(pic.insert_alpha_channel_record(channel, 1), names, Names{"one", "two"});
        EXPECT_EQ(pic.current_alpha_channel, nullptr) << "the removed channel was current";
    }
}

TEST_F(PicUndoRecordsTest, SavingIntoAChannelSwapsItsGrid)
{
    AlphaChannel* channel = add_channel("a");
    // The old grid is not deleted when the channel gets its new one: it passes to the record,
    // which owns whichever of the two grids the channel is not using.
    paint::ScTiles* old_grid = channel->tiles;
    channel->tiles = new paint::ScTiles(pic.sc_tile_mgr, pic.cols, pic.rows);
    paint::ScTiles* new_grid = channel->tiles;
    const std::function<const paint::ScTiles*()> grid = [&] { return channel->tiles; };
    pic.push_undo(new paint::UndoAlphaSaveSelect(channel, old_grid));
    EXPECT_EQ(pic.undo(), paint::UNDO_ALPHA_SAVE_SELECT);
    // Comparing pointers proves that the grids themselves change places and no tiles are copied.
    EXPECT_EQ(grid(), old_grid);
    EXPECT_EQ(pic.redo(), paint::UNDO_ALPHA_SAVE_SELECT);
    EXPECT_EQ(grid(), new_grid);
}

// A merge record made by hand: the upper layer out of the list, the lower layer's replaced tile
// at (1, 0), its mask and its opacity from before.
TEST_F(PicUndoRecordsTest, UndoingAMergePutsBothLayersBack)
{
    Layer* upper = named("upper");
    Layer* lower = named("lower");
    // 255 stands for the opacity after the merge; the 90 given to the record is the one undo must
    // bring back.
    lower->opacity = 255;
    pic.tile_mgr->alloc_tile_buffer(lower->base_tile(1, 0));
    uint8_t* merged_pixels = lower->base_tile(1, 0)->data;
    auto record = std::make_unique<paint::UndoMergeDown>(lower, lower, 90, upper, 1);
    // The saved grid carries the tiles the merge replaced. It has the picture's full size, so a
    // tile has the same column and row in both grids.
    record->saved = new paint::Tiles(pic.tile_mgr, pic.cols, pic.rows);
    record->marks.init(pic.cols, pic.rows);
    record->saved->alloc_tile(1, 0);
    // The buffer's address is kept so that the check after the undo can tell a moved buffer from a
    // copied one.
    uint8_t* old_pixels = record->saved->tile(1, 0)->data;
    record->marks.set(1, 0, 1);
    auto* mask = new paint::LayerMask(lower);
    record->mask = mask;
    // Tells the record that the lower layer gave up its mask, so that undo has to hand it back.
    record->mask_taken = true;
    // Takes the layer out of the list without deleting it; from here on the record is responsible
    // for it. The tree must be rebuilt after the list changes.
    pic.layers.layers.remove(upper);
    pic.rebuild_tree();
    pic.push_undo(record.release());

    EXPECT_EQ(pic.undo(), paint::UNDO_MERGE_DOWN);
    EXPECT_EQ(pic.index_of(upper), 1);
    EXPECT_EQ(lower->base_tile(1, 0)->data, old_pixels);
    EXPECT_EQ(lower->mask, mask);
    EXPECT_EQ(lower->opacity, 90);
    EXPECT_EQ(pic.current_layer(), lower);
    // Stops the test on an empty redo stack, since back() on the next line needs an element.
    ASSERT_EQ(pic.stacks.redo.size(), 1);
    // Undoing a merge leaves a record of a different kind for redo, and redoing that one puts an
    // UNDO_MERGE_DOWN record back on the undo stack.
    EXPECT_EQ(pic.stacks.redo.back()->kind, paint::REDO_MERGE_DOWN);
    EXPECT_NE(merged_pixels, nullptr);
    EXPECT_EQ(pic.redo(), paint::REDO_MERGE_DOWN);
    EXPECT_EQ(pic.index_of(upper), -1);
    EXPECT_EQ(pic.stacks.top()->kind, paint::UNDO_MERGE_DOWN);
}

// The vector transforms' records cannot be applied without a brush engine: applying them throws
// "nop" and leaves them on the stack with everything they own (freed with the picture, checked by
// the sanitizer build).
TEST_F(PicUndoRecordsTest, VectorRecordsWithoutAnEngineStayOnTheStack)
{
    Layer* layer = named("lower");
    // Functions rather than finished records, so that each record is made just before the push
    // that gives it an owner.
    const std::vector<std::pair<const char*, std::function<UndoData*()>>> makers = {
        {"vector transform",
         [&] { return new paint::c_undo_vec_brush_transform(layer, new paint::c_pen_points, nullptr); }},
        {"vector transform 3",
         [&] {
             auto* r = new paint::c_undo_vec_transform3;
             r->layer = layer;
             r->path = new vec::Path;
             r->brush = new paint::c_brush;
             return r;
         }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        UndoData* record = make();
        pic.push_undo(record);
        try {
            // The record just pushed is on top, so it throws before undo can reach the one the
            // previous round left below it.
            pic.undo();
            ADD_FAILURE() << "applied";
        } catch (const char* text) {
            EXPECT_STREQ(text, "nop");
        }
        EXPECT_EQ(pic.stacks.top(), record);
    }
}

TEST_F(PicUndoRecordsTest, DeletedChannelsAndGridsAreFreedWithThePicture)
{
    // A picture of its own, so that the test can destroy it at a chosen moment instead of leaving
    // it to the fixture.
    auto other = std::make_unique<paint::Pic>(get_tile_mgr(), 100, 100);
    for (int i = 0; i < 3; ++i)
        other->alpha_channels.push_back(new AlphaChannel(other.get()));
    other->push_undo(other->remove_alpha_channel_record(other->alpha_channels[0]));
    // After the removal, index 0 is the channel that was second. The first one now belongs to the
    // record on the undo stack.
    AlphaChannel* channel = other->alpha_channels[0];
    // 100 pixels need two tiles of 64 in each direction, so 2 x 2 matches this picture's grid.
    other->push_undo(new paint::UndoAlphaSaveSelect(channel, new paint::ScTiles(other->sc_tile_mgr, 2, 2)));
    other->undo();   // the channel's grid is on the redo stack now
    EXPECT_EQ(other->alpha_channels.size(), 2);
    // Destruction now has to free channels in the list, a channel in an undo record and a grid in
    // a redo record. Nothing is asserted; a leak or double free shows up in a sanitizer build.
    other.reset();
}

// The picture's idle step gives every undo record its idle work, oldest first.
class IdleRecord : public UndoData {
public:
    // The kind is a borrowed real one; these records are not applied in the test, so it does not
    // have to match a payload.
    IdleRecord(std::vector<int>& log, int n) : log(log), n(n) { kind = paint::UNDO_SELECT_REVERSE; }
    void idle_work(uint32_t) override { log.push_back(n); }
    std::vector<int>& log;
    int n;
};

TEST_F(PicUndoRecordsTest, IdleCompressionReachesEveryUndoRecordOldestFirst)
{
    std::vector<int> log;
    for (int n = 1; n <= 3; ++n)
        pic.push_undo(new IdleRecord(log, n));
    // The time passed lies ten seconds ahead of now, leaving ample room for all three records to
    // get their turn.
    pic.idle_compress(timeGetTime() + 10000);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST_F(PicUndoRecordsTest, FlipsMirrorAcrossThePictureAndUndoRestoresEveryTile)
{
    // 150 x 100: the last tile column holds columns 128..191, the last tile row rows 64..127.
    Layer* layer = named("lower");
    put_pixel(pic, layer, 0, 5, 0xff0000ffu);
    put_pixel(pic, layer, 170, 5, 0x80112233u);    // beyond the width: stays
    put_pixel(pic, layer, 3, 110, 0x40445566u);    // beyond the height: stays
    // The snapshot covers whole tiles, not just the 150 x 100 picture, which is why the pixels
    // beyond its edges can be compared too.
    const std::vector<uint32_t> before = layer_pixels(pic, layer);
    const struct {
        const char* name;
        void (*flip)(paint::Pic&, Layer*);
        int32_t kind;
        // Column 0 goes to 150 - 1 - 0 = 149 in the horizontal flip, and row 5 goes to 100 - 1 - 5
        // = 94 in the vertical one.
        int x, y;                 // where (0, 5) lands
        int stay_x, stay_y;       // the pixel beyond the picture across the flip
        uint32_t stay;
    } cases[] = {
        {"horizontal", paint::flip_layer_horizontal, paint::UNDO_FLIP_LAYER_H, 149, 5, 170, 5, 0x80112233u},
        {"vertical", paint::flip_layer_vertical, paint::UNDO_FLIP_LAYER_V, 0, 94, 3, 110, 0x40445566u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.flip(pic, layer);
        const std::vector<uint32_t> after = layer_pixels(pic, layer);
        EXPECT_EQ(pixel(after, pic, c.x, c.y), 0xff0000ffu);
        // The top byte is the alpha. It alone is compared, since the colour left in a transparent
        // pixel does not matter.
        EXPECT_EQ(pixel(after, pic, 0, 5) >> 24, 0u);
        EXPECT_EQ(pixel(after, pic, c.stay_x, c.stay_y), c.stay);
        // The pixel at (0, 5) was the one thing in tile (0, 0), and both flips carry it to another
        // tile: column 149 is in tile column 2, row 94 in tile row 1.
        EXPECT_FALSE(layer->base_tile(0, 0)->has_data()) << "an emptied tile is freed";
        EXPECT_EQ(pic.undo(), c.kind);
        EXPECT_EQ(layer_pixels(pic, layer), before);
        EXPECT_EQ(pic.redo(), c.kind);
        EXPECT_EQ(layer_pixels(pic, layer), after);
        // Leaves the layer unflipped, so the next case starts from the same `before`.
        EXPECT_EQ(pic.undo(), c.kind);
    }
}

TEST_F(PicUndoRecordsTest, FlipsDoNothingWhilePainting)
{
    pic.paint_kind = 2;
    paint::flip_layer_horizontal(pic, named("lower"));
    // Must be reset before the check: can_undo() is false while painting, so otherwise the test
    // would pass even if the flip had pushed a record.
    pic.paint_kind = 0;
    EXPECT_FALSE(pic.can_undo());
}

}  // namespace
