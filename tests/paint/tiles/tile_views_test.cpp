/*
 * Checks the views that give plain pixels whatever form a tile is stored in, and the watcher that
 * reports changes. A read view leaves the tile and its revision alone. A write view expands or
 * unpacks on opening; closing it puts the pixels back and raises the revision by one. The 8-bit
 * tiles follow the same rules with one byte per pixel. The watcher is one global callback, so the
 * test that sets it has to unset it at the end.
 */
#include "paint/tiles/tile_views.h"

#include <gtest/gtest.h>

#include <string>

#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_samples.h"

using namespace paint;
using tile_samples::Pixels;

namespace {

// Holds one compressed stroke tile and two spare tiles that have no buffer until packed() is
// called. mgr is declared first, so it is destroyed after the tiles.
class TileViews : public testing::Test {
protected:
    void SetUp() override {
        pixels = tile_samples::stroke(4);
        tile_samples::make_raw(compressed, pixels);
        compressed.compress();
        // The tests need an encoded tile to start from, so a sample that did not compress would
        // stop them here.
        ASSERT_EQ(compressed.state, TILE_RLE);
    }
    // The kind is set before the allocation because it decides the buffer size. The buffer is
    // zeroed because a new one may hold old bytes, and the three colour values differ so that
    // swapped channels show.
    Tile* packed(uint8_t kind) {
        Tile* t = kind == TILE_BITS ? &bits : &alpha;
        t->kind = kind;
        mgr.alloc_tile_buffer(t);
        t->r = 1;
        t->g = 2;
        t->b = 3;
        std::memset(t->data, 0, t->size);
        return t;
    }
    void TearDown() override {
        mgr.free_tile_buffer(&bits);
        mgr.free_tile_buffer(&alpha);
    }

    TileMgr mgr;
    Pixels pixels;
    Tile compressed, bits, alpha;
};

// Both states hold plain pixels, so the view hands out the tile's own buffer without a copy.
TEST_F(TileViews, ReadViewWorksInPlaceOnRawTiles) {
    Tile raw;
    tile_samples::make_raw(raw, pixels);
    for (uint8_t state : {TILE_RAW, TILE_INCOMPRESSIBLE}) {
        raw.state = state;
        const c_tile_rgba_read view(&raw);
        EXPECT_EQ(view.pixels(), raw.data);
        EXPECT_EQ(view.length(), 16384u);
    }
    EXPECT_EQ(raw.revision, 0);
}

TEST_F(TileViews, ReadViewLeavesACompressedTileCompressed) {
    uint8_t* const encoded = compressed.data;
    const c_tile_rgba_read view(&compressed);
    ASSERT_EQ(view.length(), 16384u);
    EXPECT_EQ(Pixels(view.pixels(), view.pixels() + 16384), pixels);
    EXPECT_EQ(compressed.state, TILE_RLE);
    EXPECT_EQ(compressed.data, encoded);
    EXPECT_EQ(compressed.revision, 0);
}

TEST_F(TileViews, EmptyViews) {
    Tile no_buffer;
    const c_tile_rgba_read none(nullptr), without(&no_buffer);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(without.empty());
    EXPECT_EQ(without.length(), 0u);
    {
        c_tile_rgba_view view(&no_buffer);
        EXPECT_TRUE(view.empty());
    }
    EXPECT_EQ(no_buffer.revision, 1);  // closing an empty view still counts
    c_tile_rgba_view nothing(nullptr);
    // commit() returns the tile it closed, or null when no tile was open.
    EXPECT_EQ(nothing.commit(), nullptr);
    bits.kind = TILE_BITS;
    {
        c_tile_rgba_view view(&bits);
        EXPECT_TRUE(view.empty());
    }
    EXPECT_EQ(bits.revision, 1);
}

// Opening replaces the encoded buffer with a raw one that the view points into, so a data pointer
// taken earlier must not be used afterwards.
TEST_F(TileViews, WriteViewExpandsACompressedTile) {
    {
        c_tile_rgba_view view(&compressed);
        EXPECT_EQ(compressed.state, TILE_RAW);
        EXPECT_EQ(compressed.size, 16384u);
        EXPECT_EQ(view.pixels(), compressed.data);
        EXPECT_EQ(compressed.revision, 0);  // raised on closing
    }
    EXPECT_EQ(compressed.revision, 1);
    EXPECT_EQ(Pixels(compressed.data, compressed.data + 16384), pixels);
}

// The first commit raises the revision to 1 and the second finds nothing open. Opening the view
// again and then moving it to another tile closes this one a second time, which makes 2.
TEST_F(TileViews, CommitClosesOnce) {
    c_tile_rgba_view view(&compressed);
    EXPECT_EQ(view.commit(), &compressed);
    EXPECT_EQ(view.commit(), nullptr);
    EXPECT_EQ(compressed.revision, 1);
    view.open(&compressed);
    view.open(&bits);  // closes the first view
    EXPECT_EQ(compressed.revision, 2);
}

TEST_F(TileViews, WriteViewPacksOneBitAndAlphaKinds) {
    Tile* b = packed(TILE_BITS);
    Tile* a = packed(TILE_ALPHA);
    {
        // These kinds have no BGRA buffer, so the views work on unpacked copies and the tiles'
        // data changes when the block ends. The checks on data therefore come after it.
        c_tile_rgba_view vb(b), va(a);
        ASSERT_EQ(vb.length(), 16384u);
        EXPECT_EQ(vb.pixels()[0], 3);  // the tile colour, blue first
        EXPECT_EQ(vb.pixels()[2], 1);
        // Pixel 9 is the second bit from the top of byte 1, so 0x40 is expected. Any alpha above 0
        // sets the bit, which reads back as 255.
        vb.pixels()[4 * 9 + 3] = 1;
        vb.pixels()[4 * 9 + 0] = 200;  // colour written by the user is dropped
        va.pixels()[4 * 5 + 3] = 77;
    }
    EXPECT_EQ(b->data[1], 0x40);
    EXPECT_EQ(b->revision, 1);
    EXPECT_EQ(b->b, 3);
    EXPECT_EQ(a->data[5], 77);
    EXPECT_EQ(a->revision, 1);
    const c_tile_rgba_read rb(b);
    EXPECT_EQ(rb.pixels()[4 * 9 + 3], 255);
    EXPECT_EQ(rb.pixels()[4 * 9 + 0], 3);
}

TEST(Tile8Views, OneBitAndFullTiles) {
    ScTileMgr mgr;
    ScTile bits, full;
    bits.kind = TILE_BITS;
    mgr.alloc_tile_data(&bits);
    mgr.alloc_tile_data(&full);
    std::memset(bits.data, 0, bits.size);
    bits.data[0] = 0x80;
    {
        const c_tile8_read read(&bits);
        ASSERT_EQ(read.length(), 4096u);
        EXPECT_EQ(read.pixels()[0], 255);
        EXPECT_EQ(read.pixels()[1], 0);
    }
    EXPECT_EQ(bits.revision, 0);
    {
        c_tile8_view view(&bits);
        // Pixel 0 already has bit 0x80; a pixel 1 that is not 0 adds 0x40, which makes 0xC0.
        view.pixels()[1] = 3;
    }
    EXPECT_EQ(bits.data[0], 0xC0);
    EXPECT_EQ(bits.revision, 1);
    {
        c_tile8_view view(&full);
        // A full tile has one byte per pixel already, so the view works in place.
        EXPECT_EQ(view.pixels(), full.data);
        EXPECT_EQ(view.length(), 4096u);
    }
    EXPECT_EQ(full.revision, 1);
    ScTile empty;
    { c_tile8_view view(&empty); }
    EXPECT_EQ(empty.revision, 1);
    c_tile8_view none(nullptr);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.commit(), nullptr);
    mgr.free_tile_data(&bits);
    mgr.free_tile_data(&full);
}

// The watcher of a watched tile hears of every way its pixels can change, before the change: the
// pixels it reads then are the old ones. Reading, compressing and unwatched tiles say nothing.
const Tile* g_heard = nullptr;
uint8_t g_first_byte = 0;
// Looks through a read view, which reports no change itself, so the watcher is not entered again.
// The byte kept shows whether the call came before or after the change; 0 also stands for a tile
// without pixels.
void note_change(const void* tile) {
    g_heard = static_cast<const Tile*>(tile);
    const c_tile_rgba_read view(g_heard);
    g_first_byte = view.empty() ? 0 : view.pixels()[0];
}

// Runs each operation on a new watched tile whose first byte is 7. If the watcher still reads 7,
// it was called before the change.
TEST(TileWatcher, HearsBeforeEveryChangeOfAWatchedTile) {
    TileMgr mgr;
    Tile other;
    const struct {
        const char* what;
        bool heard;
        void (*change)(TileMgr&, Tile&, Tile&);
    } cases[] = {
        {"read", false, [](TileMgr&, Tile& t, Tile&) { const c_tile_rgba_read view(&t); }},
        {"compress", false, [](TileMgr&, Tile& t, Tile&) { t.compress(); }},
        {"write view", true, [](TileMgr&, Tile& t, Tile&) { c_tile_rgba_view view(&t); view.pixels()[0] = 9; }},
        {"move out", true, [](TileMgr&, Tile& t, Tile& o) { move_tile_content(t, o); }},
        {"move in", true, [](TileMgr& m, Tile& t, Tile& o) {
             // The target is emptied with watching off, so that this preparation is not heard and
             // just the move can report.
             t.watched = 0;
             m.free_tile_buffer(&t);
             m.alloc_tile_buffer(&o);
             t.watched = 1;
             move_tile_content(o, t);
         }},
        {"swap", true, [](TileMgr&, Tile& t, Tile& o) { swap_tile_content(o, t); }},
        {"free", true, [](TileMgr& m, Tile& t, Tile&) { m.free_tile_buffer(&t); }},
    };
    set_tile_watcher(&note_change);
    for (const auto& c : cases) {
        Tile tile;
        mgr.alloc_tile_buffer(&tile);
        tile.data[0] = 7;
        tile.watched = 1;
        g_heard = nullptr;
        c.change(mgr, tile, other);
        EXPECT_EQ(g_heard != nullptr, c.heard) << c.what;
        // Here the tile has no buffer when the watcher is called, so there is no old byte to
        // compare.
        if (c.heard && std::string(c.what) != "move in") {
            EXPECT_EQ(g_first_byte, 7) << c.what;
        }
        tile.watched = 0;
        // Both tiles are emptied, since a move or swap leaves the buffer in the other one.
        mgr.free_tile_buffer(&tile);
        mgr.free_tile_buffer(&other);
    }
    {
        // Destroying a watched tile is reported even when it has no buffer.
        Tile dying;
        dying.watched = 1;
        g_heard = nullptr;
    }
    EXPECT_NE(g_heard, nullptr);
    g_heard = nullptr;
    {
        Tile quiet;
        mgr.alloc_tile_buffer(&quiet);
        c_tile_rgba_view view(&quiet);
        mgr.free_tile_buffer(&quiet);
    }
    EXPECT_EQ(g_heard, nullptr);
    set_tile_watcher(nullptr);
}

}  // namespace
