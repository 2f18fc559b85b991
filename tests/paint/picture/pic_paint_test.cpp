#include "paint/picture/pic_paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/be_bitmap.h"
#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush_test_support.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/sheet_residency.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/drained_pool.h"
#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/test_hooks.h"
#include "platform/win32_time.h"

namespace {

using namespace paint;

constexpr int kCols = 10;
constexpr int kRows = 6;

// Every tile's bytes through a read view; "" for a tile without data.
using Snapshot = std::vector<std::string>;

// A picture of 10 x 6 tiles (the last row partial) with one current layer; two tiles in three
// hold a pattern, the rest are empty.
class PicPaintTest : public testing::Test {
protected:
    PicPaintTest()
    {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col)
                if ((col + row) % 3 != 0)
                    fill_pattern(col, row);
    }
    ~PicPaintTest() override { layer_mask_edit_mode = 0; }

    void fill_pattern(int col, int row)
    {
        base().alloc_tile(col, row);
        c_tile_rgba_view view(base().tile(col, row));
        for (uint32_t i = 0; i < view.length(); ++i)
            view.pixels()[i] = uint8_t(i * 31 + col * 7 + row * 13);
    }

    Tiles& base() const { return *layer->image->base; }

    Snapshot snapshot() const
    {
        Snapshot out;
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col) {
                const c_tile_rgba_read view(base().tile(col, row));
                out.emplace_back(view.empty() ? "" : std::string(reinterpret_cast<const char*>(view.pixels()), view.length()));
            }
        return out;
    }

    // Writes one colour into the sheet cells of a rectangle (8-bit values).
    void paint_sheet(int x, int y, int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                be_cell& c = pic.sheet_bitmap()->row(j)[i];
                c.b = uint16_t(b << 8);
                c.g = uint16_t(g << 8);
                c.r = uint16_t(r << 8);
                c.alpha = uint16_t(a << 8);
            }
    }

    UndoPaintData* top_paint_record() const
    {
        UndoData* top = pic.stacks.top();
        return top && top->kind == UNDO_PAINT ? static_cast<UndoPaintData*>(top) : nullptr;
    }

    static int saved_count(const UndoPaintData& record)
    {
        int n = 0;
        for (int row = 0; row < record.tiles->rows(); ++row)
            for (int col = 0; col < record.tiles->cols(); ++col)
                n += record.saved(col, row);
        return n;
    }

    Pic pic{get_tile_mgr(), kCols * 64, kRows * 64 - 20};
    Layer* layer = nullptr;
};

TEST_F(PicPaintTest, StrokeUndoesAndRedoesByteExactlyAndSavesEachTileOnce)
{
    const Snapshot before = snapshot();
    const uint8_t* first_buffer = base().tile(1, 0)->data;

    pic.begin_paint(nullptr, PAINT_BRUSH);
    ASSERT_FALSE(pic.stroke_opacity_on);
    pic.touch_rect(0, 0, 6 * 64, 5 * 64);   // 30 tiles
    // The first touch moves the buffer itself into the record.
    EXPECT_EQ(pic.paint_record->tiles->tile(1, 0)->data, first_buffer);
    EXPECT_FALSE(base().tile(1, 0)->has_data());
    paint_sheet(10, 10, 300, 250, 1, 2, 3, 255);
    pic.flush_sheet();
    // Touched again after the write-back: still saved once, with the content from before.
    pic.touch_rect(32, 32, 64, 64);
    paint_sheet(40, 40, 50, 50, 9, 8, 7, 128);
    pic.end_paint();

    UndoPaintData* record = top_paint_record();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(saved_count(*record), 30);
    EXPECT_EQ(record->tiles->tile(1, 0)->data, first_buffer);
    EXPECT_EQ(pic.paint_kind, 0);
    EXPECT_EQ(pic.paint_record, nullptr);

    const Snapshot painted = snapshot();
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            const int i = col + row * kCols;
            if (col >= 6 || row >= 5) {
                EXPECT_EQ(painted[i], before[i]) << col << "," << row;
            }
        }
    uint8_t px[4];
    layer->pixel_at(px, 60, 60);
    EXPECT_EQ(px[0], 7);
    EXPECT_EQ(px[3], 128);
    layer->pixel_at(px, 200, 200);
    EXPECT_EQ(px[2], 1);

    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(pic.stacks.redo.back()->kind, UNDO_PAINT);
    EXPECT_EQ(saved_count(static_cast<UndoPaintData&>(*pic.stacks.redo.back())), 30);
    EXPECT_EQ(pic.redo(), UNDO_PAINT);
    EXPECT_EQ(snapshot(), painted);
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    EXPECT_EQ(snapshot(), before);
}

// A sheet painted again soon keeps its memory after a stroke. Giving it back in the idle work
// after a stroke's end or an undo leaves every block's state as it was, and the next stroke
// finds every byte the sheet held: the low bytes, the border effect's bytes, the stamps.
TEST_F(PicPaintTest, StrokeEndAndUndoGiveTheSheetBackLosingNothing)
{
    const auto sheet_cells = [this] {
        std::string bytes;
        for (int y = 0; y < pic.height; ++y)
            bytes.append(reinterpret_cast<const char*>(pic.sheet_bitmap()->row(y)), size_t(pic.width) * sizeof(be_cell));
        return bytes;
    };
    const auto states = [this] {
        std::vector<int32_t> out;
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col)
                out.push_back(pic.paper->tile_info(col, row).state);
        return out;
    };
    const auto paint_once = [&] {
        pic.begin_paint(nullptr, PAINT_BRUSH);
        pic.touch_rect(0, 0, pic.width, pic.height);
        paint_sheet(10, 10, 300, 250, 1, 2, 3, 255);
        be_cell& cell = pic.sheet_bitmap()->row(100)[100];
        cell.b = 0x0312;
        cell.inner = 5;
        cell.stamp = 7;
        pic.flush_sheet();
    };
    paint_once();
    const std::string painted = sheet_cells();
    const size_t resident = resident_sheet_bytes(*pic.sheet_bitmap());
    ASSERT_GE(resident, kLargePageBytes);
    pic.end_paint();
    EXPECT_EQ(resident_sheet_bytes(*pic.sheet_bitmap()), resident);
    pic.idle_compress(timeGetTime() + 50);

    pic.paper->set_give_back_policy({0, 0, 1, UINT32_MAX, UINT32_MAX});   // each slice whole
    paint_once();
    const std::vector<int32_t> written = states();
    pic.end_paint();
    EXPECT_GE(resident_sheet_bytes(*pic.sheet_bitmap()), kLargePageBytes) << "the idle work gives it back";
    pic.idle_compress(timeGetTime() + 50);
    EXPECT_EQ(resident_sheet_bytes(*pic.sheet_bitmap()), 0u);
    EXPECT_EQ(states(), written);
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, pic.width, pic.height);
    EXPECT_EQ(sheet_cells(), painted);
    pic.end_paint();

    pic.load_sheet_rect(0, 0, pic.width, pic.height);   // as a tool reads the layer
    ASSERT_GE(resident_sheet_bytes(*pic.sheet_bitmap()), kLargePageBytes);
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    pic.idle_compress(timeGetTime() + 50);
    EXPECT_EQ(resident_sheet_bytes(*pic.sheet_bitmap()), 0u);

    // Strokes that follow each other with no idle work between them: the second end, past the
    // budget, gives the sheet back itself.
    paint_once();
    pic.end_paint();
    paint_once();
    pic.end_paint();
    EXPECT_EQ(resident_sheet_bytes(*pic.sheet_bitmap()), 0u);
    pic.idle_compress(timeGetTime() + 50);
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, pic.width, pic.height);
    EXPECT_EQ(sheet_cells(), painted);
    pic.end_paint();
}

TEST_F(PicPaintTest, UndoMarksTheSwappedTilesWithoutAVersionStep)
{
    pic.begin_paint(nullptr, PAINT_ERASE);
    pic.touch_rect(70, 70, 10, 10);
    pic.end_paint();
    const uint32_t version = pic.tile_version(1, 1);
    const uint32_t changes = pic.tile_info(1, 1).change_count;
    std::unique_ptr<UndoData> redo(apply_paint_record(pic, *top_paint_record()));
    EXPECT_EQ(pic.tile_version(1, 1), version);
    EXPECT_EQ(pic.tile_info(1, 1).change_count, changes + 1);
    EXPECT_EQ(pic.tile_info(1, 1).dirty, TILE_DIRTY_VIEW);
    EXPECT_EQ(pic.paper->tile_info(1, 1).state, SHEET_TILE_STALE);
}

TEST_F(PicPaintTest, TouchRectCoversTheTilesOfTheClippedRectangle)
{
    struct Case {
        int x, y, w, h;
        int col0, row0, col1, row1;
    };
    const Case cases[] = {
        {-100, -100, 50, 50, 0, 0, 0, 0},      // wholly above and left: still tile (0, 0)
        {64, 64, 64, 64, 1, 1, 1, 1},          // exactly one tile
        {63, 0, 2, 1, 0, 0, 1, 0},             // straddles a tile edge
        {600, 300, 500, 500, 9, 4, 9, 5},      // runs past the right and bottom
        {2000, 2000, 10, 10, 10, 6, 9, 5},     // wholly right of and below: no tile
    };
    for (const Case& c : cases) {
        pic.begin_paint(nullptr, PAINT_BRUSH);
        pic.touch_rect(c.x, c.y, c.w, c.h);
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col) {
                const bool inside = col >= c.col0 && col <= c.col1 && row >= c.row0 && row <= c.row1;
                EXPECT_EQ(pic.paper->tile_info(col, row).state == SHEET_TILE_MODIFIED, inside)
                    << c.x << "," << c.y << " tile " << col << "," << row;
            }
        pic.end_paint();
    }
}

TEST_F(PicPaintTest, PaintKindsAndTheRedoStack)
{
    EXPECT_THROW(pic.end_paint(), const char*);
    EXPECT_THROW(pic.begin_paint(nullptr, 9), const char*);
    EXPECT_EQ(pic.paint_kind, 0);
    EXPECT_EQ(pic.running_record, nullptr);

    // Beginning again inside a stroke is refused: the stroke keeps its record and tiles.
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(64, 0, 1, 1);
    EXPECT_THROW(pic.begin_paint(nullptr, PAINT_BRUSH), const char*);
    ASSERT_NE(pic.paint_record, nullptr);
    EXPECT_TRUE(pic.paint_record->saved(1, 0));
    pic.end_paint();
    EXPECT_TRUE(base().tile(1, 0)->has_data());

    pic.stacks.redo.push_back(new c_undo_none);
    pic.stacks.replaying = 1;
    pic.begin_paint(nullptr, PAINT_BUCKET);
    EXPECT_EQ(pic.stacks.redo.size(), 1);
    pic.end_paint();
    pic.stacks.replaying = 0;
    pic.stacks.redo.push_back(new c_undo_none);
    pic.begin_paint(nullptr, PAINT_LAYER_PIXELS);
    EXPECT_EQ(pic.stacks.redo.size(), 0);
    pic.end_paint();

    // A plain operation records nothing.
    const int records = pic.stacks.undo.size();
    pic.begin_paint_plain(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 64, 64);
    paint_sheet(0, 0, 4, 4, 1, 2, 3, 255);
    pic.end_paint();
    EXPECT_EQ(pic.stacks.undo.size(), records);
    uint8_t px[4];
    layer->pixel_at(px, 1, 1);
    EXPECT_EQ(px[0], 3);
}

TEST(PicPaintWithoutLayer, StrokeUndoesAndRedoesAsNothing)
{
    Pic pic{get_tile_mgr(), 100, 100};
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 100, 100);
    pic.end_paint();
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    EXPECT_EQ(pic.redo(), UNDO_PAINT);
}

TEST_F(PicPaintTest, LoadingARectangleKeepsTilesTheStrokeModified)
{
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 64, 64);
    paint_sheet(0, 0, 64, 64, 5, 6, 7, 255);
    pic.load_sheet_rect(0, 0, 128, 64);
    EXPECT_EQ(pic.paper->tile_info(0, 0).state, SHEET_TILE_MODIFIED);
    EXPECT_EQ(pic.paper->tile_info(1, 0).state, SHEET_TILE_WRITTEN);
    pic.end_paint();
    uint8_t px[4];
    layer->pixel_at(px, 10, 10);
    EXPECT_EQ(px[0], 7);
    EXPECT_EQ(px[3], 255);
}

// Reading beside the prepared rectangles brings a stale block in as the operation would load it
// to paint (the layer's pixels; the mask's values while the mask is edited, a new mask's default
// without one), without opening it: nothing enters the record and nothing is written back.
TEST_F(PicPaintTest, ReadingBringsStaleBlocksInWithoutOpeningThem)
{
    struct Case {
        int32_t kind;
        uint8_t mask_mode;
    };
    for (const Case c : {Case{PAINT_BRUSH, 0}, Case{PAINT_SELECT_BRUSH, 0}, Case{PAINT_BRUSH, 1}}) {
        layer_mask_edit_mode = c.mask_mode;
        const Snapshot before = snapshot();
        pic.begin_paint(nullptr, c.kind);
        paint_sheet(0, 0, kCols * 64, 128, 9, 9, 9, 255);   // what an earlier operation left
        pic.paper->set_all_tile_states(SHEET_TILE_STALE);
        pic.load_sheet_for_reading(70, 10, 1, 1);
        EXPECT_EQ(pic.paper->tile_info(1, 0).state, SHEET_TILE_WRITTEN);
        EXPECT_EQ(pic.paper->tile_info(2, 0).state, SHEET_TILE_STALE);
        uint8_t px[4];
        layer->pixel_at(px, 70, 10);   // R, G, B, A
        const be_cell& cell = pic.sheet_bitmap()->row(10)[70];
        if (c.mask_mode) {
            EXPECT_EQ(cell.alpha, 255 << 8);
        } else {
            ASSERT_NE(px[3], 0);
            EXPECT_EQ(cell.alpha, px[3] << 8);
            EXPECT_EQ(cell.r, px[0] << 8);
            EXPECT_EQ(cell.b, px[2] << 8);
        }
        pic.end_paint();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(layer->mask, nullptr);
        if (UndoPaintData* record = top_paint_record()) {
            EXPECT_EQ(saved_count(*record), 0);
        }
    }
}

// A block the operation opened is read as it stands, and a block brought in for reading that
// the operation then paints is saved once and not loaded again.
TEST_F(PicPaintTest, ReadingKeepsOpenedBlocksAndPaintingARecordedBlockSavesIt)
{
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 64, 64);
    paint_sheet(0, 0, 64, 64, 5, 6, 7, 255);
    pic.load_sheet_for_reading(0, 0, 128, 64);
    EXPECT_EQ(pic.sheet_bitmap()->row(10)[10].r, 7 << 8);
    EXPECT_EQ(pic.paper->tile_info(1, 0).state, SHEET_TILE_WRITTEN);
    pic.touch_rect(64, 0, 64, 64);
    paint_sheet(64, 0, 1, 1, 5, 6, 7, 255);
    pic.end_paint();
    UndoPaintData* record = top_paint_record();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(saved_count(*record), 2);
    uint8_t px[4];
    layer->pixel_at(px, 64, 0);
    EXPECT_EQ(px[0], 7);
    layer->pixel_at(px, 70, 10);
    const c_tile_rgba_read saved(record->tiles->tile(1, 0));
    EXPECT_EQ(px[3], saved.pixels()[(10 * 64 + 6) * 4 + 3]);
}

TEST_F(PicPaintTest, ProtectedTransparencyKeepsTheAlphaFromBeforeTheStroke)
{
    layer->protect_alpha = 1;
    uint8_t before[4];
    layer->pixel_at(before, 70, 10);   // tile (1, 0) holds the pattern
    ASSERT_GT(before[3], 0);
    ASSERT_LT(before[3], 255);
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 128, 64);
    paint_sheet(0, 0, 128, 64, 40, 50, 60, 255);
    pic.end_paint();
    uint8_t px[4];
    layer->pixel_at(px, 70, 10);
    EXPECT_EQ(px[3], before[3]);
    EXPECT_EQ(px[0], 60);
    // Tile (0, 0) was empty: nothing to keep, nothing painted.
    layer->pixel_at(px, 10, 10);
    EXPECT_EQ(px[3], 0);
}

TEST_F(PicPaintTest, MaskStrokeUndoesAndRedoes)
{
    layer_mask_edit_mode = 1;
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 100, 10);
    ASSERT_NE(layer->mask, nullptr);
    // The sheet holds the mask's default where the mask has no tile.
    EXPECT_EQ(pic.sheet_bitmap()->row(5)[5].alpha, 255 << 8);
    paint_sheet(0, 0, 100, 10, 0, 0, 0, 77);
    pic.end_paint();
    EXPECT_EQ(layer_mask_value_at(layer, 90, 5), 77);
    const Snapshot colour = snapshot();

    UndoPaintData* record = top_paint_record();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->mask_saved(0, 0) && record->mask_saved(1, 0));
    EXPECT_EQ(saved_count(*record), 0);
    std::unique_ptr<UndoData> redo(apply_paint_record(pic, *record));
    EXPECT_EQ(layer_mask_value_at(layer, 90, 5), 255);
    EXPECT_FALSE(layer->mask->tiles->tile(1, 0)->has_data());
    std::unique_ptr<UndoData> undo_again(apply_paint_record(pic, *redo));
    EXPECT_EQ(layer_mask_value_at(layer, 90, 5), 77);
    EXPECT_EQ(snapshot(), colour);
}

// A failed allocation while the stroke is written back must not leave the layer without the
// tiles the stroke moved into its record.
TEST_F(PicPaintTest, FailureInsideAPaintOperationPutsTheSavedTilesBack)
{
    struct Case {
        const char* name;
        bool through_end_paint;
        int allocations_that_succeed;
    };
    const Case cases[] = {
        {"flush, first tile", false, 0},
        {"flush, fourth tile", false, 3},
        {"end_paint, first tile", true, 0},
        {"end_paint, fourth tile", true, 3},
    };
    const Snapshot before = snapshot();
    const int records = pic.stacks.undo.size();
    for (const Case& c : cases) {
        pic.begin_paint(nullptr, PAINT_BRUSH);
        pic.touch_rect(0, 0, 5 * 64, 2 * 64);
        paint_sheet(0, 0, 5 * 64, 2 * 64, 1, 2, 3, 255);
        {
            DrainedPool<TileMgr> drained(get_tile_mgr());
            FailingAllocator failing(c.allocations_that_succeed);
            if (c.through_end_paint)
                EXPECT_THROW(pic.end_paint(), kv_bad_alloc) << c.name;
            else
                EXPECT_THROW(pic.flush_sheet(), kv_bad_alloc) << c.name;
        }
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_EQ(pic.paint_kind, 0) << c.name;
        EXPECT_EQ(pic.paint_record, nullptr) << c.name;
        EXPECT_EQ(pic.running_record, nullptr) << c.name;
        EXPECT_EQ(pic.stacks.undo.size(), records) << c.name;
        EXPECT_EQ(pic.paper->tile_info(0, 0).state, SHEET_TILE_STALE) << c.name;
    }
    // The picture paints normally afterwards.
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 64, 64);
    pic.end_paint();
    EXPECT_NE(top_paint_record(), nullptr);
}

TEST_F(PicPaintTest, FailedRecompositeStillClosesTheStrokeAndKeepsItsRecord)
{
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 64, 64);
    paint_sheet(0, 0, 64, 64, 1, 2, 3, 255);
    pic.flush_sheet();
    {
        DrainedPool<TileMgr> drained(get_tile_mgr());
        FailingAllocator failing(0);
        EXPECT_THROW(pic.end_paint(), kv_bad_alloc);
    }
    EXPECT_EQ(pic.paint_kind, 0);
    ASSERT_NE(top_paint_record(), nullptr);
    EXPECT_TRUE(top_paint_record()->saved(0, 0));
    uint8_t px[4];
    layer->pixel_at(px, 1, 1);
    EXPECT_EQ(px[0], 3);
}

TEST_F(PicPaintTest, IdleWorkCompressesSavedTilesUntilTheDeadline)
{
    struct Clock {
        static DWORD now() { return 1000; }
    };
    const auto old_clock = kvplatform::set_time_source(&Clock::now);
    const bool old_option = params::compress_undo;
    // A flat tile compresses well.
    base().alloc_tile(3, 3);
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(3 * 64, 3 * 64, 1, 1);
    pic.end_paint();
    const Tile* saved = top_paint_record()->tiles->tile(3, 3);
    ASSERT_EQ(saved->state, TILE_RAW);

    params::compress_undo = false;
    top_paint_record()->idle_work(2000);
    EXPECT_EQ(saved->state, TILE_RAW);
    params::compress_undo = true;
    top_paint_record()->idle_work(500);
    EXPECT_EQ(saved->state, TILE_RAW);
    pic.idle_compress(2000);   // the picture's idle step reaches the undo records
    EXPECT_EQ(saved->state, TILE_RLE);

    // A compressed saved tile still undoes to the same pixels.
    std::unique_ptr<UndoData> redo(apply_paint_record(pic, *top_paint_record()));
    const c_tile_rgba_read view(base().tile(3, 3));
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(view.pixels()[3], 0);
    params::compress_undo = old_option;
    kvplatform::set_time_source(old_clock);
}

TEST_F(PicPaintTest, TouchLoadsTheChannelLayerAlphaOncePerRevision)
{
    Layer* channel = pic.layers.insert_new_layer(1);
    pic.rebuild_tree();
    channel->image->base->alloc_tile(0, 0);
    {
        c_tile_rgba_view view(channel->image->base->tile(0, 0));
        view.pixels()[3] = 200;
    }
    pic.set_current_channel(channel);
    EXPECT_EQ(pic.sheet_bitmap()->row(0)[0].stamp, 200);
    EXPECT_EQ(pic.tile_info(0, 0).channel_layer, channel);

    pic.sheet_bitmap()->row(0)[0].stamp = 1;   // a dab's stamp
    pic.touch_rect(0, 0, 1, 1);
    EXPECT_EQ(pic.sheet_bitmap()->row(0)[0].stamp, 1);
    channel->mark_tile_changed(0, 0, true);   // raises the tile's revision
    pic.touch_rect(0, 0, 1, 1);
    EXPECT_EQ(pic.sheet_bitmap()->row(0)[0].stamp, 200);

    // While the picture is not the current one there is no sheet to load into; the sheet made
    // again loads the channel alpha at the next touch.
    pic.release_work_buffers();
    pic.set_current_channel(nullptr);
    pic.set_current_channel(channel);
    pic.restore_work_buffers();
    pic.touch_rect(0, 0, 1, 1);
    EXPECT_EQ(pic.sheet_bitmap()->row(0)[0].stamp, 200);
}

// Reading refreshes the channel plane of a block the operation did not open once the channel
// layer has changed; the plane of an opened block holds the stroke's stamps and stays.
TEST_F(PicPaintTest, ReadingRefreshesTheChannelPlaneOfBlocksNotOpened)
{
    Layer* channel = pic.layers.insert_new_layer(1);
    pic.rebuild_tree();
    pic.set_current_channel(channel);
    for (int col = 0; col < 2; ++col) {
        channel->image->base->alloc_tile(col, 0);
        c_tile_rgba_view view(channel->image->base->tile(col, 0));
        std::memset(view.pixels(), 200, view.length());
    }
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(0, 0, 64, 64);
    pic.sheet_bitmap()->row(0)[0].stamp = 1;   // a dab's stamp
    for (int col = 0; col < 2; ++col)
        channel->mark_tile_changed(col, 0, true);
    pic.load_sheet_for_reading(0, 0, 128, 1);
    EXPECT_EQ(pic.sheet_bitmap()->row(0)[0].stamp, 1);
    EXPECT_EQ(pic.sheet_bitmap()->row(0)[64].stamp, 200);
    pic.end_paint();
}

// Writes one value into the selection mask's bytes of a rectangle.
void select_rect(Pic& pic, int x, int y, int w, int h, uint8_t value)
{
    for (int j = y; j < y + h; ++j)
        std::memset(pic.paper->selection->row(j) + x, value, w);
}

uint8_t selected(const Pic& pic, int x, int y)
{
    return pic.paper->selection->row(y)[x];
}

TEST_F(PicPaintTest, SelectionEditUndoesAndRedoesItsBlocksAndFlag)
{
    const uint32_t version = pic.tile_version(1, 0);
    pic.begin_paint(nullptr, PAINT_SELECTION);
    pic.touch_rect(70, 5, 10, 10);
    select_rect(pic, 70, 5, 10, 10, 255);
    pic.touch_rect(70, 5, 10, 10);   // saved once: the record keeps the empty block
    select_rect(pic, 72, 7, 2, 2, 100);
    pic.has_selection = 1;
    pic.end_paint();
    EXPECT_EQ(pic.tile_version(1, 0), version + 2);
    ASSERT_EQ(pic.stacks.top()->kind, UNDO_SELECT);

    EXPECT_EQ(pic.undo(), UNDO_SELECT);
    EXPECT_EQ(selected(pic, 70, 5), 0);
    EXPECT_EQ(selected(pic, 72, 7), 0);
    EXPECT_FALSE(pic.has_selection);
    EXPECT_EQ(pic.redo(), UNDO_SELECT);
    EXPECT_EQ(selected(pic, 70, 5), 255);
    EXPECT_EQ(selected(pic, 72, 7), 100);
    EXPECT_TRUE(pic.has_selection);
}

TEST_F(PicPaintTest, FailedSelectionTouchPutsTheEditedBlocksBack)
{
    pic.begin_paint(nullptr, PAINT_SELECT_BRUSH);
    pic.touch_rect(0, 0, 10, 10);
    select_rect(pic, 0, 0, 10, 10, 255);
    pic.has_selection = 1;
    {
        DrainedPool<ScTileMgr> drained(get_sc_tile_mgr());
        FailingAllocator failing(0);
        EXPECT_THROW(pic.touch_rect(64, 0, 10, 10), kv_bad_alloc);
    }
    EXPECT_EQ(selected(pic, 5, 5), 0);
    EXPECT_FALSE(pic.has_selection);
    EXPECT_EQ(pic.paint_kind, 0);
    EXPECT_EQ(pic.running_record, nullptr);
}

// A stroke of reduced stroke opacity is painted at full strength and laid over the tile's
// earlier content when it is written back.
class StrokeOpacityTest : public PicPaintTest {
protected:
    void SetUp() override { set_current_brush_param(48, 128); }

    SettingsFolder folder;
    PublishedBrushMgr published;
    c_brush_mgr& mgr = *published;
};

TEST_F(StrokeOpacityTest, HalfOpacityOverTheEarlierContent)
{
    struct Case {
        uint8_t before[4];   // B, G, R, A of the layer
        bool protect;
        uint8_t expected[4];
    };
    // The stroke is B 0, G 255, R 100 at full alpha.
    const Case cases[] = {
        {{200, 100, 50, 255}, false, {100, 177, 74, 255}},
        {{200, 100, 50, 255}, true, {100, 177, 74, 255}},
        {{200, 100, 50, 128}, false, {67, 202, 83, 191}},
        {{200, 100, 50, 128}, true, {67, 202, 83, 128}},
    };
    ASSERT_EQ(mgr.current_brush()->mix_kernel(), brush_px_normal);
    for (const Case& c : cases) {
        layer->protect_alpha = c.protect;
        base().alloc_tile(0, 0);
        {
            c_tile_rgba_view view(base().tile(0, 0));
            for (int i = 0; i < Tile::kPixels; ++i)
                std::memcpy(view.pixels() + 4 * i, c.before, 4);
        }
        pic.begin_paint(nullptr, PAINT_BRUSH);
        ASSERT_TRUE(pic.stroke_opacity_on);
        pic.touch_rect(0, 0, 64, 64);
        // The sheet starts empty: the stroke alone is painted.
        EXPECT_EQ(pic.sheet_bitmap()->row(3)[3].alpha, 0);
        paint_sheet(0, 0, 64, 64, 0, 255, 100, 255);
        pic.end_paint();
        EXPECT_EQ(pic.stroke_opacity, 128);
        EXPECT_EQ(pic.paper->tile_info(0, 0).state, SHEET_TILE_STALE);
        const c_tile_rgba_read view(base().tile(0, 0));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(view.pixels()[4 * 37 + k], c.expected[k]) << "channel " << k << " protect " << c.protect;
    }
}

// While a stroke is painted apart for its stroke opacity, a block read beside it comes in empty,
// as the stroke's own blocks do.
TEST_F(StrokeOpacityTest, ReadingBringsBlocksInEmptyAsTheStrokePaintsThem)
{
    uint8_t px[4];
    layer->pixel_at(px, 70, 10);   // tile (1, 0) holds the pattern
    ASSERT_NE(px[3], 0);
    pic.begin_paint(nullptr, PAINT_BRUSH);
    ASSERT_TRUE(pic.stroke_opacity_on);
    pic.load_sheet_for_reading(70, 10, 1, 1);
    EXPECT_EQ(pic.paper->tile_info(1, 0).state, SHEET_TILE_WRITTEN);
    EXPECT_EQ(pic.sheet_bitmap()->row(10)[70].alpha, 0);
    pic.end_paint();
}

TEST_F(StrokeOpacityTest, OnlyTheBrushKindAndNotInTransparentColourMode)
{
    pic.begin_paint(nullptr, PAINT_ERASE);
    EXPECT_FALSE(pic.stroke_opacity_on);
    pic.end_paint();
    transparent_color_mode = 1;
    pic.begin_paint(nullptr, PAINT_BRUSH);
    EXPECT_FALSE(pic.stroke_opacity_on);
    pic.end_paint();
    transparent_color_mode = 0;
    set_current_brush_param(48, 256);
    pic.begin_paint(nullptr, PAINT_BRUSH);
    EXPECT_FALSE(pic.stroke_opacity_on);
    pic.end_paint();
}

}  // namespace
