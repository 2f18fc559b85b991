// The hot tile-grid operations against plain pixel-at-a-time versions of the same work:
// content bounds of a sparse 4096 x 4096 grid, pasting a tile at an unaligned offset, copying,
// filling and compositing four tiles at an offset.
#include <benchmark/benchmark.h>

#include <cstring>

#include "paint/blend/blend_kernels.h"
#include "paint/blend/tile_ops.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_samples.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

using namespace paint;

namespace {

// Alpha at pixel (x, y) of a view's 64 x 64 BGRA pixels.
uint8_t alpha_at(const c_tile_rgba_read& view, int x, int y) { return view.pixels()[4 * (y * 64 + x) + 3]; }

// The content bound walk pixel by pixel: lines of tiles from one side, the first line with
// alpha decides. `vertical` walks tile rows (top and bottom), else columns.
int plain_content_edge(const Tiles& grid, bool vertical, bool from_start) {
    // With `vertical` set a line is one tile row and `across` counts the tiles in it; otherwise a
    // line is one tile column.
    const int lines = vertical ? grid.rows() : grid.cols(), across = vertical ? grid.cols() : grid.rows();
    for (int n = 0; n < lines; ++n) {
        // Counts inward from the chosen side: in a 64-column grid searched from the end, n = 0 is
        // column 63.
        const int line = from_start ? n : lines - 1 - n;
        int best = -1;
        for (int k = 0; k < across; ++k) {
            const c_tile_rgba_read view(vertical ? grid.tile(k, line) : grid.tile(line, k));
            // Must come before alpha_at, which reads the view's pixels without a check of its own.
            if (view.empty()) continue;
            // `a` counts pixel lines inward from the searched side, so the first line with a hit
            // is this tile's outermost one and the break below can end the search.
            for (int a = 0; a < 64; ++a) {
                const int pos = from_start ? a : 63 - a;
                bool hit = false;
                for (int b = 0; b < 64 && !hit; ++b) hit = (vertical ? alpha_at(view, b, pos) : alpha_at(view, pos, b)) != 0;
                if (!hit) continue;
                // Tiles of one line compete: the smallest position wins from the start, the
                // largest from the end.
                if (best < 0 || (from_start ? pos < best : pos > best)) best = pos;
                break;
            }
        }
        if (best >= 0) return 64 * line + best;
    }
    // No tile had a pixel with alpha.
    return -1;
}

// A 4096 x 4096 grid with a few painted tiles scattered over it.
struct SparseGrid {
    SparseGrid() : grid(&mgr, 64, 64) {
        // Tile columns and rows, turned into pixels by the factor 64 below, so each paste is
        // aligned to one tile. The outermost columns are 7 and 60 and the outermost rows 5 and 60,
        // so each walk crosses several unpainted lines first.
        const int spots[][2] = {{20, 11}, {21, 11}, {40, 30}, {7, 50}, {55, 52}, {33, 33}, {12, 60}, {60, 5}};
        unsigned seed = 1;
        for (const auto& s : spots) {
            Tile src;
            tile_samples::make_raw(src, tile_samples::stroke(seed++));
            grid.paste_tile(&src, 64 * s[0], 64 * s[1]);
        }
    }
    // Declared before the grid, which takes its address: members are built in this order and
    // destroyed in reverse, so the manager outlives the grid.
    TileMgr mgr;
    Tiles grid;
};

void BM_ContentBounds(benchmark::State& state) {
    // Built on the first call only, then shared by both variants and by the repeated calls the
    // library makes to settle its iteration count.
    static SparseGrid sparse;
    const Tiles& g = sparse.grid;
    const bool plain = state.range(0) != 0;
    for (auto _ : state) {
        if (plain) {
            // Summing the four edges makes each one count towards the result, so the compiler
            // can't drop a walk.
            benchmark::DoNotOptimize(plain_content_edge(g, false, true) + plain_content_edge(g, true, true) +
                                     plain_content_edge(g, false, false) + plain_content_edge(g, true, false));
        } else {
            benchmark::DoNotOptimize(g.content_left() + g.content_top() + g.content_right() + g.content_bottom());
        }
    }
    state.SetLabel(plain ? "all four, plain" : "all four");
}
BENCHMARK(BM_ContentBounds)->Arg(0)->Arg(1);

// Paste a block at (x, y) into a grid whose tiles exist, one pixel at a time.
void plain_paste(Tiles& grid, const Tile* src, int x, int y) {
    const c_tile_rgba_read in(src);
    for (int sy = 0; sy < 64; ++sy)
        for (int sx = 0; sx < 64; ++sx) {
            const int px = x + sx, py = y + sy;
            // The signs are tested before dividing, because -1 / 64 is 0 in C++ and would pick the
            // first tile instead of none.
            Tile* t = px >= 0 && py >= 0 ? grid.tile(px / 64, py / 64) : nullptr;
            if (!t) continue;
            // Writes straight into t->data, so the target tiles must hold raw pixels. At (70, 37)
            // source pixel (0, 0) lands in tile (1, 0) at (6, 37), byte 4 * (37 * 64 + 6) = 9496.
            std::memcpy(t->data + 4 * ((py % 64) * 64 + px % 64), in.pixels() + 4 * (sy * 64 + sx), 4);
        }
}

void BM_PasteUnaligned(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    TileMgr mgr;
    Tiles grid(&mgr, 4, 4);
    // plain_paste skips missing tiles, so they are made beforehand. The block covers x 70 to 133
    // and y 37 to 100, which touches columns 1 and 2 of rows 0 and 1.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) grid.alloc_tile(c, r);
    Tile src;
    tile_samples::make_raw(src, tile_samples::stroke(3));
    for (auto _ : state) {
        if (plain) plain_paste(grid, &src, 70, 37);
        else grid.paste_tile(&src, 70, 37);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(plain ? "at (70, 37), plain" : "at (70, 37)");
}
BENCHMARK(BM_PasteUnaligned)->Arg(0)->Arg(1);

struct TilePair {
    TilePair() {
        tile_samples::make_raw(src, tile_samples::stroke(5));
        tile_samples::make_raw(dst, tile_samples::gradient(5));
    }
    Tile src, dst;
};

void BM_CopyTile(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    TilePair p;
    for (auto _ : state) {
        if (plain) {
            // Both views are opened inside the loop, so their cost is part of the plain time.
            c_tile_rgba_view out(&p.dst);
            const c_tile_rgba_read in(&p.src);
            for (uint32_t i = 0; i < in.length(); ++i) out.pixels()[i] = in.pixels()[i];
        } else {
            copy_tile_rgba(&p.dst, &p.src);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(plain ? "plain" : "");
}
BENCHMARK(BM_CopyTile)->Arg(0)->Arg(1);

void BM_FillTile(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    TilePair p;
    for (auto _ : state) {
        if (plain) {
            c_tile_rgba_view out(&p.dst);
            for (int i = 0; i < 4096; ++i) {
                uint8_t* px = out.pixels() + 4 * i;
                // Pixels are stored as BGRA, so red 1, green 2, blue 3 is written in the order 3,
                // 2, 1.
                px[0] = 3;
                px[1] = 2;
                px[2] = 1;
                px[3] = 200;
            }
        } else {
            fill_tile_rgba(&p.dst, 1, 2, 3, 200);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(plain ? "plain" : "");
}
BENCHMARK(BM_FillTile)->Arg(0)->Arg(1);

// Four stroke tiles composited at (23, -41) over a gradient; the plain version blends each
// pixel with the reference normal rule.
void BM_CompositeAtOffset(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    Tile quad[4], dst;
    for (int q = 0; q < 4; ++q) tile_samples::make_raw(quad[q], tile_samples::stroke(20 + static_cast<unsigned>(q)));
    tile_samples::make_raw(dst, tile_samples::gradient(9));
    // The target column and row where the right and lower source tiles begin; -41 is the same
    // position within a tile as 64 - 41 = 23.
    const int c = 23, r = 64 - 41;
    for (auto _ : state) {
        if (plain) {
            c_tile_rgba_view out(&dst);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Position in the 128 x 128 block formed by the four tiles. Target (0, 0)
                    // reads (41, 41) of quad[0], and target (23, 0) gives bx = 64, which is column
                    // 0 of quad[1].
                    const int bx = x + 64 - c, by = y + 64 - r;
                    const Tile& s = quad[(bx >= 64) + 2 * (by >= 64)];
                    uint8_t* d = out.pixels() + 4 * (y * 64 + x);
                    // `d` is passed twice because the target pixel is both the backdrop and the
                    // result.
                    blend_reference::blend_normal_row(d, d, s.data + 4 * ((by % 64) * 64 + bx % 64), 1);
                }
        } else {
            composite_tiles_at_offset(&dst, &quad[0], &quad[1], &quad[2], &quad[3], 23, -41);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(plain ? "at (23, -41), plain" : "at (23, -41)");
}
BENCHMARK(BM_CompositeAtOffset)->Arg(0)->Arg(1);

}  // namespace
