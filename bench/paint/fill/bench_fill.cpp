// The fills on 4096 x 4096: growing and shrinking a selection by a disc of radius 10 and 20 over
// 64-pixel blocks (beside the whole-area disc filter on the same selection), filling a lasso of
// 2000 points with anti-aliasing, a seed fill around many holes, and the bucket with gap closing
// on line art (boundary map, closing, three fills, anti-aliasing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "paint/bitmap/disc_filter.h"
#include "paint/fill/fill_regions.h"
#include "paint/fill/mask_ops.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/layer.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

#include "bench_smoke.h"

namespace {

using namespace paint;
using mask = c_bitmap<unsigned char>;

// 1024 x 1024 in the smoke run (the bucket still clicks inside a cell); the lasso is drawn to scale.
const int kSide = smoke_or(1024, 4096);
const double kScale = kSide / 4096.0;

// A selection of hard discs and rectangles, made once.
const mask& selection()
{
    static const std::unique_ptr<mask> m = [] {
        auto s = std::make_unique<mask>(kSide, kSide);
        s->fill_rect(0, 0, kSide, kSide, 0);
        for (int i = 0; i < 24; ++i) {
            const int cx = (i * 1553 + 300) % kSide, cy = (i * 2411 + 500) % kSide, r = 80 + (i * 97) % 320;
            for (int y = std::max(0, cy - r); y < std::min(kSide, cy + r); ++y) {
                const int half = static_cast<int>(std::sqrt(double(r) * r - double(y - cy) * (y - cy)));
                s->fill_rect(cx - half, y, 2 * half, 1, 255);
            }
        }
        for (int i = 0; i < 6; ++i)
            s->fill_rect(100 + i * 500, 200 + i * 600, 900, 300, 255);
        return s;
    }();
    return *m;
}

void BM_GrowShrink(benchmark::State& state)
{
    const int radius = static_cast<int>(state.range(0));
    const bool grow = state.range(1) != 0;
    mask bitmap(kSide, kSide), work(kSide, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(bitmap.data, selection().data, size_t(kSide) * kSide);
        state.ResumeTiming();
        if (grow)
            grow_mask(bitmap, radius, work, 0, 0, kSide, kSide);
        else
            shrink_mask(bitmap, radius, work, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(bitmap.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_GrowShrink)->ArgsProduct({{10, 20}, {1, 0}})->ArgNames({"radius", "grow"})->Unit(benchmark::kMillisecond);

void BM_DiscFilterSameSelection(benchmark::State& state)
{
    const int radius = static_cast<int>(state.range(0));
    mask out(kSide, kSide);
    for (auto _ : state) {
        disc_filter(selection().data, kSide, out.data, kSide, kSide, kSide, radius, DiscMorph::expand);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_DiscFilterSameSelection)->Arg(10)->Arg(20)->ArgName("radius")->Unit(benchmark::kMillisecond);

// A lasso of 2000 points: a wobbly closed outline over most of the picture.
std::unique_ptr<SubPath> lasso()
{
    auto s = std::make_unique<SubPath>();
    for (int i = 0; i < 2000; ++i) {
        const double t = 2 * M_PI * i / 2000;
        const double r = 1700 + 250 * std::sin(7 * t) + 90 * std::cos(31 * t);
        const pos2d p{kSide / 2 + kScale * r * std::cos(t), kSide / 2 + kScale * r * std::sin(t)};
        s->add_item(p, p, p, 1, 2);
    }
    return s;
}

void BM_LassoFill(benchmark::State& state)
{
    const auto path = lasso();
    fill_path_mask m(kSide, kSide);
    for (auto _ : state) {
        c_fill_path_data fill(kSide, kSide);
        fill.add_sub_path(*path);
        fill.rasterise(m.window(), true);
        benchmark::DoNotOptimize(m.window().data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_LassoFill)->Unit(benchmark::kMillisecond);

void BM_SeedFillManyHoles(benchmark::State& state)
{
    mask map(kSide, kSide), out(kSide, kSide);
    map.fill_rect(0, 0, kSide, kSide, 0);
    for (int y = 8; y < kSide; y += 24)
        for (int x = 8 + (y / 24 % 2) * 12; x < kSide; x += 24)
            map.fill_rect(x, y, 6, 6, 255);
    for (auto _ : state) {
        seed_fill_options options;
        run_bitmap_seed_fill(nullptr, map, out, 0, 0, options);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_SeedFillManyHoles)->Unit(benchmark::kMillisecond);

// Line art on the current layer: a grid of 3-pixel lines every 512 pixels, each side of each
// cell open by a 4-pixel gap; the bucket clicks inside a cell on the transparent layer.
void BM_BucketCloseGaps(benchmark::State& state)
{
    Pic pic(get_tile_mgr(), kSide, kSide);
    Layer* layer = pic.layers.insert_new_layer(0);
    pic.rebuild_tree();
    pic.set_current_layer(layer);
    auto put = [&](int x, int y) {
        Tile* tile = layer->base_tile(x / 64, y / 64);
        if (!tile->has_data()) {
            pic.tile_mgr->alloc_tile_buffer(tile);
            std::memset(tile->data, 0, Tile::kFullBytes);
        }
        const uint32_t black = 0xff000000;
        std::memcpy(tile->data + ((y % 64) * 64 + x % 64) * 4, &black, 4);
    };
    for (int line = 256; line < kSide; line += 512)
        for (int i = 0; i < kSide; ++i) {
            if (i % 512 >= 254 && i % 512 < 258)
                continue;
            for (int w = 0; w < 3; ++w) {
                put(i, line + w);
                put(line + w, i);
            }
        }
    mask m(kSide, kSide), k(kSide, kSide);
    for (auto _ : state) {
        seed_fill_options options;
        options.use_all_layers = false;
        options.close_gaps = true;
        benchmark::DoNotOptimize(seed_fill_mask(nullptr, &pic, 1000, 1000, m, k, options));
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_BucketCloseGaps)->Unit(benchmark::kMillisecond);

}  // namespace
