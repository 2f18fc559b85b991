/*
 * Exercises whole-tile operations: copying, filling, clear and uniformity checks, and compositing
 * four source tiles into one. Sources may be raw, compressed, without a buffer or null. The copy,
 * RGBA fill and composite calls raise the destination's revision by one even when it has no
 * buffer, and several tests rely on that count. Compositing is compared with a slow per-pixel
 * version of the rule written out here.
 */
#include "paint/blend/tile_ops.h"

#include <gtest/gtest.h>

#include <random>

#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_samples.h"
#include "paint/tiles/tile_views.h"

using namespace paint;
using tile_samples::Pixels;

namespace {

Pixels read_pixels(const Tile* t) {
    const c_tile_rgba_read view(t);
    return view.empty() ? Pixels() : Pixels(view.pixels(), view.pixels() + view.length());
}

class TileOps : public testing::Test {
protected:
    // The buffer is cleared so that a test sees zero wherever it has not written. Teardown frees
    // the tile, so tests must not.
    Tile* pooled(uint8_t kind = TILE_FULL) {
        auto* t = new Tile;
        t->kind = kind;
        mgr.alloc_tile_buffer(t);
        std::memset(t->data, 0, t->size);
        tiles.push_back(t);
        return t;
    }
    // Buffers go back while the manager still exists, and this runs even when an ASSERT ends a
    // test early.
    void TearDown() override {
        for (Tile* t : tiles) {
            mgr.free_tile_buffer(t);
            delete t;
        }
    }
    TileMgr mgr;
    std::vector<Tile*> tiles;
};

TEST_F(TileOps, CopyReadsAnyKindOrState) {
    const Pixels px = tile_samples::stroke(9);
    Tile compressed;
    tile_samples::make_raw(compressed, px);
    compressed.compress();
    ASSERT_EQ(compressed.state, TILE_RLE);
    Tile* dst = pooled();
    copy_tile_rgba(dst, &compressed);
    EXPECT_EQ(read_pixels(dst), px);
    EXPECT_EQ(dst->revision, 1);
    EXPECT_EQ(compressed.state, TILE_RLE);

    Tile* alpha = pooled(TILE_ALPHA);
    // An alpha tile has one colour for the whole tile and one alpha byte per pixel; expanding it
    // puts r in byte 2 and the alpha in byte 3 of each pixel.
    alpha->r = 4;
    alpha->data[0] = 99;
    copy_tile_rgba(dst, alpha);
    EXPECT_EQ(read_pixels(dst), read_pixels(alpha));
    EXPECT_EQ(dst->data[2], 4);
    EXPECT_EQ(dst->data[3], 99);

    // Into a one-bit tile only the alpha survives, as set bits.
    Tile* bits = pooled(TILE_BITS);
    copy_tile_rgba(bits, alpha);
    // The first pixel is the highest bit of the first byte: alpha 99 sets it, and the next seven
    // pixels have alpha 0.
    EXPECT_EQ(bits->data[0], 0x80);
    EXPECT_EQ(bits->revision, 1);
}

TEST_F(TileOps, CopyWithoutPixels) {
    Tile no_buffer;
    Tile* src = pooled();
    src->data[7] = 1;
    copy_tile_rgba(&no_buffer, src);
    EXPECT_EQ(no_buffer.data, nullptr);
    EXPECT_EQ(no_buffer.revision, 1);

    Tile* dst = pooled();
    dst->data[5] = 3;
    copy_tile_rgba(dst, &no_buffer);
    EXPECT_EQ(dst->data[5], 3);  // nothing to copy
    EXPECT_EQ(dst->revision, 1);
    // Here a null source means transparent, so the 3 that the plain copy left alone is wiped.
    // 16384 bytes are 64 * 64 pixels of four bytes.
    copy_tile_rgba_or_clear(dst, nullptr);
    EXPECT_EQ(read_pixels(dst), Pixels(16384, 0));
    EXPECT_EQ(dst->revision, 2);
    copy_tile_rgba_or_clear(dst, src);
    EXPECT_EQ(dst->data[7], 1);
    copy_tile_rgba(dst, dst);
    EXPECT_EQ(dst->data[7], 1);
}

TEST_F(TileOps, FillKeepsOnlyAlphaInPackedKinds) {
    Tile* full = pooled();
    fill_tile_rgba(full, 1, 2, 3, 4);
    for (int i = 0; i < 4096; ++i) {
        // The arguments come as red, green, blue, alpha but are stored blue first.
        const uint8_t want[4] = {3, 2, 1, 4};
        ASSERT_EQ(std::memcmp(full->data + 4 * i, want, 4), 0);
    }
    Tile* alpha = pooled(TILE_ALPHA);
    alpha->r = 50;
    fill_tile_rgba(alpha, 1, 2, 3, 128);
    EXPECT_EQ(Pixels(alpha->data, alpha->data + 4096), Pixels(4096, 128));
    EXPECT_EQ(alpha->r, 50);
    Tile empty;
    fill_tile_rgba(&empty, 1, 2, 3, 4);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.revision, 1);
}

TEST(Tile8Ops, CopyFillAndUniform) {
    ScTileMgr mgr;
    ScTile a, b, bits, empty;
    bits.kind = TILE_BITS;
    for (ScTile* t : {&a, &b, &bits}) mgr.alloc_tile_data(t);
    fill_tile8(&a, 9);
    EXPECT_TRUE(tile8_is_uniform(&a, 9));
    EXPECT_FALSE(tile8_is_uniform(&a, 8));
    a.data[4095] = 8;
    EXPECT_FALSE(tile8_is_uniform(&a, 9));
    copy_tile8(&b, &a);
    EXPECT_EQ(Pixels(b.data, b.data + 4096), Pixels(a.data, a.data + 4096));
    EXPECT_EQ(b.revision, 1);
    fill_tile8(&bits, 3);
    // A one-bit tile keeps only set or unset, so the 3 reads back as 255.
    EXPECT_TRUE(tile8_is_uniform(&bits, 255));
    // A tile without data is not uniform even for 0, whereas the RGBA clear check counts such a
    // tile as clear.
    EXPECT_FALSE(tile8_is_uniform(&empty, 0));
    EXPECT_FALSE(tile8_is_uniform(nullptr, 0));
    for (ScTile* t : {&a, &b, &bits}) mgr.free_tile_data(t);
}

TEST_F(TileOps, ClearTest) {
    Tile empty;
    EXPECT_TRUE(tile_rgba_is_clear(nullptr));
    EXPECT_TRUE(tile_rgba_is_clear(&empty));
    Tile* t = pooled();
    // White with alpha 0 still counts as clear, since colour is not looked at.
    fill_tile_rgba(t, 255, 255, 255, 0);
    EXPECT_TRUE(tile_rgba_is_clear(t));
    t->data[4 * 4095 + 3] = 1;
    EXPECT_FALSE(tile_rgba_is_clear(t));
    t->compress();
    EXPECT_FALSE(tile_rgba_is_clear(t));
}

// The normal rule on one pixel, written out as the tile compositing defines it.
void normal_pixel(uint8_t* d, const uint8_t* s) {
    const int sa = s[3], da = d[3];
    if (sa == 0) return;
    // u is 255 times the resulting alpha, and the return above keeps it from being 0. With both
    // alphas 100, u is 41000 and f is 15500, so a source value of 200 over 0 gives 5100000 / 41000
    // = 124, and the alpha becomes 160.
    const int u = 255 * (sa + da) - sa * da, f = da * (255 - sa);
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((d[c] * f + sa * s[c] * 255) / u);
    d[3] = static_cast<uint8_t>((u * 257 + 255) >> 16);
}

TEST_F(TileOps, CompositeAtOffsetMatchesTheBlockWindow) {
    std::mt19937 rng(21);
    for (int trial = 0; trial < 120; ++trial) {
        // Both offsets range from -64 to 64 inclusive, and the fixed seed makes a failing trial
        // repeatable.
        const int ox = static_cast<int>(rng() % 129) - 64, oy = static_cast<int>(rng() % 129) - 64;
        const Pixels backdrop = tile_samples::sample(rng());
        Pixels quad[4];
        Tile src[4];
        const Tile* ptr[4];
        for (int q = 0; q < 4; ++q) {
            quad[q] = tile_samples::sample(rng());
            const unsigned mode = rng() % 4;  // raw, compressed, no buffer, none
            if (mode < 2) tile_samples::make_raw(src[q], quad[q]);
            if (mode == 1) src[q].compress();
            ptr[q] = mode == 3 ? nullptr : &src[q];
        }
        Tile* dst = pooled();
        std::memcpy(dst->data, backdrop.data(), backdrop.size());
        composite_tiles_at_offset(dst, ptr[0], ptr[1], ptr[2], ptr[3], ox, oy);
        EXPECT_EQ(dst->revision, 1);

        Pixels want = backdrop;
        // The four tiles form a 128 by 128 block, and the destination is a 64 by 64 window into
        // it. A negative offset is shifted by 64 first: ox = -10 gives c = 54, so columns 0 to 53
        // come from the left tiles and 54 to 63 from the right ones.
        const int c = ox < 0 ? ox + 64 : ox, r = oy < 0 ? oy + 64 : oy;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int bx = x + 64 - c, by = y + 64 - r;
                const int q = (bx >= 64) + 2 * (by >= 64);
                if (!tile_has_data(ptr[q])) continue;
                normal_pixel(&want[4 * (y * 64 + x)], &quad[q][4 * ((by % 64) * 64 + bx % 64)]);
            }
        ASSERT_EQ(read_pixels(dst), want) << "offset " << ox << "," << oy;
    }
}

// A destination that is also a source is composited from its pixels as they were.
TEST_F(TileOps, CompositeOfATileOverItself) {
    const Pixels px = tile_samples::stroke(12);
    Tile* dst = pooled();
    std::memcpy(dst->data, px.data(), px.size());
    // As the bottom-right source at offset 5,5 the tile lands on itself: pixel (10,10) needs the
    // old value of (5,5), which this same call also changes.
    composite_tiles_at_offset(dst, nullptr, nullptr, nullptr, dst, 5, 5);
    Pixels want = px;
    for (int y = 5; y < 64; ++y)
        for (int x = 5; x < 64; ++x) normal_pixel(&want[4 * (y * 64 + x)], &px[4 * ((y - 5) * 64 + x - 5)]);
    EXPECT_EQ(read_pixels(dst), want);
}

TEST_F(TileOps, CompositeRejectsOffsetsOutsideTheBlock) {
    Tile* dst = pooled();
    EXPECT_THROW(composite_tiles_at_offset(dst, nullptr, nullptr, nullptr, nullptr, 65, 0), const char*);
    EXPECT_THROW(composite_tiles_at_offset(dst, nullptr, nullptr, nullptr, nullptr, 0, -65), const char*);
    Tile empty;
    composite_tiles_at_offset(&empty, dst, dst, dst, dst, 3, 3);
    EXPECT_EQ(empty.revision, 1);
    EXPECT_EQ(empty.data, nullptr);
}

TEST(DeleteIfSet, DeletesThroughTheVirtualDestructor) {
    struct Base {
        virtual ~Base() = default;
    };
    struct Counted : Base {
        explicit Counted(int* n) : n_(n) {}
        ~Counted() override { ++*n_; }
        int* n_;
    };
    int destroyed = 0;
    // The template argument makes the pointer a Base*, so the counter is reached only through the
    // virtual destructor.
    delete_if_set<Base>(new Counted(&destroyed));
    delete_if_set<Base>(nullptr);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
