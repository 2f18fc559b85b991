#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include <cstring>

#include "paint/base/kv_bad_alloc.h"
#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/tile_samples.h"

using namespace paint;

namespace {

// Buffer sizes by kind, and the bytes asked of the C allocator for them (a few spare bytes
// past every buffer).
TEST(TileMgr, BufferSizesByKind) {
    const struct {
        uint8_t kind;
        uint32_t rgba, rgba_request, eight, eight_request;
    } cases[] = {{TILE_FULL, 16384, 16388, 4096, 4097},
                 {TILE_BITS, 512, 516, 512, 513},
                 {TILE_ALPHA, 4096, 4100, 4096, 4097},
                 {7, 16384, 16388, 4096, 4097}};
    for (const auto& c : cases) {
        TileMgr rgba;
        ScTileMgr eight;
        Tile t;
        ScTile s;
        t.kind = c.kind;
        s.kind = c.kind;
        {
            FailingAllocator record(2);
            rgba.alloc_tile_buffer(&t);
            EXPECT_EQ(FailingAllocator::last_request(), c.rgba_request);
            eight.alloc_tile_data(&s);
            EXPECT_EQ(FailingAllocator::last_request(), c.eight_request);
        }
        EXPECT_EQ(t.size, c.rgba);
        EXPECT_EQ(s.size, c.eight);
        EXPECT_EQ(t.revision, 0);
        EXPECT_EQ(t.state, TILE_RAW);
        EXPECT_EQ(rgba.alloc_count(), 1);
        rgba.free_tile_buffer(&t);
        eight.free_tile_data(&s);
        EXPECT_EQ(rgba.free_count(c.kind), 1);
    }
}

TEST(TileMgr, ReusesBuffersLastInFirstOut) {
    TileMgr mgr;
    Tile a, b, c;
    mgr.alloc_tile_buffer(&a);
    mgr.alloc_tile_buffer(&b);
    EXPECT_EQ(mgr.alloc_count(), 2);
    uint8_t* const first = a.data;
    uint8_t* const second = b.data;
    mgr.free_tile_buffer(&a);
    mgr.free_tile_buffer(&b);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.size, 0u);
    EXPECT_EQ(mgr.free_count(TILE_FULL), 2);
    mgr.alloc_tile_buffer(&c);
    EXPECT_EQ(c.data, second);
    mgr.alloc_tile_buffer(&a);
    EXPECT_EQ(a.data, first);
    EXPECT_EQ(mgr.alloc_count(), 2);
    EXPECT_EQ(mgr.free_count(TILE_FULL), 0);
    // The pools are separate per kind.
    Tile bits;
    bits.kind = TILE_BITS;
    mgr.free_tile_buffer(&c);
    mgr.alloc_tile_buffer(&bits);
    EXPECT_NE(bits.data, second);
    EXPECT_EQ(mgr.alloc_count(), 3);
    mgr.free_tile_buffer(&a);
    mgr.free_tile_buffer(&bits);
}

TEST(TileMgr, AllocatingForATileWithABufferChangesNothing) {
    TileMgr mgr;
    Tile t;
    tile_samples::make_raw(t, tile_samples::flat(0, 0, 0, 0));
    t.compress();
    ASSERT_EQ(t.state, TILE_RLE);
    uint8_t* const encoded = t.data;
    const uint32_t size = t.size;
    mgr.alloc_tile_buffer(&t);
    EXPECT_EQ(t.data, encoded);
    EXPECT_EQ(t.size, size);
    EXPECT_EQ(mgr.alloc_count(), 0);
    // Releasing an encoded buffer hands it to the C allocator, not to a pool.
    t.revision = 5;
    t.r = 9;
    mgr.free_tile_buffer(&t);
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.size, 0u);
    EXPECT_EQ(t.state, TILE_RAW);
    EXPECT_EQ(t.revision, 5);
    EXPECT_EQ(t.r, 9);
    EXPECT_EQ(mgr.free_count(TILE_FULL), 0);
    mgr.free_tile_buffer(&t);
    mgr.free_tile_buffer(nullptr);
}

TEST(TileMgr, IncompressibleTileReturnsToTheFullPool) {
    TileMgr mgr;
    Tile t;
    mgr.alloc_tile_buffer(&t);
    t.state = TILE_INCOMPRESSIBLE;
    mgr.free_tile_buffer(&t);
    EXPECT_EQ(t.state, TILE_RAW);
    EXPECT_EQ(mgr.free_count(TILE_FULL), 1);
}

// A buffer is pooled only under the size it was made for: a one-bit buffer on a tile that now
// says it is an alpha tile must not come back out as a 4096-byte alpha buffer.
TEST(TileMgr, BufferOfAnotherSizeIsNotPooledUnderTheWrongKind) {
    TileMgr mgr;
    Tile t;
    t.kind = TILE_BITS;
    mgr.alloc_tile_buffer(&t);
    t.kind = TILE_ALPHA;
    mgr.free_tile_buffer(&t);
    EXPECT_EQ(mgr.free_count(TILE_ALPHA), 0);
    EXPECT_EQ(mgr.free_count(TILE_BITS), 0);
}

TEST(TileMgr, AllocationFailureThrowsAndChangesNothing) {
    TileMgr mgr;
    Tile t;
    t.kind = TILE_ALPHA;
    {
        FailingAllocator fail(0);
        EXPECT_THROW(mgr.alloc_tile_buffer(&t), kv_bad_alloc);
    }
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.size, 0u);
    EXPECT_EQ(mgr.alloc_count(), 0);
    // A pooled buffer is still handed out while the allocator fails.
    mgr.alloc_tile_buffer(&t);
    mgr.free_tile_buffer(&t);
    FailingAllocator fail(0);
    mgr.alloc_tile_buffer(&t);
    EXPECT_NE(t.data, nullptr);
    mgr.free_tile_buffer(&t);
}

// Reserving tops a kind's free list up to the count (never taking buffers back), counts every
// buffer it asks for, and keeps the ones it had when the allocator fails part way.
TEST(TileMgr, ReserveTopsUpAFreeList) {
    TileMgr mgr;
    mgr.reserve(TILE_FULL, 3);
    EXPECT_EQ(mgr.free_count(TILE_FULL), 3);
    EXPECT_EQ(mgr.alloc_count(), 3);
    mgr.reserve(TILE_FULL, 2);
    EXPECT_EQ(mgr.free_count(TILE_FULL), 3);
    EXPECT_EQ(mgr.free_count(TILE_ALPHA), 0);
    Tile t;
    mgr.alloc_tile_buffer(&t);
    std::memset(t.data, 7, Tile::kFullBytes);   // the buffer's pages are writable
    EXPECT_EQ(mgr.alloc_count(), 3);
    {
        FailingAllocator fail(1);
        EXPECT_THROW(mgr.reserve(TILE_BITS, 4), kv_bad_alloc);
    }
    EXPECT_EQ(mgr.free_count(TILE_BITS), 1);
    EXPECT_EQ(mgr.alloc_count(), 4);
    mgr.free_tile_buffer(&t);
}

}  // namespace
