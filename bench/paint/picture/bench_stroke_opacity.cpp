// Laying a stroke tile over the tile's content with the stroke opacity, per 64 x 64 tile and
// mix, beside a plain copy of a tile (the write-back's own cost) as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "paint/picture/stroke_opacity.h"

using namespace paint;

namespace {

constexpr int kPixels = 64 * 64;

std::vector<uint8_t> sample(int seed)
{
    std::vector<uint8_t> px(kPixels * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>(i * seed + (i >> 8));
    return px;
}

void BM_StrokeOpacity(benchmark::State& state)
{
    const auto mix = static_cast<StrokeMix>(state.range(0));
    const std::vector<uint8_t> stroke = sample(7), before = sample(13);
    std::vector<uint8_t> work(stroke.size());
    for (auto _ : state) {
        std::memcpy(work.data(), stroke.data(), work.size());
        apply_stroke_opacity(work.data(), before.data(), kPixels, 128, mix, false);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrokeOpacity)->ArgName("mix")->Arg(0)->Arg(1)->Arg(2);

void BM_TileCopyFloor(benchmark::State& state)
{
    const std::vector<uint8_t> stroke = sample(7);
    std::vector<uint8_t> work(stroke.size());
    for (auto _ : state) {
        std::memcpy(work.data(), stroke.data(), work.size());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TileCopyFloor);

}  // namespace
