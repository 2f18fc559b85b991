// The per-dab work of the brush type families, without drawing: a connecting-line sample
// against 10,000 stored points, the least painted point under dabs of 20 and 200 pixels, the
// ring and crossing-line patterns, a spreading particle advancing 40 pixels. Rates are dabs (or
// samples) per second.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "paint/bitmap/be_bitmap.h"
#include "paint/brush_engine/brush_particles.h"
#include "paint/brush_engine/brush_type_patterns.h"

namespace {

using namespace paint;

int next_rand() { return std::rand() & 0x7fff; }

void BM_connect_line_point(benchmark::State& state) {
    std::vector<line_point> stored;
    std::srand(5);
    for (int k = 0; k < 10000; ++k) stored.push_back({double(next_rand() % 2000), double(next_rand() % 2000), 4096});
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(connect_line_point(stored, {1000 + x, 1000, 4096}, 50, 100, next_rand));
        stored.pop_back();  // keep 10,000 stored points
        x += 0.25;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_connect_line_point);

void BM_least_painted_point(benchmark::State& state) {
    const double radius = static_cast<double>(state.range(0)) / 2;
    be_bitmap sheet(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) sheet.row(y)[x].alpha = static_cast<uint16_t>((x * 131 + y * 17) % 65281);
    double x = 250;
    for (auto _ : state) {
        benchmark::DoNotOptimize(least_painted_point(sheet, x, 256, radius));
        x = x > 260 ? 250 : x + 0.5;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_least_painted_point)->Arg(20)->Arg(200);

void BM_ring_and_line(benchmark::State& state) {
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring_positions({x - 3, 7}, {x, 10}, 10));
        benchmark::DoNotOptimize(cross_line_positions({x - 3, 7}, {x, 10}, 10));
        x += 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ring_and_line);

void BM_advance_particle(benchmark::State& state) {
    be_bitmap sheet(256, 256);
    c_particle p;
    p.radius = 5;
    for (auto _ : state) {
        p.x = 100;
        p.y = 100;
        advance_particle(p, 140, 100, sheet);
        benchmark::DoNotOptimize(p.x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_advance_particle);

}  // namespace
