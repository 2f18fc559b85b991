// Idle compression of a layer of 4096 tiles (a 4096 x 4096 picture): the first pass, which
// encodes every tile, beside the same tiles compressed one by one without the layer; and the
// steady state, where every tile is already compressed and the pass only rescans.
#include <benchmark/benchmark.h>
#include <memory>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

// 512 x 512 in the smoke run.
const int kSide = smoke_or(512, 4096);
const int64_t kTileCount = int64_t{kSide / 64} * (kSide / 64);
constexpr uint32_t kFarDeadline = 0x7FFFFFFF;

// Flat tiles, gradients and soft strokes in turn: what a painted layer holds.
void fill_tile(Tile* t, int kind)
{
    c_tile_rgba_view view(t);
    uint8_t* p = view.pixels();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, p += 4) {
            const int d = std::abs(x - y);
            p[0] = kind == 0 ? 40 : uint8_t(x * 4);
            p[1] = kind == 0 ? 80 : uint8_t(y);
            p[2] = 200;
            p[3] = kind == 2 ? (d < 16 ? uint8_t(255 - d * 15) : 0) : 255;
        }
}

void fill_grid(Tiles* grid)
{
    for (int row = 0; row < grid->rows(); ++row)
        for (int col = 0; col < grid->cols(); ++col) {
            grid->alloc_tile(col, row);
            fill_tile(grid->tile(col, row), (col + row) % 3);
        }
}

struct LayerFixture {
    LayerFixture() : pic(get_tile_mgr(), kSide, kSide)
    {
        params::compress_layers = true;
        params::compress_active_layer = true;
        layer = pic.layers.insert_new_layer(0);
    }
    Pic pic;
    Layer* layer = nullptr;
};

void BM_LayerCompressFirstPass(benchmark::State& state)
{
    LayerFixture f;
    for (auto _ : state) {
        state.PauseTiming();
        delete f.layer->image->base;
        f.layer->image->base = new Tiles(get_tile_mgr(), f.pic.cols, f.pic.rows);
        fill_grid(f.layer->image->base);
        state.ResumeTiming();
        f.layer->compress_tiles(kFarDeadline);
    }
    state.SetItemsProcessed(state.iterations() * kTileCount);
}
BENCHMARK(BM_LayerCompressFirstPass)->Unit(benchmark::kMillisecond);

void BM_TileCompressLoop(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<Tiles>(get_tile_mgr(), kSide / 64, kSide / 64);
        fill_grid(grid.get());
        state.ResumeTiming();
        for (int64_t i = 0; i < grid->tile_count(); ++i)
            grid->tile_at(i)->compress();
    }
    state.SetItemsProcessed(state.iterations() * kTileCount);
}
BENCHMARK(BM_TileCompressLoop)->Unit(benchmark::kMillisecond);

void BM_LayerCompressSteadyState(benchmark::State& state)
{
    LayerFixture f;
    fill_grid(f.layer->image->base);
    f.layer->compress_tiles(kFarDeadline);
    for (auto _ : state)
        f.layer->compress_tiles(kFarDeadline);
    state.SetItemsProcessed(state.iterations() * kTileCount);
}
BENCHMARK(BM_LayerCompressSteadyState)->Unit(benchmark::kMicrosecond);

}  // namespace
