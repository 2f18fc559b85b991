/*
 * Checks the traffic between bitmaps and the tile grid in both directions. Imports write 8, 24 and
 * 32-bit bitmaps into tiles, creating those they touch; the put functions copy tiles out, either
 * blended onto white or byte for byte. The fixture reads and writes single picture pixels to set
 * up and verify this, and the last test holds the fast row kernels against their plain references.
 * Positions are clipped to the bitmap and to the grid, and a tile without pixels counts as
 * transparent.
 */
#include "paint/bitmap/tile_exchange.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "paint/bitmap/dib.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

using namespace paint;

namespace {

struct TileExchangeTest : testing::Test {
    TileMgr mgr;
    Tiles grid{&mgr, 3, 3};

    // Picture pixel (x, y) of the grid as BGRA; 0 0 0 0 for a tile without pixels.
    std::vector<uint8_t> pixel(int x, int y) {
        const c_tile_rgba_read view(grid.tile(x / 64, y / 64));
        if (view.empty()) return {0, 0, 0, 0};
        const uint8_t* p = view.pixels() + ((y % 64) * 64 + x % 64) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Several calls may hit the same tile, as in the compositing test, which relies on alloc_tile
    // keeping the pixels set before.
    void set_pixel(int x, int y, std::vector<uint8_t> bgra) {
        grid.alloc_tile(x / 64, y / 64);
        c_tile_rgba_view view(grid.tile(x / 64, y / 64));
        std::memcpy(view.pixels() + ((y % 64) * 64 + x % 64) * 4, bgra.data(), 4);
    }
};

// Pixel (x, y) of a 24-bit bitmap holds blue x, green y, red 7.
void pattern24(c_dib24& d, int w, int h) {
    ASSERT_TRUE(d.create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.pixel_ptr(x, y);
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7;
        }
}

// A view of memory owned by the test, bottom-up.
template <class View>
struct Owned {
    // The view is given the addresses of the other two members, so an Owned object should stay
    // where it was built and outlive any use of its view.
    std::vector<uint8_t> memory;
    BITMAPINFOHEADER header{};
    View view;
    Owned(int w, int h) {
        header = BITMAPINFOHEADER{40, w, h, 1, static_cast<WORD>(View().bytes_per_pixel * 8), BI_RGB, 0, 0, 0, 0, 0};
        memory.assign(static_cast<size_t>(dib_stride(w, View().bytes_per_pixel) * h), 0);
        view.attach(&header, memory.data());
    }
};

}  // namespace

TEST_F(TileExchangeTest, ImportAcrossFourTilesCreatesOnlyThose) {
    c_dib24 bmp;
    pattern24(bmp, 10, 10);
    // Pixels 60 to 69 cross the tile border at 64 in both directions, so tiles 0 and 1 are touched
    // each way. The loop further down also checks a frame of 4 pixels around the target.
    mgr.import_dib24(grid, 60, 60, 10, 10, bmp, 0, 0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const bool made = col < 2 && row < 2;
            EXPECT_EQ(grid.tile(col, row)->has_data(), made) << col << "," << row;
            if (made) {
                EXPECT_EQ(grid.tile(col, row)->revision, 2) << "cleared, then written";
            }
        }
    for (int y = 56; y < 74; ++y)
        for (int x = 56; x < 74; ++x) {
            const bool inside = x >= 60 && x < 70 && y >= 60 && y < 70;
            const std::vector<uint8_t> expect =
                inside ? std::vector<uint8_t>{uint8_t(x - 60), uint8_t(y - 60), 7, 255} : std::vector<uint8_t>{0, 0, 0, 0};
            EXPECT_EQ(pixel(x, y), expect) << x << "," << y;
        }
}

TEST_F(TileExchangeTest, ImportClipsNegativePositionsAndTheWholeTileExtent) {
    c_dib24 bmp;
    pattern24(bmp, 10, 4);
    // The five columns left of the picture are dropped, so picture column 0 gets source column 5
    // and column 4 gets the last one, 9.
    mgr.import_dib24(grid, -5, 0, 10, 4, bmp, 0, 0);
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{5, 0, 7, 255}));
    EXPECT_EQ(pixel(4, 3), (std::vector<uint8_t>{9, 3, 7, 255}));
    EXPECT_EQ(pixel(5, 0)[3], 0);
    // Past the picture but inside the last tiles: written; beyond the grid: nothing.
    mgr.import_dib24(grid, 188, 190, 10, 4, bmp, 0, 0);
    // The grid ends at 191, so the last pixel written comes from source column 191 - 188 = 3 and
    // row 191 - 190 = 1.
    EXPECT_EQ(pixel(191, 191), (std::vector<uint8_t>{3, 1, 7, 255}));
    // A source start outside the bitmap moves the target start too.
    mgr.import_dib24(grid, 100, 100, 4, 4, bmp, -2, 2);
    EXPECT_EQ(pixel(102, 100), (std::vector<uint8_t>{0, 2, 7, 255}));
    EXPECT_EQ(pixel(101, 100)[3], 0);
    EXPECT_EQ(pixel(102, 102)[3], 0);  // the bitmap has 4 rows: 2 and 3 only
}

TEST_F(TileExchangeTest, Import32And8) {
    Owned<c_dib32b_base> b32(2, 1);
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(b32.memory.data(), px, 8);
    // The flag decides whether the fourth byte is taken as alpha or replaced with 255, which the
    // two rows show side by side.
    mgr.import_dib32(grid, 0, 0, 2, 1, b32.view, 0, 0, true);
    mgr.import_dib32(grid, 0, 1, 2, 1, b32.view, 0, 0, false);
    EXPECT_EQ(pixel(1, 0), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(pixel(1, 1), (std::vector<uint8_t>{5, 6, 7, 255}));
    Owned<c_dib8b_base> b8(3, 1);
    b8.memory[2] = 99;
    mgr.import_dib8(grid, 0, 2, 3, 1, b8.view, 0, 0);
    EXPECT_EQ(pixel(2, 2), (std::vector<uint8_t>{99, 99, 99, 255}));
    // A grey value of 0 becomes opaque black, whose alpha of 255 sets it apart from a tile that
    // was never written.
    EXPECT_EQ(pixel(0, 2), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST_F(TileExchangeTest, PutOnWhiteCompositesAndMissingTilesAreWhite) {
    struct Case { std::vector<uint8_t> bgra; std::vector<uint8_t> expect; };
    // Results are cut off: black at alpha 128 gives 127, and 200 at alpha 1 gives 254 + 200 / 255
    // = 254.78, stored as 254.
    const Case cases[] = {
        {{0, 0, 0, 128}, {127, 127, 127}},
        {{10, 20, 30, 0}, {255, 255, 255}},
        {{10, 20, 30, 255}, {10, 20, 30}},
        {{200, 100, 0, 1}, {254, 254, 254}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) set_pixel(static_cast<int>(i), 0, cases[i].bgra);
    c_dib24 out;
    ASSERT_TRUE(out.create(70, 2));
    // 1 is neither white nor one of the expected results, so a pixel the put leaves out is
    // noticed.
    out.fill_rgb(1, 1, 1);
    out.put_tiles_on_white(0, 0, 70, 2, grid, 0, 63);  // row 63 of tile row 0, row 0 of row 1
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case is put alone into (0, 0), overwriting the one before; the pixels checked after
        // the loop still come from the large put.
        out.put_tiles_on_white(0, 0, 1, 1, grid, static_cast<int>(i), 0);
        const uint8_t* p = out.pixel_ptr(0, 0);
        EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2]}), cases[i].expect) << i;
    }
    // Output (65, 1) is grid pixel (65, 64), in tile (1, 1), which was never made. Output (5, 0)
    // is (5, 63), in the tile that holds the four cases.
    EXPECT_EQ(out.pixel_ptr(65, 1)[0], 255) << "missing tile";
    EXPECT_EQ(out.pixel_ptr(5, 0)[0], 255) << "transparent pixel of an existing tile";
}

TEST_F(TileExchangeTest, PutRawCopiesBytesAndMissingTilesAreZero) {
    set_pixel(64, 0, {1, 2, 3, 4});
    Owned<c_dib32b_base> out(3, 2);
    // The 9s prove that a missing tile is written as zeros and not skipped.
    std::fill(out.memory.begin(), out.memory.end(), 9);
    // Starting at column 63, output column 0 comes from the missing tile (0, 0) and columns 1 and
    // 2 from tile (1, 0).
    out.view.put_tiles_raw(0, 0, 3, 2, grid, 63, 0);
    const uint8_t* p = out.view.pixel_ptr(1, 0);
    EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(out.view.pixel_ptr(0, 0)[0], 0) << "missing tile";
    EXPECT_EQ(out.view.pixel_ptr(2, 1)[3], 0) << "new tile is transparent black";
}

TEST(TileExchangeKernels, OptimisedRowsMatchReferencesBitForBit) {
    // Every colour byte against every alpha.
    std::vector<uint8_t> bgra(256 * 256 * 4);
    for (int c = 0; c < 256; ++c)
        for (int a = 0; a < 256; ++a) {
            uint8_t* p = &bgra[(c * 256 + a) * 4];
            // The three channels get different values for the same c, so a kernel that swaps or
            // mixes channels can't match by chance.
            p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(255 - c), p[2] = static_cast<uint8_t>(c ^ 0x55);
            p[3] = static_cast<uint8_t>(a);
        }
    const int n = 256 * 256;
    std::vector<uint8_t> fast(n * 3), slow(n * 3);
    on_white_row(fast.data(), bgra.data(), n);
    on_white_row_reference(slow.data(), bgra.data(), n);
    EXPECT_EQ(fast, slow);

    std::mt19937 rng(5);
    // The short lengths exercise the leftover pixels of a kernel that works in groups; length 0
    // must write nothing.
    for (int len : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 63, 64}) {
        // Exactly sized buffers, so that a write past the row shows up under the sanitizer.
        std::vector<uint8_t> src(len * 4), x(len * 3), y(len * 3);
        for (auto& b : src) b = static_cast<uint8_t>(rng());
        on_white_row(x.data(), src.data(), len);
        on_white_row_reference(y.data(), src.data(), len);
        EXPECT_EQ(x, y) << len;
    }
    for (int len : {0, 1, 2, 3, 63, 64, 1001}) {
        std::vector<uint8_t> src(len * 3);
        for (auto& b : src) b = static_cast<uint8_t>(rng());
        // Four spare marker bytes follow each row, so the comparison also catches a write of one
        // pixel too many.
        std::vector<uint8_t> a(len * 4 + 4, 0xAB), b(len * 4 + 4, 0xAB);
        import24_row(a.data(), src.data(), len);
        import24_row_reference(b.data(), src.data(), len);
        EXPECT_EQ(a, b) << len;
    }
}
