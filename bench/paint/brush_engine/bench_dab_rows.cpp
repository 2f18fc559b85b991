// The rows of one dab drawn with the normal kernel and the alpha-mix row: a 400-pixel dab on
// the "drawbitmap2" workers against the same dab on the calling thread; the blur pass over a
// 100-pixel dab; the positions of a dab under symmetry 8 with mirroring and the 4 x 4 mirrored
// division. Rates are dabs per second.
#include <benchmark/benchmark.h>

#include <random>

#include "paint/base/task_mgr.h"
#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_kernels.h"
#include "paint/brush/brush_span.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/brush_engine/dab_rows.h"

namespace {

using namespace paint;

struct RowsFixture {
    explicit RowsFixture(int side) : side(side), sheet(side, side), coverage(side) {
        std::minstd_rand random(3);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const uint16_t v = static_cast<uint16_t>(random() % 65281);
                sheet.row(y)[x] = {v, v, v, v, 0, 0, 0, 0};
                coverage.row(y)[x] = static_cast<uint16_t>(v ^ 0x5555) % 65281;
            }
        mix.a2 = 100;
        mix.level = 20000;
        draw_row = [this](int32_t y) {
            brush_span span;
            span.coverage = coverage.row(y);
            span.cells = sheet.row(y);
            span.count = this->side;
            span.y = y;
            span.colors = colour;
            brush_px_normal(span);
            alpha_mix_row(span, mix);
        };
    }

    int side;
    be_bitmap sheet;
    BrushBitmap coverage;
    alpha_mix_state mix;
    uint16_t colour[4] = {1000, 20000, 50000, 0};
    std::function<void(int32_t)> draw_row;
};

void BM_dab_rows(benchmark::State& state) {
    const bool threaded = state.range(0) != 0;
    RowsFixture f(400);
    c_task_mgr* manager = threaded ? get_task_mgr("drawbitmap2") : nullptr;
    if (threaded && !manager) {
        state.SkipWithError("no workers on this machine");
        return;
    }
    for (auto _ : state) {
        draw_dab_rows(manager, 0, f.side, f.side, f.draw_row);
        f.mix.fold();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(threaded ? "threaded" : "serial");
}
BENCHMARK(BM_dab_rows)->Arg(0)->Arg(1)->UseRealTime();

void BM_blur_dab(benchmark::State& state) {
    RowsFixture f(100);
    for (auto _ : state) blur_dab(f.sheet, f.coverage, 0, 0, 100, 64, 100, 100);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_blur_dab);

void BM_dab_positions(benchmark::State& state) {
    symmetry_settings s;
    s.rot_symmetry = 8;
    s.mirror_on = true;
    s.rot_center = {1000, 800};
    double x = 1234.5;
    for (auto _ : state) {
        size_t n = 0;
        for (const pos2d& p : symmetry_positions({x, 700.25}, s)) n += division_positions(p, 3, 2000, 1600).size();
        benchmark::DoNotOptimize(n);
        x += 0.5;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_dab_positions);

}  // namespace
