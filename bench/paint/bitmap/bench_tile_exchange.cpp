// Moving a 4096 x 4096 picture between a 24-bit bitmap and an RGBA tile grid, in bytes of the
// 24-bit bitmap per second, beside memcpy of the same number of bytes. The grid holds noise
// with every alpha value, so compositing on white cannot take a shortcut.
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

#include "paint/bitmap/dib.h"
#include "paint/bitmap/tile_exchange.h"
#include "paint/tiles/tiles.h"

#include "bench_smoke.h"

namespace {

// 512 x 512 in the smoke run.
const int kSide = smoke_or(512, 4096);

struct Fixture {
    paint::TileMgr mgr;
    paint::Tiles grid{&mgr, kSide / 64, kSide / 64};
    paint::c_dib24 bitmap;
    Fixture() {
        bitmap.create(kSide, kSide);
        std::mt19937 rng(1);
        for (int64_t i = 0; i < int64_t{bitmap.stride} * kSide; ++i) bitmap.bits[i] = static_cast<uint8_t>(rng());
        std::vector<uint8_t> noise(static_cast<size_t>(kSide) * kSide * 4);
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        BITMAPINFOHEADER h{40, kSide, kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        paint::c_dib32b_base with_alpha;
        with_alpha.attach(&h, noise.data());
        mgr.import_dib32(grid, 0, 0, kSide, kSide, with_alpha, 0, 0, true);
    }
    int64_t bytes() const { return int64_t{bitmap.stride} * kSide; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Memcpy24BitPicture(benchmark::State& state) {
    const size_t n = static_cast<size_t>(fixture().bytes());
    std::vector<uint8_t> a(n, 1), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_Memcpy24BitPicture)->Unit(benchmark::kMillisecond);

void BM_ImportDib24(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) f.mgr.import_dib24(f.grid, 0, 0, kSide, kSide, f.bitmap, 0, 0);
    state.SetBytesProcessed(state.iterations() * f.bytes());
}
BENCHMARK(BM_ImportDib24)->Unit(benchmark::kMillisecond);

void BM_PutTilesOnWhite(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) f.bitmap.put_tiles_on_white(0, 0, kSide, kSide, f.grid, 0, 0);
    state.SetBytesProcessed(state.iterations() * f.bytes());
}
BENCHMARK(BM_PutTilesOnWhite)->Unit(benchmark::kMillisecond);

// The kernels alone on one 4096-pixel row set, optimised beside the plain reference.
template <void (*Row)(uint8_t*, const uint8_t*, int)>
void BM_OnWhiteRows(benchmark::State& state) {
    std::vector<uint8_t> src(kSide * 4), dst(kSide * 3);
    std::mt19937 rng(2);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    for (auto _ : state) {
        Row(dst.data(), src.data(), kSide);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * 3);
}
BENCHMARK_TEMPLATE(BM_OnWhiteRows, paint::on_white_row);
BENCHMARK_TEMPLATE(BM_OnWhiteRows, paint::on_white_row_reference);

template <void (*Row)(uint8_t*, const uint8_t*, int)>
void BM_Import24Rows(benchmark::State& state) {
    std::vector<uint8_t> src(kSide * 3, 5), dst(kSide * 4);
    for (auto _ : state) {
        Row(dst.data(), src.data(), kSide);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * 3);
}
BENCHMARK_TEMPLATE(BM_Import24Rows, paint::import24_row);
BENCHMARK_TEMPLATE(BM_Import24Rows, paint::import24_row_reference);

}  // namespace
