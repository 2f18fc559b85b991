// Compositing a 4096 x 4096 picture: the full recomposite with 3, 10 and 50 raster layers on the
// calling thread alone and with every worker, one dirty tile under 20 layers, and memcpy over a
// buffer the size of the layer data as the peer. Each recomposite reports its effective memory
// bandwidth (bytes of layer tiles read plus composite written, per second) and its ratio to
// memcpy's bandwidth (bytes read plus written, per second) measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_node.h"
#include "paint/picture/compositor.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

constexpr int kSize = 4096;
constexpr int kTiles = (kSize / 64) * (kSize / 64);

// A picture of `layers` full raster layers at top level, each tile with a painting-like mix of
// transparent, opaque and edge pixels, blended normally; every fourth layer at opacity 200.
std::unique_ptr<Pic> make_picture(int layers)
{
    auto pic = std::make_unique<Pic>(get_tile_mgr(), kSize, kSize);
    pic->root = new LayerNode;
    std::mt19937 gen(7);
    std::vector<uint8_t> sample(Tile::kFullBytes);
    for (int i = 0; i < layers; ++i) {
        Layer* layer = pic->layers.insert_new_layer(i);
        layer->eff_opacity = i % 4 == 0 ? 200 : 255;
        layer->update_opacity_table();
        for (uint8_t& v : sample)
            v = static_cast<uint8_t>(gen());
        for (int p = 3; p < Tile::kFullBytes; p += 4)
            sample[p] = sample[p] % 3 == 0 ? 0 : sample[p] % 3 == 1 ? 255 : sample[p];
        Tiles* grid = layer->image->base;
        for (int64_t t = 0; t < grid->tile_count(); ++t) {
            grid->alloc_tile(static_cast<int>(t % grid->cols()), static_cast<int>(t / grid->cols()));
            std::memcpy(grid->tile_at(t)->data, sample.data(), sample.size());
        }
        auto* node = new LayerNode;
        node->layer = layer;
        node->parent = pic->root;
        layer->node = node;
        pic->root->owned.push_back(node);
        pic->root->children.push_back(node);
    }
    return pic;
}

void recomposite(Pic& pic)
{
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            pic.tile_info(col, row).dirty = TILE_DIRTY_VIEW;
    pic.update_all_tiles(TILE_DIRTY_VIEW);
}

// memcpy's bandwidth in bytes read plus written per second, over 256 MB, best of three.
double memcpy_bandwidth()
{
    static const double measured = [] {
        const size_t bytes = size_t{256} << 20;
        std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
        double best = 0;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(b.data(), a.data(), bytes);
            benchmark::DoNotOptimize(b.data());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = std::max(best, 2.0 * bytes / seconds);
        }
        return best;
    }();
    return measured;
}

void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t{256} << 20;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: layer count, 0 for the calling thread alone or 1 for every worker.
void BM_FullRecomposite(benchmark::State& state)
{
    const int layers = static_cast<int>(state.range(0));
    const std::unique_ptr<Pic> pic = make_picture(layers);
    if (state.range(1) == 0)
        set_blend_task_mgr(nullptr);
    else
        reset_blend_task_mgr();
    recomposite(*pic);   // warm the caches
    const double bandwidth_peer = memcpy_bandwidth();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        recomposite(*pic);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bytes = static_cast<double>(layers) * kTiles * Tile::kFullBytes + 3.0 * kSize * kSize;
    const double bandwidth = bytes * static_cast<double>(state.iterations()) / seconds;
    state.counters["GB/s"] = bandwidth / 1e9;
    state.counters["vs_memcpy"] = bandwidth / bandwidth_peer;
    reset_blend_task_mgr();
}
BENCHMARK(BM_FullRecomposite)
    ->ArgsProduct({{3, 10, 50}, {0, 1}})
    ->ArgNames({"layers", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OneDirtyTile(benchmark::State& state)
{
    const std::unique_ptr<Pic> pic = make_picture(20);
    if (state.range(0) == 0)
        set_blend_task_mgr(nullptr);
    recomposite(*pic);
    Layer* middle = pic->layer_at(10);
    for (auto _ : state) {
        pic->mark_tile_changed(middle, 30, 30);
        pic->update_tile(30, 30, TILE_DIRTY_VIEW);
    }
    reset_blend_task_mgr();
}
BENCHMARK(BM_OneDirtyTile)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMicrosecond);

}  // namespace
