// The 1/2, 1/4 and 1/8 reduced copies of a 4096 x 4096 picture recomputed over all tiles, as
// the picture drives them after a full recomposite, beside memcpy of the composite's bytes.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"

#include "bench_smoke.h"

namespace {

// 512 x 512 in the smoke run.
const int kSide = smoke_or(512, 4096);
// Tiles are 64 pixels square, so a side has 64 of them, or 8 in the smoke run.
const int kTiles = kSide / 64;

struct Picture : paint::c_dib_cache_source {
    paint::c_dib24 composite;
    std::vector<int32_t> versions = std::vector<int32_t>(kTiles * kTiles, 0);
    std::unique_ptr<paint::c_dib_cache> caches[3];
    Picture() {
        composite.create(kSide + 3, kSide + 3);
        std::mt19937 rng(3);
        for (int64_t i = 0; i < int64_t{composite.stride} * composite.height; ++i)
            composite.bits[i] = static_cast<uint8_t>(rng());
        // 2 << i gives the scales 2, 4 and 8 for slots 0, 1 and 2.
        for (int i = 0; i < 3; ++i) caches[i] = std::make_unique<paint::c_dib_cache>(this, kSide, kSide, 2 << i);
    }
    // Row by row: with 64 tiles a side, column 1 of row 1 is entry 65.
    int32_t tile_composite_version(int col, int row) const override { return versions[col + row * kTiles]; }
    const paint::c_dib24* composite_dib() const override { return &composite; }
    // Turns a scale back into its slot: 2 / 4 = 0, 4 / 4 = 1, 8 / 4 = 2. Other scales are not
    // catered for.
    const paint::c_dib_cache* reduced_cache(int scale) const override { return caches[scale / 4].get(); }
};

void BM_CacheChainAllTiles(benchmark::State& state) {
    Picture pic;
    int32_t version = 0;
    for (auto _ : state) {
        // A number not used before marks every tile as changed, so no iteration finds the versions
        // of the one before. The inner loop then goes from the 1/2 copy to the 1/8 one, so a finer
        // copy has been updated before a coarser one can ask for it through reduced_cache.
        std::fill(pic.versions.begin(), pic.versions.end(), ++version);
        for (int row = 0; row < kTiles; ++row)
            for (int col = 0; col < kTiles; ++col)
                for (auto& c : pic.caches) c->update_tile(col, row);
    }
    // The composite's bytes count once per iteration, not once per cache, which keeps the rate
    // comparable with the memcpy.
    state.SetBytesProcessed(state.iterations() * int64_t{pic.composite.stride} * pic.composite.height);
}
BENCHMARK(BM_CacheChainAllTiles)->Unit(benchmark::kMillisecond);

void BM_CacheChainUnchanged(benchmark::State& state) {
    Picture pic;
    // Brings each cache up to date before the timing; the versions stay at 0 from here on, so the
    // loop below times calls for unchanged tiles.
    for (auto& c : pic.caches)
        for (int i = 0; i < kTiles * kTiles; ++i) c->update_tile(i % kTiles, i / kTiles);
    for (auto _ : state)
        for (int row = 0; row < kTiles; ++row)
            for (int col = 0; col < kTiles; ++col)
                for (auto& c : pic.caches) c->update_tile(col, row);
    // One item is one update_tile call: 64 * 64 * 3 = 12288 per iteration at full size.
    state.SetItemsProcessed(state.iterations() * kTiles * kTiles * 3);
}
BENCHMARK(BM_CacheChainUnchanged)->Unit(benchmark::kMicrosecond);

void BM_MemcpyComposite(benchmark::State& state) {
    const size_t n = static_cast<size_t>(static_cast<int64_t>((kSide * 3 + 3 + 3) / 4 * 4) * (kSide + 3));
    // Both buffers are filled here, so their memory is already touched when the timing starts.
    std::vector<uint8_t> a(n, 1), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_MemcpyComposite)->Unit(benchmark::kMillisecond);

}  // namespace
