#include "paint/picture/paper.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/bitmap.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/sheet_residency.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"

namespace {

using namespace paint;

struct PaperTest : testing::Test {
    PaperTest()
    {
        a.alloc_tile(0, 0);
        b.alloc_tile(0, 0);
    }

    // 2 x 2 tiles, the second column and row mostly outside the picture.
    Pic pic{get_tile_mgr(), 100, 70};
    c_paper& sheet() { return *pic.paper; }
    be_cell& cell(int x, int y) { return sheet().bitmap->row(y)[x]; }

    Tiles a{get_tile_mgr(), 1, 1};
    Tiles b{get_tile_mgr(), 1, 1};
    Tile* src() { return a.tile(0, 0); }
    Tile* dst() { return b.tile(0, 0); }

    static void set_pixel(Tile* t, int x, int y, uint8_t bb, uint8_t g, uint8_t r, uint8_t al)
    {
        c_tile_rgba_view view(t);
        uint8_t* p = view.pixels() + 4 * (y * 64 + x);
        p[0] = bb;
        p[1] = g;
        p[2] = r;
        p[3] = al;
    }
    static std::array<uint8_t, 4> pixel(const Tile* t, int x, int y)
    {
        c_tile_rgba_read view(t);
        const uint8_t* p = view.pixels() + 4 * (y * 64 + x);
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(PaperTest, GeometryCoversWholeTilesWithABorder) {
    EXPECT_EQ(sheet().cols, 2);
    EXPECT_EQ(sheet().rows, 2);
    EXPECT_EQ(sheet().picture(), &pic);
    const be_bitmap* bm = sheet().bitmap;
    EXPECT_EQ(bm->width, 128u);
    EXPECT_EQ(bm->height, 128);
    EXPECT_EQ(bm->stride, 130);
    EXPECT_EQ(bm->data, bm->cells + 131);
    EXPECT_EQ(sheet().tiles_info->count(), 4);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            EXPECT_EQ(*sheet().tile_slot(col, row), nullptr);
            EXPECT_FALSE(sheet().tile_has_selection(col, row));
            EXPECT_EQ(sheet().tile_info(col, row).state, SHEET_TILE_STALE);
            EXPECT_EQ(sheet().tile_info(col, row).tag, 0);
        }
}

TEST_F(PaperTest, SelectionMaskIsAnOffsetViewOfAZeroedBase) {
    c_bitmap_shift<unsigned char>* mask = sheet().selection;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 128);
    EXPECT_EQ(mask->height, 128);
    EXPECT_EQ(mask->stride, 143);
    EXPECT_EQ(mask->bitmap->width, 143);
    EXPECT_EQ(mask->bitmap->height, 143);
    EXPECT_EQ(mask->data, mask->bitmap->data + 143 + 1);
    for (int64_t i = 0; i < 143 * 144; ++i)
        ASSERT_EQ(mask->bitmap->buffer[i], 0) << i;

    mask->row(70)[10] = 1;
    EXPECT_TRUE(sheet().tile_has_selection(0, 1));
    EXPECT_FALSE(sheet().tile_has_selection(1, 1));
    EXPECT_FALSE(sheet().tile_has_selection(0, 0));
    c_bitmap_shift<unsigned char>* same = mask;
    sheet().create_selection_mask(500, 500);   // one exists already
    EXPECT_EQ(sheet().selection, same);
}

TEST_F(PaperTest, SheetOfTheLargestPictureNeedsSixtyFourBitSizes) {
    // 30000 x 30000 pixels: 469 x 469 tiles, 30018 x 30018 cells of 12 bytes.
    EXPECT_EQ(be_bitmap::byte_size(30016, 30016), 30018ull * 30018ull * 12ull);
    EXPECT_GT(be_bitmap::byte_size(30016, 30016), 10'800'000'000ull);
    EXPECT_THROW(be_bitmap(0xFFFFFFF0u, 0x7FFFFFF0), kv_bad_alloc);
    EXPECT_THROW(be_bitmap(10, -5), kv_bad_alloc);
}

// Giving back frees the pages of the tile rows in which no block is being painted. Every block
// keeps its state, and every byte of its cells comes back at its next use.
TEST(PaperGiveBack, FreesTheRowsNotBeingPaintedAndKeepsEveryCell)
{
    Pic pic{get_tile_mgr(), 1024, 1024};   // 16 x 16 tiles: cells over several large pages
    c_paper& sheet = *pic.paper;
    sheet.set_give_back_policy({0, 0});
    const auto block_bytes = [&](int col, int row) {
        std::string out;
        for (int y = 0; y < 64; ++y)
            out.append(reinterpret_cast<const char*>(sheet.bitmap->row(row * 64 + y) + col * 64), 64 * sizeof(be_cell));
        return out;
    };
    std::vector<std::string> before;
    uint32_t seed = 1;
    for (int row = 0; row < sheet.rows; ++row)
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.bring_back(col, row);
            // Runs and noise, as faint strokes leave them.
            for (int y = 0; y < 64; ++y) {
                auto* bytes = reinterpret_cast<uint8_t*>(sheet.bitmap->row(row * 64 + y) + col * 64);
                for (int i = 0; i < 64 * int(sizeof(be_cell)); ++i) {
                    seed = seed * 1103515245 + 12345;
                    bytes[i] = (col + row) % 4 == 0 ? 0 : i % 12 < 8 && y % 3 ? uint8_t(seed >> 24) : uint8_t(row + i / 48);
                }
            }
            sheet.tile_info(col, row).state = (col + row) % 2 ? SHEET_TILE_WRITTEN : SHEET_TILE_STALE;
            before.push_back(block_bytes(col, row));
        }
    sheet.tile_info(3, 8).state = SHEET_TILE_MODIFIED;
    ASSERT_GE(resident_sheet_bytes(*sheet.bitmap), size_t{12} << 20);

    sheet.give_back_cells();
    EXPECT_LE(resident_sheet_bytes(*sheet.bitmap), 2 * kLargePageBytes);   // the pages of tile row 8
    std::vector<be_cell> kept(64 * 64);
    for (int row = 0; row < sheet.rows; ++row)
        for (int col = 0; col < sheet.cols; ++col) {
            const std::string& was = before[size_t(row * sheet.cols + col)];
            const int32_t state = (col == 3 && row == 8) ? SHEET_TILE_MODIFIED : (col + row) % 2 ? SHEET_TILE_WRITTEN : SHEET_TILE_STALE;
            EXPECT_EQ(sheet.tile_info(col, row).state, state) << col << "," << row;
            // The rows beside row 8 may share a large page with it.
            if (row < 7 || row > 9 || row == 8) {
                EXPECT_EQ(sheet.holds_cells(col, row), row == 8 && state != SHEET_TILE_STALE) << col << "," << row;
            }
            sheet.read_block(col, row, kept.data());
            EXPECT_EQ(std::memcmp(kept.data(), was.data(), was.size()), 0) << col << "," << row;
        }
    // Bringing a block back brings its row's kept blocks back with it.
    for (int row = 0; row < sheet.rows; ++row)
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.bring_back(col, row);
            EXPECT_EQ(block_bytes(col, row), before[size_t(row * sheet.cols + col)]) << col << "," << row;
        }
    EXPECT_EQ(sheet.kept_bytes(), 0u);
}

// How many of the sheet's blocks have their cells away.
int blocks_given_back(const c_paper& sheet)
{
    int count = 0;
    for (int row = 0; row < sheet.rows; ++row)
        for (int col = 0; col < sheet.cols; ++col)
            count += !sheet.holds_cells(col, row);
    return count;
}

// Fills every block of the sheet with grain (runs in the blocks of even columns when `runs`)
// and marks it written; returns each block's cells as read back.
std::vector<std::vector<be_cell>> fill_with_grain(c_paper& sheet, uint32_t seed, bool runs)
{
    std::vector<std::vector<be_cell>> cells;
    for (int row = 0; row < sheet.rows; ++row)
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.bring_back(col, row);
            for (int y = 0; y < 64; ++y) {
                auto* bytes = reinterpret_cast<uint8_t*>(sheet.bitmap->row(row * 64 + y) + col * 64);
                for (size_t i = 0; i < 64 * sizeof(be_cell); ++i)
                    bytes[i] = i % 12 < 8 && (!runs || col % 2) ? uint8_t((seed = seed * 1103515245 + 12345) >> 24)
                                                                : uint8_t(runs ? row : 0);
            }
            sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
            cells.emplace_back(64 * 64);
            sheet.read_block(col, row, cells.back().data());
        }
    return cells;
}

void expect_every_block_as(const c_paper& sheet, const std::vector<std::vector<be_cell>>& cells)
{
    std::vector<be_cell> now(64 * 64);
    for (int row = 0; row < sheet.rows; ++row)
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.read_block(col, row, now.data());
            ASSERT_EQ(std::memcmp(now.data(), cells[size_t(row * sheet.cols + col)].data(), now.size() * sizeof(be_cell)), 0)
                << col << "," << row;
        }
}

// A stroke's end and the idle work each give back one slice of the policy's units, the rest at
// the next ones, and give back as much as at once in the end: every block kept, every cell the same.
TEST(PaperGiveBack, GivesBackInSlicesContinuedAtTheNextEndsAndIdleWork)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    constexpr uint32_t kSlice = 5;
    sheet.set_give_back_policy({0, 0, 1, kSlice, UINT32_MAX});
    const std::vector<std::vector<be_cell>> before = fill_with_grain(sheet, 7, false);
    const auto given = [&] { return blocks_given_back(sheet); };
    const int blocks = sheet.rows * sheet.cols;
    sheet.give_back_later();
    sheet.give_back_later();   // no idle work between: the second end starts giving back
    int calls = 1, last = given();
    EXPECT_GT(last, 0);
    EXPECT_LE(last, int(kSlice));
    while (sheet.giving_back()) {
        if (calls++ % 2)
            sheet.give_back_if_due();
        else
            sheet.give_back_later();
        const int now = given();
        ASSERT_LE(now - last, int(kSlice)) << "call " << calls;
        last = now;
        ASSERT_LE(calls, 2 * blocks) << "the giving back does not end";
    }
    EXPECT_EQ(given(), blocks);
    EXPECT_GE(calls, blocks / int(kSlice));
    EXPECT_EQ(resident_sheet_bytes(*sheet.bitmap), 0u);
    expect_every_block_as(sheet, before);
}

// The pages of rows given back go in later slices; rows used before their pages went keep every
// cell, and so do the rows beside them.
TEST(PaperGiveBack, RowsUsedAgainBeforeTheirPagesGoKeepEveryCell)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    sheet.set_give_back_policy({0, 0, 1, 1, UINT32_MAX});
    const std::vector<std::vector<be_cell>> before = fill_with_grain(sheet, 11, true);
    const auto all_away = [&] { return blocks_given_back(sheet) == sheet.rows * sheet.cols; };
    sheet.give_back_later();
    sheet.give_back_later();
    // Every block kept, a slice later the last row finished: its pages and those of every row
    // given back before wait for the next slice.
    int slices_all_away = 0;
    for (int calls = 0; sheet.giving_back(); ++calls) {
        ASSERT_LE(calls, 4 * sheet.rows * sheet.cols) << "the giving back does not end";
        if (all_away() && ++slices_all_away == 2)
            for (int row = 1; row < sheet.rows; row += 3)
                sheet.bring_back(1, row);
        sheet.give_back_if_due();
    }
    EXPECT_GE(slices_all_away, 2);
    expect_every_block_as(sheet, before);
}

// A refresh of the picture while a stroke goes on runs a slice of the work the ends left, no more.
TEST(PaperGiveBack, EachRefreshOfThePictureGoesOnWithTheGivingBack)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    constexpr uint32_t kSlice = 4;
    sheet.set_give_back_policy({0, 0, 1, kSlice, UINT32_MAX, UINT32_MAX});
    for (int row = 0; row < sheet.rows; ++row)
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.bring_back(col, row);
            sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
        }
    const auto given = [&] { return blocks_given_back(sheet); };
    sheet.give_back_later();
    sheet.give_back_later();   // no idle work between: the second end starts giving back
    int last = given(), refreshes = 0;
    while (sheet.giving_back()) {
        pic.recomposite_changed();
        const int now = given();
        ASSERT_LE(now - last, int(kSlice)) << "refresh " << refreshes;
        last = now;
        ASSERT_LE(++refreshes, 2 * sheet.rows * sheet.cols) << "the giving back does not end";
    }
    EXPECT_EQ(given(), sheet.rows * sheet.cols);
    EXPECT_EQ(resident_sheet_bytes(*sheet.bitmap), 0u);
}

// A program behind its input refreshes seldom: blocks coming into memory while given-back work
// waits go on with it, a slice every few blocks, and none between.
TEST(PaperGiveBack, BlocksComingIntoMemoryGoOnWithTheGivingBack)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    constexpr uint32_t kSlice = 4, kEvery = 2;
    sheet.set_give_back_policy({0, 0, 1, kSlice, UINT32_MAX, UINT32_MAX, kEvery});
    const auto use = [&](int col, int row) {
        sheet.bring_back(col, row);
        sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
    };
    const int half = sheet.rows / 2;
    for (int row = 0; row < half; ++row)
        for (int col = 0; col < sheet.cols; ++col)
            use(col, row);
    const auto given = [&] {   // of the upper half
        int count = 0;
        for (int row = 0; row < half; ++row)
            for (int col = 0; col < sheet.cols; ++col)
                count += !sheet.holds_cells(col, row);
        return count;
    };
    sheet.give_back_later();
    sheet.give_back_later();   // no idle work between: the second end starts giving back
    uint32_t fresh = 0;
    for (int row = half; row < sheet.rows && sheet.giving_back(); ++row)
        for (int col = 0; col < sheet.cols && sheet.giving_back(); ++col) {
            const int before = given();
            use(col, row);
            const int now = given();
            if (++fresh % kEvery)
                ASSERT_EQ(now, before) << fresh;
            else
                ASSERT_LE(now - before, int(kSlice)) << fresh;
        }
    EXPECT_FALSE(sheet.giving_back()) << fresh;
    EXPECT_EQ(given(), half * sheet.cols);
}

// The rows used last keep their memory within the budget; a row not used for the given number of
// calls gives it back.
TEST(PaperGiveBack, KeepsTheRowsUsedLastWithinTheBudget)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    const uint64_t row_bytes = uint64_t(sheet.bitmap->stride) * 64 * sizeof(be_cell);
    sheet.set_give_back_policy({4 * row_bytes, 3});
    const auto use_row = [&](int row) {
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.load_tile(nullptr, col * 64, row * 64);
            sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
        }
    };
    for (int row = 0; row < sheet.rows; ++row)
        use_row(row);
    // Rows used together: the upper four stay. Rows at the edge of a large page stay with it.
    sheet.give_back_cells();
    for (int row = 0; row < sheet.rows; ++row) {
        if (row < 4 || row > 5) {
            EXPECT_EQ(sheet.holds_cells(0, row), row < 4) << row;
        }
    }
    EXPECT_LE(resident_sheet_bytes(*sheet.bitmap), 4 * row_bytes + 2 * kLargePageBytes);

    use_row(10);
    sheet.give_back_cells();   // row 10 is back, within the budget with three of the others
    EXPECT_TRUE(sheet.holds_cells(0, 10));
    EXPECT_TRUE(sheet.holds_cells(0, 0));
    sheet.give_back_cells();
    sheet.give_back_cells();   // three calls since rows 0 to 2 were used: they go
    EXPECT_TRUE(sheet.holds_cells(0, 10));
    EXPECT_FALSE(sheet.holds_cells(0, 0));
    sheet.give_back_cells();
    for (int row = 0; row < sheet.rows; ++row)
        EXPECT_FALSE(sheet.holds_cells(0, row)) << row;
    EXPECT_EQ(resident_sheet_bytes(*sheet.bitmap), 0u);
}

// What the kept blocks take counts within the budget before the rows used last: while packs
// fill it, only the rows being painted keep their memory.
TEST(PaperGiveBack, TheBudgetCountsTheKeptBlocks)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    const uint64_t row_bytes = uint64_t(sheet.bitmap->stride) * 64 * sizeof(be_cell);
    const auto use_row = [&](int row, bool noise) {
        uint32_t seed = uint32_t(row) + 1;
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.load_tile(nullptr, col * 64, row * 64);
            sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
            for (int y = 0; noise && y < 64; ++y) {
                auto* bytes = reinterpret_cast<uint8_t*>(sheet.bitmap->row(row * 64 + y) + col * 64);
                for (size_t i = 0; i < 64 * sizeof(be_cell); ++i)
                    bytes[i] = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
            }
        }
    };
    for (int row = 8; row < 16; ++row)
        use_row(row, true);
    sheet.set_give_back_policy({0, 0});
    sheet.give_back_cells();
    const uint64_t kept = sheet.kept_bytes();
    EXPECT_GT(kept, 8 * row_bytes / 2);   // noise against a transparent load keeps most bytes

    sheet.set_give_back_policy({kept + 4 * row_bytes, 16});
    for (int row = 0; row < 4; ++row)
        use_row(row, false);
    sheet.give_back_cells();
    EXPECT_TRUE(sheet.holds_cells(0, 0));
    sheet.set_give_back_policy({kept + row_bytes / 2, 16});
    sheet.give_back_cells();
    EXPECT_FALSE(sheet.holds_cells(0, 0));
    EXPECT_EQ(resident_sheet_bytes(*sheet.bitmap), 0u);

    // A row's memory coming back for one block within the budget brings the row's kept blocks
    // back with it, so that its packs are not kept beside the cells: nothing kept any more.
    sheet.set_give_back_policy({UINT64_MAX, 16});
    for (int row = 8; row < 16; ++row)
        sheet.bring_back(sheet.cols / 2, row);
    EXPECT_EQ(sheet.kept_bytes(), 0u);
    for (int col = 0; col < sheet.cols; ++col)
        EXPECT_TRUE(sheet.holds_cells(col, 8)) << col;
}

// A row whose memory comes back for one block on large pages, within the budget, takes its other
// blocks' packs into their own cells and keeps nothing beside them; the next keep takes the same
// packs back without making them again. Past the budget, on small pages, the packs stay beside
// the row: moving them in would take a page for each of their rows of cells.
TEST(PaperGiveBack, ARowComingBackHoldsItsPacksInTheBlocksOwnCellsWithinTheBudget)
{
    for (const bool within : {true, false}) {
        SCOPED_TRACE(within ? "within the budget" : "past the budget");
        Pic pic{get_tile_mgr(), 1024, 1024};
        c_paper& sheet = *pic.paper;
        sheet.set_give_back_policy({0, 0});
        const int row = 8;
        std::vector<std::vector<be_cell>> before;
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.load_tile(nullptr, col * 64, row * 64);
            sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
            for (int k = 0; k < 300; ++k)   // what a faint stroke leaves: low bytes and stamps
                sheet.bitmap->row(row * 64 + (k * 7 + col) % 64)[col * 64 + k % 64].stamp = uint8_t(k * 31 + col);
            before.emplace_back(64 * 64);
            sheet.read_block(col, row, before.back().data());
        }
        sheet.give_back_cells();
        const uint64_t kept = sheet.kept_bytes();
        ASSERT_GT(kept, 0u);

        sheet.set_give_back_policy({within ? UINT64_MAX : 0, 0});
        sheet.bring_back(2, row);
        if (within) {
            EXPECT_EQ(sheet.kept_bytes(), 0u);
        } else {
            EXPECT_GT(sheet.kept_bytes(), kept / 2);
            EXPECT_LT(sheet.kept_bytes(), kept);
            EXPECT_LE(resident_sheet_bytes(*sheet.bitmap), size_t{64} * 2 * 4096);   // block 2's cells
        }
        EXPECT_FALSE(sheet.holds_cells(3, row));
        sheet.set_give_back_policy({0, 0});
        sheet.give_back_cells();
        EXPECT_EQ(sheet.kept_bytes(), kept);

        std::vector<be_cell> now(64 * 64);
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.read_block(col, row, now.data());
            EXPECT_EQ(std::memcmp(now.data(), before[size_t(col)].data(), now.size() * sizeof(be_cell)), 0) << col;
            sheet.bring_back(col, row);
            EXPECT_TRUE(sheet.holds_cells(col, row));
            sheet.read_block(col, row, now.data());   // the sheet's own cells now
            EXPECT_EQ(std::memcmp(now.data(), before[size_t(col)].data(), now.size() * sizeof(be_cell)), 0) << col;
        }
    }
}

// A row taking new memory has the next idle work send back the rows idle for the policy's
// calls, not the use itself, which never waits for packing; rows used since stay, and while no
// row takes memory nothing goes back.
TEST(PaperGiveBack, ARowTakingNewMemoryHasTheIdleWorkSendTheIdleRowsBack)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    sheet.set_give_back_policy({std::numeric_limits<uint64_t>::max(), UINT32_MAX, 2, UINT32_MAX, UINT32_MAX});
    const auto use_row = [&](int row) {
        for (int col = 0; col < sheet.cols; ++col) {
            sheet.load_tile(nullptr, col * 64, row * 64);
            sheet.tile_info(col, row).state = SHEET_TILE_WRITTEN;
        }
    };
    for (int row = 0; row < 4; ++row)
        use_row(row);
    sheet.bitmap->row(5)[7].stamp = 42;
    sheet.give_back_cells();   // keeps everything
    for (int row = 12; row < 16; ++row)
        use_row(row);          // new memory, but rows 0 to 3 were used one call ago: they stay
    sheet.give_back_if_due();
    EXPECT_TRUE(sheet.holds_cells(0, 0));
    sheet.give_back_cells();
    use_row(12);               // no new memory: nothing goes
    sheet.give_back_if_due();
    EXPECT_TRUE(sheet.holds_cells(0, 0));

    use_row(8);
    EXPECT_TRUE(sheet.holds_cells(0, 0));   // not while the row is being used
    sheet.give_back_if_due();
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(sheet.holds_cells(0, row)) << row;
    for (int row = 12; row < 16; ++row)
        EXPECT_TRUE(sheet.holds_cells(3, row)) << row;
    EXPECT_TRUE(sheet.holds_cells(0, 8));
    std::vector<be_cell> kept(64 * 64);
    sheet.read_block(0, 0, kept.data());
    EXPECT_EQ(kept[5 * 64 + 7].stamp, 42);
    sheet.bring_back(0, 0);
    EXPECT_EQ(sheet.bitmap->row(5)[7].stamp, 42);
}

// A block whose channel plane is loaded after its memory went back takes that plane, not the
// stamps it kept.
TEST(PaperGiveBack, ALaterChannelPlaneWinsOverTheKeptStamps)
{
    Pic pic{get_tile_mgr(), 1024, 1024};
    c_paper& sheet = *pic.paper;
    sheet.set_give_back_policy({0, 0});
    Tiles channel{get_tile_mgr(), 1, 1};
    channel.alloc_tile(0, 0);
    {
        c_tile_rgba_view view(channel.tile(0, 0));
        std::memset(view.pixels(), 77, view.length());
    }
    sheet.load_tile(nullptr, 0, 0);
    sheet.bitmap->row(0)[0].stamp = 9;
    sheet.give_back_cells();
    sheet.load_channel_tile(channel.tile(0, 0), 0, 0);
    sheet.load_tile(nullptr, 0, 0);
    EXPECT_EQ(sheet.bitmap->row(0)[0].stamp, 77);
}

TEST_F(PaperTest, ColourRoundTripsUnchanged) {
    set_pixel(src(), 3, 4, 10, 20, 30, 128);
    sheet().load_tile(src(), 64, 0);
    const be_cell& c = cell(67, 4);
    EXPECT_EQ(c.b, 2560);
    EXPECT_EQ(c.g, 5120);
    EXPECT_EQ(c.r, 7680);
    EXPECT_EQ(c.alpha, 32768);
    sheet().store_tile(dst(), 64, 0);
    EXPECT_EQ(pixel(dst(), 3, 4), (std::array<uint8_t, 4>{10, 20, 30, 128}));
}

TEST_F(PaperTest, TransparentPixelsLoadAsWhiteAndStoreAsWhiteTransparent) {
    set_pixel(src(), 0, 0, 1, 2, 3, 0);   // colour under alpha 0 is dropped
    cell(0, 0).inner = 9;
    cell(0, 0).outer = 9;
    cell(0, 0).stamp = 9;
    cell(0, 0).spare = 9;
    sheet().load_tile(src(), 0, 0);
    const be_cell& c = cell(0, 0);
    EXPECT_EQ(c.b, 65535);
    EXPECT_EQ(c.g, 65535);
    EXPECT_EQ(c.r, 65535);
    EXPECT_EQ(c.alpha, 0);
    EXPECT_EQ(c.inner, 0);
    EXPECT_EQ(c.outer, 0);
    EXPECT_EQ(c.stamp, 9);   // bytes 10 and 11 are left
    EXPECT_EQ(c.spare, 9);
    sheet().store_tile(dst(), 0, 0);
    EXPECT_EQ(pixel(dst(), 0, 0), (std::array<uint8_t, 4>{255, 255, 255, 0}));
}

TEST_F(PaperTest, EmptyTileLoadsTransparentAndStoresWhiteTransparent) {
    Tiles empty(get_tile_mgr(), 1, 1);
    for (const Tile* t : {static_cast<const Tile*>(nullptr), static_cast<const Tile*>(empty.tile(0, 0))}) {
        cell(70, 70).b = 3;
        sheet().load_tile(t, 64, 64);
        EXPECT_EQ(cell(70, 70).b, 65535);
        EXPECT_EQ(cell(127, 127).alpha, 0);
    }
    sheet().store_tile(dst(), 64, 64);
    for (int i = 0; i < 64; i += 21)
        EXPECT_EQ(pixel(dst(), i, 63 - i), (std::array<uint8_t, 4>{255, 255, 255, 0}));
}

TEST_F(PaperTest, StoreTakesTheHighByte) {
    sheet().load_tile(src(), 0, 0);
    const struct {
        uint16_t value;
        uint8_t stored;
    } cases[] = {{65535, 255}, {65280, 255}, {65279, 254}, {255, 0}, {256, 1}};
    int x = 0;
    for (const auto& c : cases) {
        cell(x, 0).alpha = c.value;
        cell(x, 0).r = c.value;
        ++x;
    }
    sheet().store_tile(dst(), 0, 0);
    x = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(pixel(dst(), x, 0)[3], c.stored) << c.value;
        EXPECT_EQ(pixel(dst(), x, 0)[2], c.stored) << c.value;
        ++x;
    }
}

TEST_F(PaperTest, StoreWritesThroughViewsAndRaisesTheRevision) {
    const int32_t before = dst()->revision;
    sheet().store_tile(dst(), 0, 0);
    EXPECT_EQ(dst()->revision, before + 1);

    Tiles empty(get_tile_mgr(), 1, 1);   // no buffer: receives nothing
    sheet().store_tile(empty.tile(0, 0), 0, 0);
    EXPECT_FALSE(empty.tile(0, 0)->has_data());
    sheet().store_tile(nullptr, 0, 0);
}

TEST_F(PaperTest, KeepAlphaTakesAlphaFromBeforeAndColourOnlyWhereItShows) {
    set_pixel(src(), 0, 0, 1, 1, 1, 200);   // the sheet's content
    set_pixel(src(), 1, 0, 1, 1, 1, 200);
    sheet().load_tile(src(), 0, 0);
    set_pixel(dst(), 0, 0, 50, 60, 70, 10);   // the layer tile now
    set_pixel(dst(), 1, 0, 50, 60, 70, 10);
    Tiles before(get_tile_mgr(), 1, 1);
    before.alloc_tile(0, 0);
    set_pixel(before.tile(0, 0), 0, 0, 0, 0, 0, 90);   // pixel 1 was transparent before

    sheet().store_tile_keep_alpha(dst(), 0, 0, before.tile(0, 0));
    EXPECT_EQ(pixel(dst(), 0, 0), (std::array<uint8_t, 4>{1, 1, 1, 90}));
    EXPECT_EQ(pixel(dst(), 1, 0), (std::array<uint8_t, 4>{50, 60, 70, 0}));

    Tiles none(get_tile_mgr(), 1, 1);
    set_pixel(dst(), 2, 0, 5, 5, 5, 5);
    sheet().store_tile_keep_alpha(dst(), 0, 0, none.tile(0, 0));
    EXPECT_EQ(pixel(dst(), 2, 0), (std::array<uint8_t, 4>{5, 5, 5, 5}));
}

TEST_F(PaperTest, MaskTilesLoadIntoAlphaOnly) {
    sheet().load_tile(nullptr, 0, 0);
    sheet().load_mask_tile(nullptr, 0, 0, 255);
    EXPECT_EQ(cell(5, 5).alpha, 65280);
    EXPECT_EQ(cell(5, 5).b, 65535);   // colour left as it was

    ScTiles mask(get_sc_tile_mgr(), 1, 1);
    mask.alloc_tile(0, 0, 7);
    sheet().load_mask_tile(mask.tile(0, 0), 0, 0, 255);
    EXPECT_EQ(cell(63, 63).alpha, 7 << 8);

    ScTiles bits(get_sc_tile_mgr(), 1, 1);
    bits.tile(0, 0)->kind = TILE_BITS;
    bits.alloc_tile(0, 0, 0);
    bits.tile(0, 0)->data[0] = 0x40;   // pixel (1, 0)
    sheet().load_mask_tile(bits.tile(0, 0), 0, 0, 255);
    EXPECT_EQ(cell(0, 0).alpha, 0);
    EXPECT_EQ(cell(1, 0).alpha, 65280);

    cell(2, 0).alpha = 65279;
    sheet().store_mask_tile(mask.tile(0, 0), 0, 0);
    c_tile8_read out(mask.tile(0, 0));
    EXPECT_EQ(out.pixels()[1], 255);
    EXPECT_EQ(out.pixels()[2], 254);

    sheet().store_mask_tile(bits.tile(0, 0), 0, 0);   // packed back: non-zero sets the bit
    EXPECT_EQ(bits.tile(0, 0)->data[0], 0x60);
}

TEST_F(PaperTest, ChannelTileGoesIntoTheStampByte) {
    set_pixel(src(), 4, 2, 9, 9, 9, 77);
    cell(4, 2).b = 1234;
    sheet().load_channel_tile(src(), 0, 0);
    EXPECT_EQ(cell(4, 2).stamp, 77);
    EXPECT_EQ(cell(4, 2).b, 1234);
    sheet().load_channel_tile(nullptr, 0, 0);
    EXPECT_EQ(cell(4, 2).stamp, 0);
}

TEST_F(PaperTest, BordersAreZeroAndClearedOnRequest) {
    be_bitmap* bm = sheet().bitmap;
    auto is_clear = [](const be_cell& c) { return c.alpha == 0 && c.b == 0 && c.g == 0 && c.r == 0; };
    EXPECT_TRUE(is_clear(bm->row(10)[-1]));
    EXPECT_TRUE(is_clear(bm->row(-1)[10]));
    EXPECT_TRUE(is_clear(bm->row(128)[128]));

    for (int i = -1; i <= 64; ++i) {
        bm->row(i)[-1] = be_cell{1, 2, 3, 4, 5, 6, 7, 8};
        bm->row(-1)[i] = be_cell{1, 2, 3, 4, 5, 6, 7, 8};
    }
    sheet().clear_left_border(0, 64);
    sheet().clear_top_border(0, 64);
    for (int i = 0; i < 64; ++i) {
        EXPECT_TRUE(is_clear(bm->row(i)[-1])) << i;
        EXPECT_EQ(bm->row(i)[-1].inner, 5);   // only bytes 0 to 7
        EXPECT_TRUE(is_clear(bm->row(-1)[i])) << i;
    }
    EXPECT_FALSE(is_clear(bm->row(64)[-1]));
    EXPECT_FALSE(is_clear(bm->row(-1)[64]));
    EXPECT_FALSE(is_clear(bm->row(-1)[-1]));
    sheet().clear_left_border(-1000, 5000);   // clamped to the border
    EXPECT_TRUE(is_clear(bm->row(-1)[-1]));
}

TEST_F(PaperTest, TileStatesAndTags) {
    sheet().tile_info(1, 0).state = SHEET_TILE_MODIFIED;
    sheet().tile_info(0, 1).state = SHEET_TILE_WRITTEN;
    sheet().layer_changed(nullptr);
    EXPECT_EQ(sheet().tile_info(1, 0).state, SHEET_TILE_STALE);
    EXPECT_EQ(sheet().tile_info(0, 1).state, SHEET_TILE_STALE);
    EXPECT_EQ(sheet().set_all_tile_states(2), 4);
    EXPECT_EQ(sheet().tile_info(1, 1).state, 2);
    sheet().set_tile_tag(1, 1, 42);
    EXPECT_EQ(sheet().tile_info(1, 1).tag, 42);
}

TEST_F(PaperTest, ReleasedSheetComesBackStale) {
    sheet().tile_info(0, 0).state = SHEET_TILE_MODIFIED;
    sheet().release_bitmap();
    EXPECT_EQ(sheet().bitmap, nullptr);
    EXPECT_THROW(sheet().load_tile(nullptr, 0, 0), const char*);
    sheet().ensure_bitmap();
    ASSERT_NE(sheet().bitmap, nullptr);
    EXPECT_EQ(sheet().bitmap->width, 128u);
    EXPECT_EQ(sheet().tile_info(0, 0).state, SHEET_TILE_STALE);
    be_bitmap* same = sheet().bitmap;
    sheet().ensure_bitmap();
    EXPECT_EQ(sheet().bitmap, same);
}

TEST_F(PaperTest, BlocksOutsideTheSheetAreRefused) {
    EXPECT_THROW(sheet().load_tile(nullptr, 128, 0), const char*);
    EXPECT_THROW(sheet().store_tile(dst(), 0, -64), const char*);
    EXPECT_THROW(sheet().load_tile(nullptr, 32, 0), const char*);
}

TEST_F(PaperTest, SlotBuffersAreFreedWithTheSheet) {
    *sheet().tile_slot(1, 1) = std::malloc(100);   // freed by the sheet (ASan checks)
    EXPECT_NE(*sheet().tile_slot(1, 1), nullptr);
}

}  // namespace

namespace {

// The optimised block conversions agree with the plain ones bit for bit.
TEST(SheetBlockTest, OptimisedConversionsMatchTheReference) {
    const int32_t stride = 70;
    std::vector<paint::be_cell> fast(stride * 66), ref(stride * 66);
    std::vector<uint8_t> pixels(16384), out_fast(16384), out_ref(16384);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
    for (int round = 0; round < 50; ++round) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = next();
        for (size_t i = 3; i < pixels.size(); i += 4)
            if (next() < 64)
                pixels[i] = 0;   // a quarter transparent
        for (size_t i = 0; i < fast.size(); ++i) {
            uint8_t bytes[12];
            for (uint8_t& b : bytes)
                b = next();
            std::memcpy(&fast[i], bytes, 12);
            std::memcpy(&ref[i], bytes, 12);
        }
        paint::sheet_load_block(fast.data() + stride + 3, stride, pixels.data());
        paint::sheet_load_block_ref(ref.data() + stride + 3, stride, pixels.data());
        ASSERT_EQ(std::memcmp(fast.data(), ref.data(), fast.size() * sizeof(paint::be_cell)), 0) << round;

        for (size_t i = 0; i < fast.size(); ++i)   // kernels leave any 16-bit values
            fast[i].alpha = ref[i].alpha = uint16_t(next() << 8 | next());
        paint::sheet_store_block(out_fast.data(), fast.data() + stride + 3, stride);
        paint::sheet_store_block_ref(out_ref.data(), ref.data() + stride + 3, stride);
        ASSERT_EQ(out_fast, out_ref) << round;
    }
}

}  // namespace
