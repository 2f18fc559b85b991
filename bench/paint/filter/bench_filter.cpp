// The tone-curve filters on a 4096 x 4096 layer: one idle step of 40 ms (it stops once 30 ms are
// used) of the RGB and the HSV filter after the curves changed, with the tiles it filtered as a
// counter; and the per-pixel rows of both filters beside a plain lookup of four tables over the
// same bytes, the limit the RGB filter is held to (the goal: at least 0.7 of its rate, HSV 0.2).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "paint/filter/filter.h"
#include "paint/filter/filter_rows.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

const int kSide = smoke_or(512, 4096);

struct filter_picture {
    filter_picture() : pic(get_tile_mgr(), kSide, kSide)
    {
        layer = pic.new_layer(0);
        pic.set_current_layer(layer);
        std::mt19937 rng(1);
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                layer->image->base->alloc_tile(col, row);
                uint8_t* p = layer->base_tile(col, row)->data;
                for (int i = 0; i < Tile::kFullBytes; i += 4) {
                    const uint32_t v = rng() | 0xff000000u;
                    std::memcpy(p + i, &v, 4);
                }
            }
        pic.update_all_tiles(~0u);
    }
    Pic pic;
    Layer* layer = nullptr;
};

filter_picture& picture()
{
    static filter_picture* p = new filter_picture;
    return *p;
}

template <class F>
void BM_IdleStep(benchmark::State& state)
{
    F filter(picture().layer);
    for (int i = 0; i < 256; ++i)
        filter.master[i] = filter.value[i] = uint8_t(255 - i);
    int64_t tiles = 0, steps = 0;
    for (auto _ : state) {
        filter.invalidate();
        int budget = 40;
        bool more = true;
        filter.idle_step(budget, more);
        for (int64_t i = 0; i < filter.tiles_info->count(); ++i)
            tiles += filter.tiles_info->items()[i].filtered;
        ++steps;
    }
    state.counters["tiles"] = benchmark::Counter(double(tiles) / double(steps));
    filter.restore();
}
BENCHMARK_TEMPLATE(BM_IdleStep, Filter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_IdleStep, c_filter_hsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tile row's worth of pixels in cache, as the filter sees them.
constexpr int kPixels = 64 * 64;

struct row_input {
    row_input() : src(kPixels * 4), dst(kPixels * 4)
    {
        std::mt19937 rng(2);
        for (uint8_t& b : src)
            b = uint8_t(rng());
        for (int i = 0; i < 256; ++i) {
            curve[i] = uint8_t(255 - i);
            saturation[i] = value[i] = uint8_t(i);
        }
        for (int j = 0; j < 360; ++j)
            hue[j] = (j + 30) % 360;
    }
    std::vector<uint8_t> src, dst;
    uint8_t curve[256];
    uint8_t saturation[256], value[256];
    int32_t hue[360];
};

void BM_PlainLookup(benchmark::State& state)
{
    row_input in;
    const uint8_t *b = in.curve, *g = in.curve, *r = in.curve, *a = in.curve;
    for (auto _ : state) {
        const uint8_t* s = in.src.data();
        uint8_t* d = in.dst.data();
        for (int i = 0; i < kPixels; ++i, s += 4, d += 4) {
            d[0] = b[s[0]];
            d[1] = g[s[1]];
            d[2] = r[s[2]];
            d[3] = a[s[3]];
        }
        benchmark::DoNotOptimize(in.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_PlainLookup);

void BM_RgbRows(benchmark::State& state)
{
    row_input in;
    for (auto _ : state) {
        const filter_rgb_tables t = compose_rgb_tables(in.curve, in.curve, in.curve, in.curve, in.curve);
        for (int y = 0; y < 64; ++y)
            filter_rgb_row(in.dst.data() + y * 256, in.src.data() + y * 256, 64, t);
        benchmark::DoNotOptimize(in.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_RgbRows);

void BM_HsvRows(benchmark::State& state)
{
    row_input in;
    const filter_hsv_tables t = prepare_hsv_tables(in.hue, in.saturation, in.value);
    for (auto _ : state) {
        for (int y = 0; y < 64; ++y)
            filter_hsv_row(in.dst.data() + y * 256, in.src.data() + y * 256, 64, t);
        benchmark::DoNotOptimize(in.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_HsvRows);

}  // namespace
