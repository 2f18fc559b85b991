// Dab kernels: every kernel against its plain reference twin over the same row of sheet cells,
// in million cells per second. Each iteration restores the row first, so both see the same
// painting-like mix of empty, partial and opaque cells.
#include "paint/brush/brush_kernels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "paint/brush/brush.h"
#include "paint/brush/brush_span.h"

namespace {

using namespace paint;

constexpr int kCells = 4096;

class BenchBrush : public c_brush {
public:
    BenchBrush() {
        params_[4].set(128);
        params_[5].set(64);
    }
};

// The kernels write to cells while fresh keeps the generated values. The fixed seed gives every
// Row equal data, so a kernel and its twin can be compared; adding or reordering a draw changes
// all values after it.
struct Row {
    Row() : cells(kCells), fresh(kCells), coverage(kCells), colors(4 * kCells) {
        std::mt19937 gen(5);
        for (int i = 0; i < kCells; ++i) {
            const uint32_t kind = gen() % 3;
            // About a third of the cells get 0, a third 65280 (255 << 8) and the rest a value from
            // 0 to 65280, as the modulus is 65281.
            coverage[i] = static_cast<uint16_t>(kind == 0 ? 0 : kind == 1 ? 65280 : gen() % 65281);
            be_cell& c = fresh[i];
            const uint32_t alpha = gen() % 3;
            c.alpha = static_cast<uint16_t>(alpha == 0 ? 0 : alpha == 1 ? 65280 : gen() % 65281);
            // An 8-bit value in the high byte: 200 is stored as 51200.
            c.b = static_cast<uint16_t>((gen() & 255) << 8);
            c.g = static_cast<uint16_t>((gen() & 255) << 8);
            c.r = static_cast<uint16_t>((gen() & 255) << 8);
            c.stamp = static_cast<uint8_t>(gen() % 2 ? 7 : 3);
        }
        for (uint16_t& v : colors) v = static_cast<uint16_t>((gen() & 255) << 8);
    }
    // The span points into this Row's vectors and brush, so the Row must outlive it. The copy runs
    // inside the timed loop, so its cost is part of every rate and pulls the ratio of a kernel to
    // its twin towards 1.
    brush_span span() {
        std::memcpy(cells.data(), fresh.data(), sizeof(be_cell) * kCells);
        brush_span s;
        s.coverage = coverage.data();
        s.cells = cells.data();
        s.count = kCells;
        s.colors = colors.data();
        s.color_stride = 4;
        s.brush = &brush;
        return s;
    }
    std::vector<be_cell> cells, fresh;
    std::vector<uint16_t> coverage, colors;
    BenchBrush brush;
};

void run(benchmark::State& state, brush_kernel kernel) {
    Row row;
    for (auto _ : state) {
        brush_span span = row.span();
        kernel(span);
        benchmark::ClobberMemory();
    }
    // Multiplied by the iterations and divided by the time: 4096 cells in 2 microseconds give
    // 2048.
    state.counters["Mcells/s"] = benchmark::Counter(kCells / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// One argument names both functions, so a kernel needs a twin of the same name in dab_reference.
// The use supplies the last semicolon.
#define KERNEL_PAIR(name)                                                                            \
    void BM_##name(benchmark::State& state) { run(state, brush_px_##name); }                          \
    void BM_##name##_reference(benchmark::State& state) { run(state, dab_reference::brush_px_##name); } \
    BENCHMARK(BM_##name);                                                                            \
    BENCHMARK(BM_##name##_reference)

KERNEL_PAIR(normal);
KERNEL_PAIR(multiply);
KERNEL_PAIR(screen);
KERNEL_PAIR(add);
KERNEL_PAIR(darken);
KERNEL_PAIR(lighten);
KERNEL_PAIR(difference);
KERNEL_PAIR(linear_burn);
KERNEL_PAIR(linear_light);
KERNEL_PAIR(hardlight);
KERNEL_PAIR(overlay);
KERNEL_PAIR(pinlight);
KERNEL_PAIR(beta);
KERNEL_PAIR(alpha_add);
KERNEL_PAIR(mix_normal);
KERNEL_PAIR(mix_multiply);
KERNEL_PAIR(mix_screen);
KERNEL_PAIR(erase);
KERNEL_PAIR(erase_marked);
KERNEL_PAIR(mask);
KERNEL_PAIR(border_inner);
KERNEL_PAIR(border);

// The two kernels without an optimised copy: plain by nature.
void BM_hsv(benchmark::State& state) { run(state, brush_px_hsv); }
BENCHMARK(BM_hsv);
void BM_none(benchmark::State& state) { run(state, brush_px_none); }
BENCHMARK(BM_none);

// The lambda fits a kernel with two extra arguments to the one-argument call in run; the twin must
// pass the same 1500 and 200 to do equal work.
void BM_pressure_erase(benchmark::State& state) {
    run(state, [](brush_span& span) { pressure_erase_row(span, 1500, 200); });
}
BENCHMARK(BM_pressure_erase);
void BM_pressure_erase_reference(benchmark::State& state) {
    run(state, [](brush_span& span) { dab_reference::pressure_erase_row(span, 1500, 200); });
}
BENCHMARK(BM_pressure_erase_reference);

}  // namespace
