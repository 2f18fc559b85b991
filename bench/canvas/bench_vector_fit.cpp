// Fitting a stroke into curves at the pen's release: the stroke appears only once the fit is
// done, so each fit is set beside the frame of a 60 Hz display, 16.7 ms (goal: a stroke of 2000
// recorded points under 16 ms).
// - BM_to_path/<points>/<pruned>: a vector layer's stroke fit (the dense list, the smoothing, the
//   runs and the path) of a recorded hand-drawn wave of 300, 1000 and 2000 points, with the plain
//   and the pruned score.
// - BM_conv_vec_fit: the vector freehand tool's fit of a drag of 1000 points.
// Run: build/bench/bench_vector_fit
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench_smoke.h"
#include "paint/canvas/conv_vec.h"
#include "paint/layer/vec_stroke.h"

namespace {

// A hand-drawn wave: a slow swing with a faster wobble, the pressure rising in and falling out.
struct wave_point {
    double x, y, pressure;
};

wave_point wave(int i, int n)
{
    const double t = static_cast<double>(i) / n;
    return {40 + i * 0.8, 300 + 120 * std::sin(t * 9.0) + 6 * std::sin(i * 0.21),
            4096 * std::sin(3.14159 * (0.05 + 0.9 * t))};
}

void BM_to_path(benchmark::State& state)
{
    const int n = bench_smoke() ? 50 : static_cast<int>(state.range(0));
    const bool pruned = state.range(1) != 0;
    size_t items = 0;
    for (auto _ : state) {
        vec::c_stroke stroke;
        for (int i = 0; i + 1 < n; ++i) {
            const wave_point p = wave(i, n);
            stroke.add_point(p.x, p.y, p.pressure);
        }
        stroke.finish();
        stroke.smooth_points();
        const std::vector<vec::c_stroke_point*> work = stroke.working_points();
        vec::set_score_mode(pruned ? vec::score_mode::pruned : vec::score_mode::plain);
        stroke.cut_into_runs(work);
        std::unique_ptr<vec::Path> path(stroke.beziers.empty() ? nullptr : stroke.build_path());
        vec::trim_path_ends(path.get(), 1.0);
        items = path ? path->items.size() : 0;
        benchmark::DoNotOptimize(path.get());
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["frame_60hz_ms"] = 1000.0 / 60;
}

void BM_conv_vec_fit(benchmark::State& state)
{
    const int n = smoke_or(50, 1000);
    size_t pieces = 0;
    for (auto _ : state) {
        paint::c_conv_vec fitter;
        for (int i = 0; i < n; ++i) {
            const wave_point p = wave(i, n);
            fitter.add_point(p.x, p.y, p.pressure);
        }
        fitter.fit();
        pieces = static_cast<size_t>(fitter.beziers.size());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["frame_60hz_ms"] = 1000.0 / 60;
}

}  // namespace

BENCHMARK(BM_to_path)
    ->ArgsProduct({{300, 1000, 2000}, {0, 1}})
    ->ArgNames({"points", "pruned"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_conv_vec_fit)->Unit(benchmark::kMillisecond);
