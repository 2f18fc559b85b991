// The picture's selection: its edits and their undo, the bounds, growing and shrinking, and
// the selection against layers, layer masks and alpha channels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/bitmap.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_selection.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/drained_pool.h"
#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_select_data.h"

namespace {

using namespace paint;

// The 150 x 100 picture of PicTest: 3 x 2 tiles, a mask of 192 x 128 bytes.
class PicSelectionTest : public PicTest {
protected:
    // This is the picture's live mask, not a copy. Writing through it pushes no undo record and
    // leaves has_selection as it was.
    c_bitmap_shift<unsigned char>& mask() const { return *pic.selection_mask(); }
    uint8_t at(int x, int y) const { return mask().row(y)[x]; }
    // Fills the bytes directly, so a test that needs the selection to count as active must also
    // set has_selection by hand. There is no range check: the rectangle may reach into the margin
    // but has to stay within 192 x 128.
    void set_rect(int x, int y, int w, int h, uint8_t value)
    {
        for (int j = y; j < y + h; ++j)
            std::memset(mask().row(j) + x, value, size_t(w));
    }
    // The whole mask, margin included, as text.
    std::string mask_bytes() const
    {
        // Rows are appended one at a time, so the text holds exactly width bytes for each row and
        // two masks compare equal only if their margins match too.
        std::string out;
        for (int y = 0; y < mask().height; ++y)
            out.append(reinterpret_cast<const char*>(mask().row(y)), size_t(mask().width));
        return out;
    }
    // The positions inside the picture whose byte is not 0.
    std::vector<std::pair<int, int>> selected() const
    {
        // The scan goes row by row from the top, and left to right within a row. Expected lists
        // have to be written in that order, because the vectors are compared element by element.
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (at(x, y))
                    out.emplace_back(x, y);
        return out;
    }
    // Left, top, right, bottom, with right and bottom one past the last selected pixel: the single
    // pixel (5, 7) gives 5, 7, 6, 8. An empty selection gives -1 four times.
    std::vector<int> bounds() const
    {
        return {pic.selection_left(), pic.selection_top(), pic.selection_right(), pic.selection_bottom()};
    }
    // The cast relies on the kind checked just before it, so call this straight after a selection
    // edit, while that edit's record is still on top of the stack.
    const UndoSelectData& top_select_record() const
    {
        EXPECT_EQ(pic.stacks.top()->kind, UNDO_SELECT);
        return static_cast<const UndoSelectData&>(*pic.stacks.top());
    }
    // Lists (column, row) pairs of 64 x 64 blocks in row order. A block appears only if the record
    // holds its former bytes, which shows which blocks an edit treated as changed.
    std::vector<std::pair<int, int>> saved_blocks(const UndoSelectData& record) const
    {
        std::vector<std::pair<int, int>> out;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col)
                if (record.saved(col, row))
                    out.emplace_back(col, row);
        return out;
    }
    // A layer whose pixels in the rectangle have the alpha; empty elsewhere.
    Layer* layer_with_alpha(int x, int y, int w, int h, uint8_t alpha)
    {
        Layer* layer = pic.layers.insert_new_layer(0);
        Tiles& base = *layer->image->base;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                // Runs once per pixel, so several calls can hit the same tile. The callers depend
                // on a repeated call keeping the alpha already written there.
                base.alloc_tile(i / 64, j / 64);
                c_tile_rgba_view view(base.tile(i / 64, j / 64));
                // Four bytes a pixel with alpha last. Pixel (70, 5), for example, lies in tile (1,
                // 0) at byte (5 * 64 + 6) * 4 + 3 = 1307.
                view.pixels()[((j % 64) * 64 + i % 64) * 4 + 3] = alpha;
            }
        return layer;
    }
    std::unique_ptr<c_bitmap<unsigned char>> bitmap_of_mask() const
    {
        // A separate bitmap of the mask's full size, margin included, which set_selection_mask
        // requires. Tests can edit it without disturbing the selection it was copied from.
        auto bitmap = whole_picture_bitmap(pic);
        mask().copy_into(*bitmap);
        return bitmap;
    }
};

TEST_F(PicSelectionTest, BoundsLookOnlyInsideThePicture)
{
    EXPECT_EQ(bounds(), std::vector<int>({-1, -1, -1, -1}));
    // The value 1 is the weakest selection there is; the bounds count a byte as selected as soon
    // as it is not 0.
    set_rect(5, 7, 1, 1, 1);
    EXPECT_EQ(bounds(), std::vector<int>({5, 7, 6, 8}));
    set_rect(5, 7, 1, 1, 0);
    // Together the two rectangles fill the whole margin: 150 + 42 = 192 columns and 100 + 28 = 128
    // rows. None of these bytes may widen the bounds.
    set_rect(150, 0, 42, 128, 255);   // the margin up to whole tiles
    set_rect(0, 100, 192, 28, 255);
    EXPECT_EQ(bounds(), std::vector<int>({-1, -1, -1, -1}));
    pic.select_all();
    EXPECT_EQ(bounds(), std::vector<int>({0, 0, 150, 100}));
}

TEST_F(PicSelectionTest, SetSelectionMaskSavesAndWritesOnlyTheBlocksThatChange)
{
    // Written behind the picture's back, so has_selection is still clear. The later check of the
    // flag therefore shows that set_selection_mask sets it even when no byte differs.
    set_rect(10, 10, 20, 20, 200);
    auto bitmap = bitmap_of_mask();
    const size_t undo_depth = pic.stacks.undo.size();
    // An equal bitmap still counts as an edit: one record is pushed, with no blocks in it, so each
    // call can be undone by one undo.
    pic.set_selection_mask(*bitmap);
    EXPECT_TRUE(saved_blocks(top_select_record()).empty()) << "an equal bitmap touches nothing";
    EXPECT_TRUE(pic.has_selection);
    EXPECT_EQ(pic.stacks.undo.size(), undo_depth + 1);

    std::vector<uint32_t> versions;
    for (int i = 0; i < pic.cols * pic.rows; ++i)
        versions.push_back(pic.tile_version(i % pic.cols, i / pic.cols));
    // The bytes sit at block corners and edges to catch rounding errors. Column 130 and row 64,
    // for instance, give 130 / 64 = 2 and 64 / 64 = 1.
    bitmap->row(63)[63] = 1;       // block (0, 0)
    bitmap->row(64)[130] = 9;      // block (2, 1)
    bitmap->row(127)[191] = 255;   // block (2, 1) again, in the margin
    bitmap->row(100)[64] = 3;      // block (1, 1)
    const std::string before = mask_bytes();
    pic.set_selection_mask(*bitmap);
    EXPECT_EQ(saved_blocks(top_select_record()), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}}));
    for (int i = 0; i < pic.cols * pic.rows; ++i) {
        // Blocks are numbered row * 3 + column, so (0, 0) is 0, (1, 1) is 4 and (2, 1) is 5. The
        // other three must keep their version, or unchanged tiles would be taken for changed ones.
        const bool changed = i == 0 || i == 4 || i == 5;
        EXPECT_EQ(pic.tile_version(i % pic.cols, i / pic.cols) != versions[size_t(i)], changed) << i;
    }
    EXPECT_EQ(at(63, 63), 1);
    EXPECT_EQ(at(191, 127), 255);
    // The comparison covers the margin as well, so undo also has to put back the byte at (191,
    // 127).
    pic.undo();
    EXPECT_EQ(mask_bytes(), before);

    // One column short of the mask's 192. A bitmap of another size is refused with a thrown
    // message instead of being clipped or padded.
    auto small = std::make_unique<c_bitmap<unsigned char>>(191, 128);
    EXPECT_THROW(pic.set_selection_mask(*small), const char*);
}

TEST_F(PicSelectionTest, FailedSelectionReplacementLeavesTheSelectionAsItWas)
{
    auto bitmap = whole_picture_bitmap(pic);
    bitmap->fill_rect(0, 0, bitmap->width, bitmap->height, 255);
    const size_t undo_depth = pic.stacks.undo.size();
    {
        // With the pool drained, block buffers have to come from the allocator, which fails after
        // two successes. All six blocks differ from the empty mask, so the replacement breaks off
        // partway through its work.
        DrainedPool<ScTileMgr> drained(get_sc_tile_mgr());
        FailingAllocator failing(2);
        EXPECT_THROW(pic.set_selection_mask(*bitmap), kv_bad_alloc);
    }
    // Strong guarantee: a failed edit leaves no byte written, no flag set, no record pushed and no
    // operation open in paint_kind.
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{}));
    EXPECT_FALSE(pic.has_selection);
    EXPECT_EQ(pic.stacks.undo.size(), undo_depth);
    EXPECT_EQ(pic.paint_kind, 0);
}

TEST_F(PicSelectionTest, SelectionFromLayerAndSubtractingOne)
{
    Layer* empty = pic.layers.insert_new_layer(0);
    set_rect(70, 70, 5, 5, 255);
    // The second argument chooses the mode: true adds the layer to the selection, false replaces
    // the selection with it.
    pic.selection_from_layer(empty, true);
    EXPECT_TRUE(saved_blocks(top_select_record()).empty()) << "adding nothing changes nothing";
    EXPECT_EQ(at(72, 72), 255);
    // Replacing with a layer that has no tiles clears the selection. Only block (1, 1) held
    // anything, since 70 / 64 = 1 both ways, so it alone is saved.
    pic.selection_from_layer(empty, false);
    EXPECT_EQ(saved_blocks(top_select_record()), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(selected().empty());
    pic.undo();
    EXPECT_EQ(at(72, 72), 255);

    Layer* layer = layer_with_alpha(0, 0, 2, 1, 100);
    set_rect(0, 0, 1, 1, 50);
    set_rect(1, 0, 1, 1, 150);
    // Adding keeps the larger of the two values and does not sum them: 50 against alpha 100
    // becomes 100, and 150 against 100 stays 150.
    pic.selection_from_layer(layer, true);
    EXPECT_EQ(at(0, 0), 100);
    EXPECT_EQ(at(1, 0), 150);
    EXPECT_EQ(at(72, 72), 255) << "blocks without layer pixels stay when adding";
    // Replacing clears blocks for which the layer has no tile, so the square at (70, 70)
    // disappears, and (1, 0) drops from 150 to the layer's 100.
    pic.selection_from_layer(layer, false);
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(at(1, 0), 100);
    set_rect(0, 0, 1, 1, 250);
    // Subtraction takes the alpha off each byte: 250 - 100 = 150 and 100 - 100 = 0.
    pic.subtract_layer_from_selection(layer);
    EXPECT_EQ(at(0, 0), 150);
    EXPECT_EQ(at(1, 0), 0);
    // A null layer leaves the selection alone, even in replace mode where an empty layer would
    // clear it.
    pic.selection_from_layer(nullptr, false);
    EXPECT_EQ(at(0, 0), 150);
}

TEST_F(PicSelectionTest, DeselectAndItsUndo)
{
    set_rect(100, 3, 10, 70, 180);
    // Set by hand because set_rect does not do it; the undo further down needs a set flag to bring
    // back.
    pic.has_selection = 1;
    pic.deselect();
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(pic.has_selection);
    // Columns 100 to 109 lie in block column 1, and rows 3 to 72 cross from block row 0 into row
    // 1.
    EXPECT_EQ(saved_blocks(top_select_record()), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}}));
    pic.undo();
    EXPECT_EQ(at(105, 72), 180);
    EXPECT_EQ(bounds(), std::vector<int>({100, 3, 110, 73}));
    EXPECT_TRUE(pic.has_selection);
    pic.redo();
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(pic.has_selection);
}

TEST_F(PicSelectionTest, InvertingSetsTheFlagFromTheResult)
{
    // The flag follows the resulting mask: it is set when something ends up selected and cleared
    // when nothing does.
    pic.invert_selection();
    EXPECT_TRUE(pic.has_selection) << "inverting nothing selects everything";
    EXPECT_EQ(bounds(), std::vector<int>({0, 0, 150, 100}));
    pic.invert_selection();
    EXPECT_FALSE(pic.has_selection) << "inverting everything leaves nothing selected";
    pic.undo();
    EXPECT_TRUE(pic.has_selection);
    EXPECT_EQ(at(149, 99), 255);
    set_rect(0, 0, 150, 100, 255);
    // A one-pixel hole in a full selection becomes, once inverted, the only selected pixel.
    set_rect(3, 4, 1, 1, 0);
    pic.invert_selection();
    EXPECT_EQ(bounds(), std::vector<int>({3, 4, 4, 5}));
    EXPECT_TRUE(pic.has_selection);
}

TEST_F(PicSelectionTest, UndoingAnInversionGivesBackTheFlagItFound)
{
    pic.select_all();
    auto zero = whole_picture_bitmap(pic);
    zero->fill_rect(0, 0, zero->width, zero->height, 0);
    // Builds a state in which mask and flag disagree: nothing is selected, yet the flag is on.
    // Undo cannot work the flag out from the mask here and has to restore the recorded one.
    pic.set_selection_mask(*zero);
    ASSERT_TRUE(pic.has_selection) << "a selection edit sets the flag, even to an empty selection";
    ASSERT_TRUE(selected().empty());
    const std::string empty = mask_bytes();
    pic.invert_selection();
    EXPECT_TRUE(pic.has_selection);
    pic.undo();
    EXPECT_EQ(mask_bytes(), empty);
    EXPECT_EQ(pic.has_selection, 1) << "painting stays masked as before the inversion";
    pic.redo();
    EXPECT_EQ(pic.has_selection, 1);
    EXPECT_EQ(bounds(), std::vector<int>({0, 0, 150, 100}));

    // Everything selected with the flag clear: undoing an inversion of it clears the flag
    // again, and a redo gives back the state that undo left.
    pic.deselect();
    set_rect(0, 0, 150, 100, 255);
    // The flag is clear before this inversion and, as the result is empty, clear after it. Setting
    // it by hand next makes the two undo steps meet different flags.
    pic.invert_selection();
    EXPECT_EQ(pic.has_selection, 0);
    pic.has_selection = 1;
    pic.invert_selection();
    pic.undo();
    EXPECT_EQ(pic.has_selection, 1);
    pic.undo();
    EXPECT_EQ(pic.has_selection, 0);
    EXPECT_EQ(at(10, 10), 255);
    // Redo gives the flag 1 and not the 0 the inversion itself produced, because undo recorded the
    // state it found, and the flag was 1 by then.
    pic.redo();
    EXPECT_EQ(pic.has_selection, 1);
    EXPECT_TRUE(selected().empty());
}

TEST_F(PicSelectionTest, ExpandingAndContractingByADisc)
{
    set_rect(80, 50, 1, 1, 255);
    pic.has_selection = 1;
    pic.expand_selection(2);
    std::vector<std::pair<int, int>> disc;
    // Builds the expected disc independently of the filter. Pixels at distance exactly 2 count,
    // giving rows of 1, 3, 5, 3 and 1 pixels, 13 in all.
    for (int y = 48; y <= 52; ++y)
        for (int x = 78; x <= 82; ++x)
            if ((x - 80) * (x - 80) + (y - 50) * (y - 50) <= 4)
                disc.emplace_back(x, y);
    EXPECT_EQ(disc.size(), 13u);
    EXPECT_EQ(selected(), disc);

    pic.deselect();
    set_rect(10, 20, 5, 5, 255);
    pic.has_selection = 1;
    // Only pixels whose whole disc lies inside the selection survive. From (12, 22) the disc
    // reaches x 10 to 14 and y 20 to 24, exactly the 5 x 5 square; (11, 22) would already need x =
    // 9.
    pic.contract_selection(2);
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{12, 22}}));
    pic.undo();
    EXPECT_EQ(selected().size(), 25u);
    EXPECT_THROW(pic.expand_selection(-1), const char*);
}

TEST_F(PicSelectionTest, FilteringInitialisesTheMarginAndIgnoresIt)
{
    pic.select_all();
    // If pixels beyond the picture counted as unselected, contracting a full selection would eat 3
    // pixels off each edge.
    pic.contract_selection(3);
    EXPECT_EQ(bounds(), std::vector<int>({0, 0, 150, 100})) << "outside pixels take no part";
    EXPECT_EQ(at(149, 99), 255);
    EXPECT_EQ(at(150, 0), 0);
    EXPECT_EQ(at(0, 127), 0);

    pic.deselect();
    set_rect(150, 0, 42, 128, 255);   // stale bytes in the margin
    set_rect(148, 98, 1, 1, 255);
    pic.has_selection = 1;
    // From (148, 98) a radius of 5 reaches back to 143 and 93, and is cut at the picture's edge on
    // the other sides. If the filled margin took part, the right edge would be selected up to row
    // 0.
    pic.expand_selection(5);
    EXPECT_EQ(bounds(), std::vector<int>({143, 93, 150, 100}));
    // Filtering also rewrites the margin to 0, so stale bytes do not survive it.
    EXPECT_EQ(at(160, 40), 0);
    pic.deselect();
    pic.expand_selection(5);
    EXPECT_TRUE(selected().empty()) << "without a selection nothing happens";
}

TEST_F(PicSelectionTest, LayerMasksIntoTheSelection)
{
    Layer* layer = pic.layers.insert_new_layer(0);
    pic.add_layer_mask_to_selection(layer);
    EXPECT_FALSE(pic.has_selection) << "a layer without a mask changes nothing";
    layer->mask = new LayerMask(layer);
    // The default stands for each tile the mask has no data for, so with 0 only the one allocated
    // tile can add anything.
    layer->mask->default_value = 0;
    layer->mask->tiles->alloc_tile(1, 0, 0);
    {
        c_tile8_view view(layer->mask->tiles->tile(1, 0));
        // One byte a pixel: row 5, column 6 of tile column 1 is the picture's pixel (64 + 6, 5) =
        // (70, 5).
        view.pixels()[5 * 64 + 6] = 77;
    }
    pic.add_layer_mask_to_selection(layer);
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{70, 5}}));
    EXPECT_EQ(at(70, 5), 77);

    pic.deselect();
    pic.subtract_layer_mask_from_selection(layer);
    EXPECT_TRUE(selected().empty());

    set_rect(70, 5, 2, 1, 100);
    pic.has_selection = 1;
    // 100 - 77 = 23 at (70, 5). Its neighbour meets a mask byte of 0 and keeps 100.
    pic.subtract_layer_mask_from_selection(layer);
    EXPECT_EQ(at(70, 5), 23);
    EXPECT_EQ(at(71, 5), 100);
    layer->mask->default_value = 255;
    // Replaces the selection. Tile (1, 0) gives its own bytes whatever the default is, so (70, 5)
    // reads 77 while (0, 0) takes the new default of 255.
    pic.selection_from_layer_mask(layer);
    EXPECT_EQ(at(70, 5), 77);
    EXPECT_EQ(at(0, 0), 255) << "tiles without data give the mask's default";
}

TEST_F(PicSelectionTest, SelectionIntoALayerMaskRecordsOnlyChangedTiles)
{
    Layer* layer = pic.layers.insert_new_layer(0);
    pic.rebuild_tree();
    set_rect(0, 0, 150, 100, 255);
    set_rect(70, 70, 3, 3, 0);
    pic.has_selection = 1;
    // The layer has no mask yet, so this call creates one and records the change as a paint
    // record.
    pic.set_layer_mask_from_selection(layer);
    ASSERT_NE(layer->mask, nullptr);
    auto& record = static_cast<const UndoPaintData&>(*pic.stacks.top());
    int marked = 0;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            marked += record.mask_saved(col, row);
    EXPECT_EQ(marked, 6) << "a new mask has no tile data anywhere";

    // The mask now has its tiles, and they already equal the selection: a record is still pushed,
    // but it marks no tile.
    pic.set_layer_mask_from_selection(layer);
    auto& same = static_cast<const UndoPaintData&>(*pic.stacks.top());
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            EXPECT_FALSE(same.mask_saved(col, row)) << "the same bytes save no tile";

    set_rect(0, 0, 150, 100, 0);
    set_rect(80, 80, 1, 1, 255);
    // Pixel (80, 80) is at (16, 16) within tile (1, 1). There 255 - 255 leaves 0, and the pixel to
    // its right keeps 255.
    pic.subtract_selection_from_layer_mask(layer);
    auto& changed = static_cast<const UndoPaintData&>(*pic.stacks.top());
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            EXPECT_EQ(changed.mask_saved(col, row), col == 1 && row == 1) << col << ", " << row;
    const c_tile8_read now(layer->mask->tiles->tile(1, 1));
    EXPECT_EQ(now.pixels()[16 * 64 + 16], 0);
    EXPECT_EQ(now.pixels()[16 * 64 + 17], 255);
    pic.undo();
    // Opened afresh after the undo, since the mask's tile may no longer be the one the earlier
    // view was made on.
    const c_tile8_read back(layer->mask->tiles->tile(1, 1));
    EXPECT_EQ(back.pixels()[16 * 64 + 16], 255);

    pic.deselect();
    // The deselect just before pushed a selection record. Finding that kind still on top proves
    // that this call returned without pushing a paint record.
    pic.add_selection_to_layer_mask(layer);
    EXPECT_EQ(pic.stacks.top()->kind, UNDO_SELECT) << "without a selection nothing is written";
}

TEST_F(PicSelectionTest, SelectionAndAlphaChannels)
{
    AlphaChannel* channel = pic.new_alpha_channel();
    set_rect(3, 3, 2, 2, 90);
    pic.has_selection = 1;
    pic.add_channel_to_selection(channel);
    EXPECT_EQ(selected().size(), 4u) << "a channel without tiles adds nothing";

    pic.add_selection_to_channel(channel);
    auto from_channel = grid_bitmap(pic, channel->tiles, 0);
    EXPECT_EQ(from_channel->row(3)[3], 90);
    EXPECT_EQ(from_channel->row(5)[5], 0);

    pic.deselect();
    set_rect(4, 4, 2, 2, 200);
    // The flag is clear after deselect, yet the bytes still reach the channel: this operation goes
    // by the mask, unlike add_selection_to_layer_mask. At (4, 4) the larger of 90 and 200 remains.
    pic.add_selection_to_channel(channel);
    pic.deselect();
    pic.load_selection_from_channel(channel);
    EXPECT_EQ(at(3, 3), 90);
    EXPECT_EQ(at(4, 4), 200);
    EXPECT_EQ(at(5, 5), 200);
    EXPECT_TRUE(pic.has_selection);

    pic.save_selection_to_channel(channel);
    ScTiles* grid = channel->tiles;
    EXPECT_EQ(pic.stacks.top()->kind, UNDO_ALPHA_SAVE_SELECT);
    pic.undo();
    // Undoing a save swaps the channel's whole tile grid, so a pointer to channel->tiles must not
    // be kept across it.
    EXPECT_NE(channel->tiles, grid);
    pic.deselect();
    // Saving replaces the channel's contents and does not add to them: an empty selection empties
    // the channel, and loading it back selects nothing.
    pic.save_selection_to_channel(channel);
    pic.load_selection_from_channel(channel);
    EXPECT_TRUE(selected().empty());
}

// Logs the channel callbacks in the order they arrive, so one comparison checks which were sent,
// their order and their arguments.
class ChannelWatcher : public PicListener {
public:
    void alpha_channel_changed(AlphaChannel* now, AlphaChannel* old) override
    {
        log.push_back("current " + name_of(now) + " " + name_of(old));
    }
    void alpha_channel_added(AlphaChannel* channel) override { log.push_back("added " + name_of(channel)); }
    void alpha_channel_removed(AlphaChannel* channel) override { log.push_back("removed " + name_of(channel)); }
    void alpha_channel_name_changed(AlphaChannel* channel) override { log.push_back("name " + name_of(channel)); }
    // Cuts the 8-byte common prefix off, leaving just the number. Names of up to 8 bytes, such as
    // "x", are kept whole, and a null channel becomes "-".
    static std::string name_of(const AlphaChannel* channel)
    {
        if (!channel)
            return "-";
        return channel->name.size() > 8 ? channel->name.substr(8) : channel->name;   // after "アルファ"
    }
    std::vector<std::string> log;
};

// Four characters of two bytes each. Tests append the number at run time, because a digit inside
// the literal would be read as part of the last hex escape.
const std::string kAlpha = "\x83\x41\x83\x8b\x83\x74\x83\x40";

TEST_F(PicSelectionTest, AlphaChannelsAreNamedUniquelyAndUndoable)
{
    ChannelWatcher watcher;
    pic.add_listener(&watcher);
    AlphaChannel* first = pic.new_alpha_channel();
    AlphaChannel* second = pic.new_alpha_channel();
    pic.set_current_alpha_channel(first);
    // The new channel takes the place after the current one, not the end of the list, which pushes
    // the second channel from index 1 to 2.
    AlphaChannel* third = pic.new_alpha_channel();
    EXPECT_EQ(first->name, kAlpha + "1");
    EXPECT_EQ(third->name, kAlpha + "3");
    EXPECT_EQ(pic.alpha_channels.index_of(third), 1) << "directly after the current channel";
    EXPECT_EQ(pic.alpha_channels.index_of(second), 2);

    pic.delete_alpha_channel(first);
    EXPECT_EQ(pic.current_alpha_channel, third);
    // This channel is current already, so the call adds nothing to the log.
    pic.set_current_alpha_channel(third);
    AlphaChannel* again = pic.new_alpha_channel();
    EXPECT_EQ(again->name, kAlpha + "1") << "a deleted channel's name is free again";
    // The first undo takes back the new channel and leaves none current; the second brings the
    // deleted one back at its old index and makes it current.
    pic.undo();
    pic.undo();
    EXPECT_EQ(pic.alpha_channels.index_of(first), 0);
    EXPECT_EQ(pic.current_alpha_channel, first);

    pic.rename_alpha_channel(second, "x");
    EXPECT_EQ(second->name, "x");
    pic.undo();
    EXPECT_EQ(second->name, kAlpha + "2");
    // The watcher is a local variable and the picture outlives it, so it has to be removed before
    // the test returns.
    pic.remove_listener(&watcher);
    EXPECT_EQ(watcher.log, (std::vector<std::string>{
                               "added 1", "current 1 -", "added 2", "current 2 1", "current 1 2", "added 3",
                               "current 3 1", "removed 1", "added 1", "current 1 3", "removed 1", "current - 1",
                               "added 1", "current 1 -", "name x", "name 2"}));
}

}  // namespace
