// Expanding and contracting a 4096 x 4096 selection (soft-edged discs and rectangles) by a disc
// of radius 1, 10 and 50, against the plain per-pixel filter. The plain filter's time per pixel
// does not depend on the content, so it runs on a band of rows of the same selection (4096 wide,
// fewer rows the larger the radius); both report pixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paint/bitmap/disc_filter.h"

using paint::DiscMorph;

namespace {

constexpr int kSide = 4096;

void soft_disc(std::vector<uint8_t>& mask, int cx, int cy, int radius)
{
    for (int y = std::max(0, cy - radius - 1); y <= std::min(kSide - 1, cy + radius + 1); ++y)
        for (int x = std::max(0, cx - radius - 1); x <= std::min(kSide - 1, cx + radius + 1); ++x) {
            const double edge = radius - std::hypot(x - cx, y - cy);
            const int v = static_cast<int>(std::lround(std::clamp(edge * 128.0 + 128.0, 0.0, 255.0)));
            uint8_t& byte = mask[static_cast<size_t>(y) * kSide + x];
            byte = static_cast<uint8_t>(std::max<int>(byte, v));
        }
}

// The selection, made once.
const std::vector<uint8_t>& selection()
{
    static const std::vector<uint8_t> mask = [] {
        std::vector<uint8_t> m(static_cast<size_t>(kSide) * kSide, 0);
        for (int i = 0; i < 24; ++i)
            soft_disc(m, (i * 1553 + 300) % kSide, (i * 2411 + 500) % kSide, 80 + (i * 97) % 320);
        for (int i = 0; i < 6; ++i)
            for (int y = 200 + i * 600; y < 500 + i * 600; ++y)
                std::fill_n(m.begin() + static_cast<ptrdiff_t>(y) * kSide + 100 + i * 500, 900, uint8_t{255});
        return m;
    }();
    return mask;
}

void BM_DiscFilter(benchmark::State& state, DiscMorph op)
{
    const int radius = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& src = selection();
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        paint::disc_filter(src.data(), kSide, dst.data(), kSide, kSide, kSide, radius, op);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void BM_DiscFilterReference(benchmark::State& state, DiscMorph op)
{
    const int radius = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    // A band through the middle of the selection.
    const uint8_t* band = selection().data() + static_cast<size_t>(kSide / 2) * kSide;
    std::vector<uint8_t> dst(static_cast<size_t>(kSide) * rows);
    for (auto _ : state) {
        paint::disc_filter_reference(band, kSide, dst.data(), kSide, kSide, rows, radius, op);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * rows);
}

void radii(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
}

void reference_bands(benchmark::internal::Benchmark* b)
{
    b->Args({1, 256})->Args({10, 16})->Args({50, 2})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_DiscFilter, expand, DiscMorph::expand)->Apply(radii);
BENCHMARK_CAPTURE(BM_DiscFilterReference, expand, DiscMorph::expand)->Apply(reference_bands);
BENCHMARK_CAPTURE(BM_DiscFilter, contract, DiscMorph::contract)->Apply(radii);
BENCHMARK_CAPTURE(BM_DiscFilterReference, contract, DiscMorph::contract)->Apply(reference_bands);
