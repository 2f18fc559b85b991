// The plug-in's two busiest host operations. get_layer_tile on each tile kind beside the
// engine's own decode of the same tile called directly (goal: within 1.1 times), and
// get_color_hsv with its trace line, which the plug-in's HSV picker calls on every paint (goal:
// under 2 microseconds a call; each iteration is 10,000 calls).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "app/plugin_host/host_ops.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_registry.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"

namespace {

enum Kind { raw, compressed, one_bit, eight_bit };

// A picture of one layer whose tile (0, 0) is of the kind.
struct TileFixture {
    explicit TileFixture(Kind kind) : pic(get_tile_mgr(), 64, 64)
    {
        paint::fill_host_ops(ops);
        layer = pic.new_layer(0);
        tile = layer->image->base->tile(0, 0);
        if (kind == one_bit)
            tile->kind = paint::TILE_BITS;
        if (kind == eight_bit)
            tile->kind = paint::TILE_ALPHA;
        get_tile_mgr()->attach(tile);
        for (uint32_t i = 0; i < tile->size; ++i)
            tile->data[i] = static_cast<uint8_t>(kind == compressed ? (i / 1024) * 16 : i * 13);
        if (kind == compressed)
            tile->compress();
    }
    // The engine's decode of the tile, as the plug-in would need it without the host.
    const uint8_t* engine_decode(uint8_t* out) const
    {
        if (tile->kind == paint::TILE_BITS)
            tile->unpack_bits_to_rgba(out);
        else if (tile->kind == paint::TILE_ALPHA)
            tile->unpack_alpha_to_rgba(out);
        else if (tile->state == paint::TILE_RLE)
            tile->decode_rgba(out);
        else
            return tile->data;
        return out;
    }

    paint::HandleTables tables;
    paint::Pic pic;
    paint::Layer* layer = nullptr;
    paint::Tile* tile = nullptr;
    KvHostOps ops{};
};

void BM_GetLayerTile(benchmark::State& state)
{
    TileFixture f(static_cast<Kind>(state.range(0)));
    alignas(64) static uint8_t scratch[16384];
    const int id = f.layer->handle;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.ops.get_layer_tile(id, 0, 0, scratch));
}

void BM_EngineDecode(benchmark::State& state)
{
    TileFixture f(static_cast<Kind>(state.range(0)));
    alignas(64) static uint8_t scratch[16384];
    for (auto _ : state)
        benchmark::DoNotOptimize(f.engine_decode(scratch));
}

void BM_GetColorHsv10000(benchmark::State& state)
{
    paint::ColorMgr colours;
    KvHostOps ops{};
    paint::fill_host_ops(ops);
    KvHsvColor out{};
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(ops.get_color_hsv(&out, i & 1));
    state.counters["ns_per_call"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate |
                                                                              benchmark::Counter::kInvert);
}

}  // namespace

// Argument: 0 raw, 1 compressed, 2 one-bit, 3 eight-bit.
BENCHMARK(BM_GetLayerTile)->DenseRange(0, 3);
BENCHMARK(BM_EngineDecode)->DenseRange(0, 3);
BENCHMARK(BM_GetColorHsv10000)->Unit(benchmark::kMicrosecond);
