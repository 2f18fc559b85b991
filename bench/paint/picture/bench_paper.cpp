// The working sheet's tile transfers in nanoseconds per 64 x 64 tile, beside a plain copy of
// the same bytes (16 KB of tile pixels and 48 KB of sheet cells) as the floor.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"

namespace {

using namespace paint;

// A painted-looking tile: a soft stroke of colour over transparency.
void paint_stroke(Tile* t)
{
    c_tile_rgba_view view(t);
    uint8_t* p = view.pixels();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, p += 4) {
            const int d = std::abs(x - y);
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = 128;
            p[3] = d < 20 ? uint8_t(255 - d * 12) : 0;
        }
}

struct Fixture {
    Fixture() : pic(get_tile_mgr(), 256, 256), tiles(get_tile_mgr(), 1, 1)
    {
        tiles.alloc_tile(0, 0);
        paint_stroke(tiles.tile(0, 0));
        pic.paper->load_tile(tiles.tile(0, 0), 64, 64);
    }
    Pic pic;
    Tiles tiles;
};

void BM_SheetLoadTile(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.pic.paper->load_tile(f.tiles.tile(0, 0), 64, 64);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SheetLoadTile);

void BM_SheetStoreTile(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.pic.paper->store_tile(f.tiles.tile(0, 0), 64, 64);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SheetStoreTile);

void BM_SheetStoreTileKeepAlpha(benchmark::State& state)
{
    Fixture f;
    Tiles before(get_tile_mgr(), 1, 1);
    before.alloc_tile(0, 0);
    paint_stroke(before.tile(0, 0));
    for (auto _ : state) {
        f.pic.paper->store_tile_keep_alpha(f.tiles.tile(0, 0), 64, 64, before.tile(0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SheetStoreTileKeepAlpha);

// Floors: a plain copy of one tile's 16 KB, and of one sheet block (64 rows of 64 cells, 48 KB)
// row by row at the sheet's stride.
void BM_MemcpyTile(benchmark::State& state)
{
    std::vector<uint8_t> from(16384, 1), to(16384);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyTile);

void BM_MemcpySheetBlock(benchmark::State& state)
{
    const size_t row = 64 * sizeof(be_cell), stride = 258 * sizeof(be_cell);
    std::vector<uint8_t> from(64 * row, 1), to(66 * stride);
    for (auto _ : state) {
        for (size_t y = 0; y < 64; ++y)
            std::memcpy(to.data() + (y + 1) * stride + 65 * sizeof(be_cell), from.data() + y * row, row);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpySheetBlock);

}  // namespace
