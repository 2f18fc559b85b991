/*
 * Checks grids of 64 x 64 tiles: their size arithmetic, the creation of tiles on demand, pasting a
 * block at any pixel offset, content bounds and the sparse form. The manager is made before the
 * grid, so that the grid can still return its buffers when it is destroyed. Expected pixels and
 * bounds are worked out a second, simpler way, one pixel at a time, while revisions and allocation
 * counts show which tiles the grid touched. The 8-bit grid and the per-tile items of t_tile_info
 * are addressed by column and row in the same way.
 */
#include "paint/tiles/tiles.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/tile_samples.h"
#include "paint/tiles/tile_views.h"

using namespace paint;
using tile_samples::Pixels;

namespace {

// Pixel (x, y) of a grid as BGRA, transparent black where the tile has no pixels.
uint32_t grid_pixel(const Tiles& grid, int x, int y) {
    // The view gives raw pixels whatever the tile's state, so compressed tiles can be compared
    // too. A cell outside the grid gives a null tile and so 0. x and y must not be negative, since
    // division and remainder round towards zero.
    const c_tile_rgba_read view(grid.tile(x / 64, y / 64));
    if (view.empty()) return 0;
    uint32_t v;
    std::memcpy(&v, view.pixels() + 4 * ((y % 64) * 64 + x % 64), 4);
    return v;
}

TEST(TileGrid, SizesAre64Bit) {
    // The division rounds up: 30000 / 64 is 468.75, so 469 tiles.
    EXPECT_EQ(tiles_across(30000), 469);
    EXPECT_EQ(tiles_across(64), 1);
    EXPECT_EQ(tiles_across(65), 2);
    EXPECT_EQ(tiles_across(0), 0);
    EXPECT_EQ(tiles_across(int64_t{1} << 40), int64_t{1} << 34);
    TileMgr mgr;
    Tiles grid(&mgr, static_cast<int>(tiles_across(30000)), static_cast<int>(tiles_across(30000)));
    // This is 469 * 469, and the last cell has index 468 * 469 + 468 = 219960.
    EXPECT_EQ(grid.tile_count(), 219961);
    EXPECT_EQ(grid.tile(468, 468), grid.tile_at(219960));
    EXPECT_EQ(grid.tile(469, 0), nullptr);
    EXPECT_EQ(grid.tile(0, -1), nullptr);
    EXPECT_EQ(grid.tile(-1, 5), nullptr);
    // The largest grid has 2^50 tiles, far more than 32 bits can count. A span below 0 or above
    // the limit is refused by throwing a string.
    EXPECT_EQ(tile_grid_count(kMaxTileSpan, kMaxTileSpan), int64_t{1} << 50);
    EXPECT_THROW(tile_grid_count(-1, 3), const char*);
    EXPECT_THROW(tile_grid_count(3, kMaxTileSpan + 1), const char*);
    {
        // The widest grid asks for all its records at once, its size computed without overflow.
        FailingAllocator fail(0);
        EXPECT_THROW(Tiles(&mgr, kMaxTileSpan, kMaxTileSpan), kv_bad_alloc);
        EXPECT_EQ(FailingAllocator::last_request(), (std::size_t{1} << 50) * sizeof(Tile) + 1);
    }
    // Making a grid takes no pixel buffer from the manager; a tile gets one when alloc_tile() or a
    // paste needs it.
    EXPECT_EQ(mgr.alloc_count(), 0);
}

TEST(TileGrid, NewGridIsEmpty) {
    TileMgr mgr;
    Tiles grid(&mgr, 3, 2);
    for (int64_t i = 0; i < grid.tile_count(); ++i) {
        const Tile* t = grid.tile_at(i);
        EXPECT_EQ(t->data, nullptr);
        EXPECT_EQ(t->size, 0u);
        EXPECT_EQ(t->revision, 0);
        EXPECT_EQ(t->kind, TILE_FULL);
    }
    // An empty grid answers -1 rather than 0, for the row count as well as for the bounds, where 0
    // would be a real position.
    EXPECT_EQ(grid.used_row_count(), -1);
    EXPECT_EQ(grid.content_left(), -1);
    EXPECT_EQ(grid.content_top(), -1);
    EXPECT_EQ(grid.content_right(), -1);
    EXPECT_EQ(grid.content_bottom(), -1);
    Tiles none(&mgr, 0, 0);
    // A grid without tiles is allowed and answers like an empty one.
    EXPECT_EQ(none.tile(0, 0), nullptr);
    EXPECT_EQ(none.content_left(), -1);
}

TEST(TileGrid, AllocTileClearsOnceAndOnlyInside) {
    TileMgr mgr;
    Tiles grid(&mgr, 2, 2);
    // A recycled buffer holds old pixels: the grid clears it.
    Tile scratch;
    mgr.alloc_tile_buffer(&scratch);
    std::memset(scratch.data, 0xAB, scratch.size);
    mgr.free_tile_buffer(&scratch);
    grid.alloc_tile(1, 0);
    Tile* t = grid.tile(1, 0);
    ASSERT_NE(t->data, nullptr);
    EXPECT_EQ(Pixels(t->data, t->data + t->size), Pixels(16384, 0));
    EXPECT_EQ(t->revision, 1);
    t->data[0] = 5;
    // The second call finds a buffer and does nothing: it neither clears the pixels nor raises the
    // revision.
    grid.alloc_tile(1, 0);
    EXPECT_EQ(t->revision, 1);
    EXPECT_EQ(t->data[0], 5);
    grid.alloc_tile(2, 0);
    grid.alloc_tile(-1, 0);
    // The count is of newly made buffers. The tile took the recycled one and the two cells outside
    // the grid were ignored, so it is still the 1 from scratch.
    EXPECT_EQ(mgr.alloc_count(), 1);
    EXPECT_EQ(grid.used_row_count(), 1);
    // The row count is the last row that has a buffer, plus one.
    grid.alloc_tile(0, 1);
    EXPECT_EQ(grid.used_row_count(), 2);
}

TEST(TileGrid, DestructionGivesBuffersBackToThePool) {
    TileMgr mgr;
    {
        Tiles grid(&mgr, 3, 1);
        grid.alloc_tile(0, 0);
        grid.alloc_tile(2, 0);
        grid.tile(2, 0)->compress();  // encoded buffers go to the C allocator
    }
    // Two buffers were made but the grid returns one to the pool as it goes: raw tile (0, 0). Tile
    // (2, 0) no longer had a pool buffer.
    EXPECT_EQ(mgr.free_count(TILE_FULL), 1);
    EXPECT_EQ(mgr.alloc_count(), 2);
}

TEST(TileGrid, PasteAtTheNextCellCreatesOneTileAndRaisesFour) {
    TileMgr mgr;
    Tiles grid(&mgr, 4, 4);
    Tile src;
    tile_samples::make_raw(src, tile_samples::gradient(2));
    // At (64, 64) the block fills cell (1, 1) exactly, so no other tile is created. The revisions
    // of the neighbours to the right, below and diagonally below still go up, although their
    // pixels do not change.
    grid.paste_tile(&src, 64, 64);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const Tile* t = grid.tile(col, row);
            const bool touched = (col == 1 || col == 2) && (row == 1 || row == 2);
            EXPECT_EQ(t->data != nullptr, col == 1 && row == 1) << col << "," << row;
            // The created tile counts its clearing and the paste.
            EXPECT_EQ(t->revision, col == 1 && row == 1 ? 2 : touched ? 1 : 0) << col << "," << row;
        }
    EXPECT_EQ(Pixels(grid.tile(1, 1)->data, grid.tile(1, 1)->data + 16384), Pixels(src.data, src.data + 16384));
}

TEST(TileGrid, PasteAtANegativeOffset) {
    TileMgr mgr;
    Tiles grid(&mgr, 2, 2);
    Tile src;
    tile_samples::make_raw(src, tile_samples::noise(3));
    grid.paste_tile(&src, -10, 5);
    const Tile* t = grid.tile(0, 0);
    ASSERT_NE(t->data, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Tile pixel x shows source column x + 10, so source column 63 lands at x = 53 and the
            // rest of the row stays clear.
            const bool inside = x <= 53 && y >= 5;
            const uint8_t* want = inside ? src.data + 4 * ((y - 5) * 64 + x + 10) : nullptr;
            const uint8_t* got = t->data + 4 * (y * 64 + x);
            for (int c = 0; c < 4; ++c) ASSERT_EQ(got[c], want ? want[c] : 0) << x << "," << y;
        }
    EXPECT_NE(grid.tile(0, 1)->data, nullptr);  // rows 59-63 of the source
    EXPECT_EQ(grid.tile(1, 0)->data, nullptr);
}

// Pastes at many offsets, crossing tile borders and the grid's edges, checked pixel by pixel
// against the block's placement, with the tiles created and the revisions raised.
TEST(TileGrid, PasteAtAnyOffsetMatchesPlacement) {
    std::mt19937 rng(11);
    const Pixels block = tile_samples::noise(5);
    for (int trial = 0; trial < 300; ++trial) {
        // Offsets run from -150 to 209 on a grid 192 pixels wide, so blocks lie inside, across an
        // edge and wholly outside.
        const int x = static_cast<int>(rng() % 360) - 150;
        const int y = static_cast<int>(rng() % 360) - 150;
        TileMgr mgr;
        Tiles grid(&mgr, 3, 3);
        Tile src;
        tile_samples::make_raw(src, block);
        // Noise does not compress, so this turns the source into a TILE_INCOMPRESSIBLE one; both
        // states must paste alike.
        if (trial % 3 == 1) src.compress();
        grid.paste_tile(&src, x, y);

        // The division rounds towards zero. x = 70 gives cx = 1 and ex = 133 / 64 = 2. x = -100
        // gives cx = -1 and ex = -37 / 64 = 0, so column 0 can get a tile although the block ends
        // left of the grid.
        const int cx = x / 64, cy = y / 64, ex = (x + 63) / 64, ey = (y + 63) / 64;
        // The cells of the block's four corners. The set merges corners that share a cell, and
        // cells outside the grid are never looked up by the loops below.
        const std::set<std::pair<int, int>> created = {{cx, cy}, {ex, cy}, {ex, ey}, {cx, ey}};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const Tile* t = grid.tile(col, row);
                const bool made = created.count({col, row}) > 0;
                // Revisions go up for the two by two cells starting at (cx, cy), even where ex
                // equals cx. A created tile is among them and has also counted its clearing, so it
                // ends at 2.
                const bool raised = (col == cx || col == cx + 1) && (row == cy || row == cy + 1);
                ASSERT_EQ(t->data != nullptr, made) << trial << " " << col << "," << row;
                ASSERT_EQ(t->revision, made + raised) << trial << " " << col << "," << row;
            }
        for (int py = 0; py < 192; ++py)
            for (int px = 0; px < 192; ++px) {
                const int sx = px - x, sy = py - y;
                uint32_t want = 0;
                // Outside the block 0 is wanted, which fits a cleared tile and a cell without a
                // buffer alike.
                if (sx >= 0 && sx < 64 && sy >= 0 && sy < 64) std::memcpy(&want, &block[4 * (sy * 64 + sx)], 4);
                ASSERT_EQ(grid_pixel(grid, px, py), want) << trial << " at " << px << "," << py;
            }
    }
}

// A null source, or one without a buffer, ends the paste before a tile is created or a revision
// raised.
TEST(TileGrid, PasteFromNothingDoesNothing) {
    TileMgr mgr;
    Tiles grid(&mgr, 2, 2);
    Tile empty;
    grid.paste_tile(nullptr, 0, 0);
    grid.paste_tile(&empty, 10, 10);
    for (int64_t i = 0; i < grid.tile_count(); ++i) {
        EXPECT_EQ(grid.tile_at(i)->data, nullptr);
        EXPECT_EQ(grid.tile_at(i)->revision, 0);
    }
}

TEST(TileGrid, PasteATileIntoItsOwnNeighbourhood) {
    TileMgr mgr;
    Tiles grid(&mgr, 2, 1);
    const Pixels px = tile_samples::noise(8);
    grid.alloc_tile(0, 0);
    std::memcpy(grid.tile(0, 0)->data, px.data(), px.size());
    // Source and target share a buffer here, and the shift by 10 would overwrite pixels not yet
    // read if they were copied one by one from the left. The expected values therefore come from
    // px, not from the tile.
    grid.paste_tile(grid.tile(0, 0), 10, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 10; x < 74; ++x) {
            uint32_t want;
            std::memcpy(&want, &px[4 * (y * 64 + x - 10)], 4);
            ASSERT_EQ(grid_pixel(grid, x, y), want) << x << "," << y;
        }
}

TEST(TileGrid, PasteFailingAllocationThrowsAndKeepsTheGridValid) {
    TileMgr mgr;
    Tiles grid(&mgr, 3, 3);
    Tile src;
    tile_samples::make_raw(src, tile_samples::gradient(1));
    {
        // A block at (70, 70) reaches four cells. One allocation is let through, so tile (1, 1)
        // gets its buffer and the next one throws.
        FailingAllocator fail(1);
        EXPECT_THROW(grid.paste_tile(&src, 70, 70), kv_bad_alloc);
    }
    EXPECT_EQ(mgr.alloc_count(), 1);
    EXPECT_NE(grid.tile(1, 1)->data, nullptr);
    // Pasting again must complete the block with tile (1, 1) already there.
    grid.paste_tile(&src, 70, 70);
    uint32_t want;
    std::memcpy(&want, src.data, 4);
    EXPECT_EQ(grid_pixel(grid, 70, 70), want);
    {
        // This time it is the grid's own records that cannot be allocated.
        FailingAllocator fail(0);
        EXPECT_THROW(Tiles(&mgr, 2, 2), kv_bad_alloc);
    }
}

// Content bounds of sparse grids, against a scan of every pixel.
TEST(TileGrid, ContentBoundsMatchAFullScan) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 60; ++trial) {
        TileMgr mgr;
        Tiles grid(&mgr, 4, 3);
        const int tiles = static_cast<int>(rng() % 5);
        for (int k = 0; k < tiles; ++k) {
            // The same cell can come up twice. alloc_tile() then leaves it as it is, and the write
            // view expands it if it was compressed.
            const int col = static_cast<int>(rng() % 4), row = static_cast<int>(rng() % 3);
            grid.alloc_tile(col, row);
            Tile* t = grid.tile(col, row);
            // Some tiles keep only alpha 0; others get a few pixels, some get compressed.
            const int dots = static_cast<int>(rng() % 4);
            {
                c_tile_rgba_view view(t);
                for (int d = 0; d < dots; ++d) view.pixels()[4 * (rng() % 4096) + 3] = static_cast<uint8_t>(1 + rng() % 255);
            }
            if (rng() % 2) t->compress();
        }
        int left = -1, top = -1, right = -1, bottom = -1;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x) {
                // Alpha is the fourth byte in memory, so it ends up in the top byte of the
                // little-endian value. Pixels with alpha 0 are no content, even in a tile that has
                // a buffer.
                if (!(grid_pixel(grid, x, y) >> 24)) continue;
                if (left < 0 || x < left) left = x;
                // The scan goes down row by row, so the first hit gives top and the latest one
                // bottom, while left and right need a minimum and a maximum.
                if (top < 0) top = y;
                right = std::max(right, x);
                bottom = y;
            }
        EXPECT_EQ(grid.content_left(), left) << trial;
        EXPECT_EQ(grid.content_top(), top) << trial;
        EXPECT_EQ(grid.content_right(), right) << trial;
        EXPECT_EQ(grid.content_bottom(), bottom) << trial;
    }
}

TEST(TileGrid, ContentBoundsReadPackedKinds) {
    TileMgr mgr;
    Tiles grid(&mgr, 2, 2);
    Tile* t = grid.tile(1, 1);
    // The kind has to be set before the allocation, which sizes the buffer by it.
    t->kind = TILE_BITS;
    mgr.alloc_tile_buffer(t);
    std::memset(t->data, 0, t->size);
    // A row takes 64 / 8 = 8 bytes, so this is byte 1 of its row, with pixels 8 to 15, and 0x20 is
    // the third bit from the top.
    t->data[8 * 3 + 1] = 0x20;  // row 3, pixel 10
    EXPECT_EQ(grid.content_left(), 64 + 10);
    EXPECT_EQ(grid.content_top(), 64 + 3);
    EXPECT_EQ(grid.content_right(), 64 + 10);
    EXPECT_EQ(grid.content_bottom(), 64 + 3);
    std::memset(t->data, 0, t->size);
    EXPECT_EQ(grid.content_bottom(), -1);  // buffers with only alpha 0
}

TEST(ScTileGrid, AllocFillsAndPasteCreatesFilledTiles) {
    ScTileMgr mgr;
    ScTiles grid(&mgr, 3, 3);
    grid.alloc_tile(0, 0, 7);
    EXPECT_EQ(Pixels(grid.tile(0, 0)->data, grid.tile(0, 0)->data + 4096), Pixels(4096, 7));
    EXPECT_EQ(grid.tile(0, 0)->revision, 1);
    ScTile* bits = grid.tile(1, 0);
    bits->kind = TILE_BITS;
    // A one-bit tile cannot store the fill value itself: anything but 0 sets all its bits.
    grid.alloc_tile(1, 0, 1);
    EXPECT_EQ(bits->size, 512u);
    EXPECT_EQ(Pixels(bits->data, bits->data + 512), Pixels(512, 0xFF));
    // Every tile the grid creates is filled, whatever its kind: none keeps a recycled buffer's
    // old bytes.
    ScTile* alpha = grid.tile(0, 2);
    alpha->kind = TILE_ALPHA;
    grid.alloc_tile(0, 2, 5);
    EXPECT_EQ(Pixels(alpha->data, alpha->data + 4096), Pixels(4096, 5));

    ScTile src;
    src.data = static_cast<uint8_t*>(tile_malloc(4096));
    src.size = 4096;
    // i * 7 is 0 in its low byte at each multiple of 256, so the one-bit tile receives clear bits
    // as well as set ones.
    for (int i = 0; i < 4096; ++i) src.data[i] = static_cast<uint8_t>(i * 7);
    // The block covers x from 100 to 163 and y from 30 to 93, that is columns 1 and 2 in rows 0
    // and 1.
    grid.paste_tile(&src, 100, 30, 200);
    // The paste creates tiles (2, 0), (1, 1) and (2, 1), filled with 200 first; the one-bit
    // tile (1, 0) keeps one bit per pixel.
    for (int py = 0; py < 192; ++py)
        for (int px = 0; px < 192; ++px) {
            const int col = px / 64, row = py / 64;
            const c_tile8_read view(grid.tile(col, row));
            const int sx = px - 100, sy = py - 30;
            const bool in_block = sx >= 0 && sx < 64 && sy >= 0 && sy < 64;
            const bool created = (col == 2 && row < 2) || (col == 1 && row == 1);
            int want = -1;
            if (in_block) {
                const uint8_t v = src.data[sy * 64 + sx];
                want = col == 1 && row == 0 ? (v ? 255 : 0) : v;
            } else if (created) {
                want = 200;
            }
            // Pixels outside the block in tiles the paste did not create are not checked. The skip
            // must come before view.pixels() is read, since some of those cells have no buffer.
            if (want < 0) continue;
            ASSERT_EQ(view.pixels()[(py % 64) * 64 + px % 64], want) << px << "," << py;
        }
    EXPECT_EQ(grid.tile(0, 1)->data, nullptr);
}

// The default of 4 shows that items are properly constructed, as opposed to the 9 that MarkerInfo
// writes into the first one.
struct Marker {
    int value = 4;
};

class MarkerInfo : public t_tile_info<Marker> {
public:
    // The base constructor has already made the items when the body runs, so items() can be used
    // here.
    MarkerInfo(int cols, int rows) : t_tile_info(cols, rows) { items()[0].value = 9; }
};

TEST(TileInfo, OneItemPerTileRowMajor) {
    MarkerInfo info(3, 2);
    EXPECT_EQ(info.count(), 6);
    EXPECT_EQ(info.item(0, 0).value, 9);
    // Row 1 of 3 columns, column 2: 1 * 3 + 2 = 5.
    EXPECT_EQ(&info.item(2, 1), info.items() + 5);
    EXPECT_EQ(info.item(2, 1).value, 4);
    const t_tile_info<int> ints(2, 2);
    EXPECT_EQ(ints.item(1, 1), 0);
    EXPECT_THROW(t_tile_info<int>(-1, 2), const char*);
}

}  // namespace

namespace {

// A sparse grid reads and writes as a full one, holds only the records asked for, and gives
// their buffers back to the manager when it goes.
TEST(SparseTileGrid, HoldsOnlyTheRecordsAskedForAndActsAsAFullGrid) {
    TileMgr mgr;
    // Taken beforehand, so that the last check counts just the buffers this grid gives back.
    const int32_t spare_before = mgr.free_count(TILE_FULL);
    {
        Tiles grid(&mgr, 157, 157, Tiles::sparse);
        EXPECT_TRUE(grid.is_sparse());
        EXPECT_EQ(grid.tile_count(), 157 * 157);
        // held() looks without making a record, unlike tile(), so it has to be asked before tile()
        // is called for this cell.
        EXPECT_EQ(grid.held(3, 2), nullptr);
        EXPECT_EQ(grid.tile(157, 0), nullptr);
        EXPECT_EQ(grid.tile(0, -1), nullptr);

        grid.alloc_tile(3, 2);
        Tile* t = grid.tile(3, 2);
        ASSERT_TRUE(t && t->has_data());
        EXPECT_EQ(grid.held(3, 2), t);
        EXPECT_EQ(grid.tile_at(3 + 2 * 157), t);
        EXPECT_EQ(grid.tile(3, 2), t) << "the record's address stays";
        const Tile* empty = grid.tile(100, 1);   // reading makes an empty record
        EXPECT_FALSE(empty->has_data());
        grid.alloc_tile(0, 150);
        EXPECT_EQ(grid.tile(3, 2), t) << "other records do not move it";

        std::vector<int64_t> visited;
        // Records come in index order, not in the order they were made: 257, 317, 23550. The one
        // made by reading (100, 1) is visited although it has no buffer. Returning true carries
        // on.
        grid.for_each_held([&](int64_t index, const Tile&) {
            visited.push_back(index);
            return true;
        });
        EXPECT_EQ(visited, (std::vector<int64_t>{100 + 157, 3 + 2 * 157, 150 * 157}));
        EXPECT_EQ(grid.used_row_count(), 151);
        EXPECT_EQ(grid.content_left(), -1);   // fresh tiles hold no alpha
        {
            c_tile_rgba_view view(grid.tile(0, 150));
            // Pixel 64 + 5 is column 5 of row 1 in the tile, so the left bound becomes 5 and the
            // top 150 * 64 + 1 = 9601.
            view.pixels()[4 * (64 + 5) + 3] = 255;
            view.commit();
        }
        EXPECT_EQ(grid.content_left(), 5);
        EXPECT_EQ(grid.content_top(), 150 * 64 + 1);
    }
    // Tiles (3, 2) and (0, 150) had buffers; the empty record has none to give back.
    EXPECT_EQ(mgr.free_count(TILE_FULL), spare_before + 2);
}

// A full grid visits every record in index order and stops when asked.
TEST(SparseTileGrid, FullGridVisitsEveryRecordUntilStopped) {
    TileMgr mgr;
    Tiles grid(&mgr, 3, 2);
    EXPECT_FALSE(grid.is_sparse());
    // A full grid has its records from the start, so held() and tile() find the same one.
    EXPECT_EQ(grid.held(2, 1), grid.tile(2, 1));
    int64_t last = -1;
    grid.for_each_held([&](int64_t index, const Tile& t) {
        EXPECT_EQ(&t, grid.tile_at(index));
        last = index;
        // False ends the walk after the current record, so index 3 is still visited but 4 and 5
        // are not.
        return index < 3;
    });
    EXPECT_EQ(last, 3);
}

}  // namespace
