// Layer operations that rewrite every tile of a 4096 x 4096 picture (64 x 64 tiles): merging a
// full layer down onto another full layer, finding a full layer's most frequent colour, and
// clearing a full layer. Each operation is undone outside the timing, so every iteration starts
// from the same two full layers.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_convert.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

using namespace paint;

namespace {

constexpr int kSide = 4096;
constexpr int kTilesAcross = kSide / 64;

void fill_layer(Layer* layer, int seed)
{
    for (int row = 0; row < kTilesAcross; ++row)
        for (int col = 0; col < kTilesAcross; ++col) {
            layer->image->base->alloc_tile(col, row);
            c_tile_rgba_view view(layer->image->base->tile(col, row));
            for (uint32_t i = 0; i < view.length(); ++i)
                view.pixels()[i] = uint8_t(i * 31 + col + row * 7 + seed);
        }
}

// Two full layers, the upper one at opacity 200; made once for all the benchmarks.
struct TwoLayers {
    TwoLayers()
    {
        lower = pic.layers.insert_new_layer(0);
        upper = pic.layers.insert_new_layer(1);
        fill_layer(lower, 0);
        fill_layer(upper, 5);
        upper->opacity = 200;
        pic.rebuild_tree();
        pic.set_current_layer(upper);
        pic.clear_undo();
    }

    // Undoes the last operation and forgets it.
    void undo()
    {
        pic.undo();
        pic.clear_undo();
    }

    Pic pic{get_tile_mgr(), kSide, kSide};
    Layer* lower = nullptr;
    Layer* upper = nullptr;
};

TwoLayers& two_layers()
{
    static TwoLayers layers;
    return layers;
}

void BM_MergeDown(benchmark::State& state)
{
    TwoLayers& t = two_layers();
    for (auto _ : state) {
        t.pic.layer_ops->merge_down(t.upper);
        state.PauseTiming();
        t.undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MergeDown)->Unit(benchmark::kMillisecond);

void BM_MostFrequentColour(benchmark::State& state)
{
    TwoLayers& t = two_layers();
    for (auto _ : state)
        benchmark::DoNotOptimize(most_frequent_colour(*t.lower));
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MostFrequentColour)->Unit(benchmark::kMillisecond);

void BM_ClearLayer(benchmark::State& state)
{
    TwoLayers& t = two_layers();
    for (auto _ : state) {
        t.pic.clear_layer(t.lower);
        state.PauseTiming();
        t.undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_ClearLayer)->Unit(benchmark::kMillisecond);

}  // namespace
