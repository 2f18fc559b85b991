// The tile codec on the kinds of tiles a painting holds: compress, decode and expand, with the
// plain decoder beside the fast one, memcpy of the same 16 KB as the yardstick, and opening a
// read view on raw and compressed tiles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "paint/tiles/rle_plane.h"
#include "paint/tiles/tile.h"
#include "paint/tiles/tile_memory.h"
#include "paint/tiles/tile_samples.h"
#include "paint/tiles/tile_views.h"
#include "bench_timing.h"

using namespace paint;
using tile_samples::Pixels;

namespace {

enum Content { kFlat, kGradient, kStroke, kNoise };
constexpr int kSet = 32;  // distinct tiles per content kind

Pixels content(int kind, unsigned seed) {
    switch (kind) {
    case kFlat: return tile_samples::flat(static_cast<uint8_t>(seed), 40, 90, 255);
    case kGradient: return tile_samples::gradient(seed);
    case kStroke: return tile_samples::stroke(seed);
    default: return tile_samples::noise(seed);
    }
}

const char* content_name(int kind) {
    static const char* const names[] = {"flat", "gradient", "stroke", "noise"};
    return names[kind];
}

struct TileSet {
    explicit TileSet(int kind) {
        for (unsigned i = 0; i < kSet; ++i) pixels.push_back(content(kind, i * 7 + 1));
        for (unsigned i = 0; i < kSet; ++i) {
            encoded.emplace_back();
            Tile t;
            tile_samples::make_raw(t, pixels[i]);
            t.compress();
            states.push_back(t.state);
            encoded.back().assign(t.data, t.data + t.size);
        }
    }
    // A stand-alone tile holding the i-th tile as the compressor left it.
    void load_encoded(Tile& t, int i) const {
        const std::vector<uint8_t>& e = encoded[static_cast<size_t>(i)];
        t.data = static_cast<uint8_t*>(tile_malloc_or_throw(e.size() + Tile::kAllocPad));
        std::memcpy(t.data, e.data(), e.size());
        t.size = static_cast<uint32_t>(e.size());
        t.state = states[static_cast<size_t>(i)];
    }
    double ratio() const {
        double bytes = 0;
        for (const auto& e : encoded) bytes += static_cast<double>(e.size());
        return kSet * 16384.0 / bytes;
    }
    std::vector<Pixels> pixels;
    std::vector<std::vector<uint8_t>> encoded;
    std::vector<uint8_t> states;
};

const TileSet& tile_set(int kind) {
    static const TileSet sets[] = {TileSet(kFlat), TileSet(kGradient), TileSet(kStroke), TileSet(kNoise)};
    return sets[kind];
}

void BM_Compress(benchmark::State& state) {
    const TileSet& set = tile_set(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        Tile t;  // a raw tile as the pools hand it out, then compressed
        tile_samples::make_raw(t, set.pixels[static_cast<size_t>(i)]);
        t.compress();
        benchmark::DoNotOptimize(t.data);
        i = (i + 1) % kSet;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ratio"] = set.ratio();
    state.SetLabel(content_name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Compress)->DenseRange(kFlat, kNoise);

// The size pass that decides whether a tile is compressed: the compressor's capped count
// against the plain full count.
void BM_SizePass(benchmark::State& state) {
    const TileSet& set = tile_set(static_cast<int>(state.range(0)));
    const bool plain = state.range(1) != 0;
    int i = 0;
    for (auto _ : state) {
        const uint8_t* px = set.pixels[static_cast<size_t>(i)].data();
        int total = 0;
        for (int k = 0; k < 4; ++k)
            total += plain ? tile_reference::rle_plane_size(px + k, 4096, 4)
                           : rle_plane_size_capped(px + k, 4096, 4, Tile::kRleLimit - total);
        benchmark::DoNotOptimize(total);
        i = (i + 1) % kSet;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(content_name(static_cast<int>(state.range(0)))) + (plain ? " plain" : " capped"));
}
BENCHMARK(BM_SizePass)->ArgsProduct({{kFlat, kGradient, kStroke, kNoise}, {0, 1}});

// Decoding a compressed tile into 16 KB of BGRA; "x_memcpy" is the time of one decode over the
// time of one memcpy of 16 KB, both measured in this run.
void BM_Decode(benchmark::State& state) {
    const TileSet& set = tile_set(static_cast<int>(state.range(0)));
    const bool plain = state.range(1) != 0;
    std::vector<Tile> tiles(kSet);
    for (int i = 0; i < kSet; ++i) set.load_encoded(tiles[static_cast<size_t>(i)], i);
    alignas(64) static uint8_t out[16384];
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Tile& t = tiles[static_cast<size_t>(i)];
        if (plain) tile_reference::decode_rgba(&t, out);
        else t.decode_rgba(out);
        benchmark::ClobberMemory();
        i = (i + 1) % kSet;
    }
    const double decode = seconds_since(start);
    const auto copy_start = std::chrono::steady_clock::now();
    for (int64_t n = 0; n < state.iterations(); ++n) {
        benchmark::DoNotOptimize(out);
        std::memcpy(out, set.pixels[static_cast<size_t>(n % kSet)].data(), sizeof out);
        benchmark::ClobberMemory();
    }
    state.counters["x_memcpy"] = decode / seconds_since(copy_start);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(content_name(static_cast<int>(state.range(0)))) + (plain ? " plain" : " fast"));
}
BENCHMARK(BM_Decode)->ArgsProduct({{kFlat, kGradient, kStroke}, {0, 1}});

void BM_Memcpy16K(benchmark::State& state) {
    const TileSet& set = tile_set(kNoise);
    alignas(64) static uint8_t out[16384];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(out);
        std::memcpy(out, set.pixels[static_cast<size_t>(i)].data(), sizeof out);
        benchmark::ClobberMemory();
        i = (i + 1) % kSet;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Memcpy16K);

// Expanding a compressed tile back to raw pixels (what a write view does), including giving
// the encoded buffer a copy to start from.
void BM_Expand(benchmark::State& state) {
    const TileSet& set = tile_set(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        Tile t;
        set.load_encoded(t, i);
        expand_tile_rgba(&t);
        benchmark::DoNotOptimize(t.data);
        i = (i + 1) % kSet;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(content_name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Expand)->DenseRange(kFlat, kStroke);

void BM_ReadView(benchmark::State& state) {
    const bool compressed = state.range(0) != 0;
    const TileSet& set = tile_set(kStroke);
    Tile t;
    if (compressed) set.load_encoded(t, 0);
    else tile_samples::make_raw(t, set.pixels[0]);
    for (auto _ : state) {
        const c_tile_rgba_read view(&t);
        benchmark::DoNotOptimize(view.pixels()[4 * 2048 + 3]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(compressed ? "stroke, compressed" : "stroke, raw");
}
BENCHMARK(BM_ReadView)->Arg(0)->Arg(1);

}  // namespace
