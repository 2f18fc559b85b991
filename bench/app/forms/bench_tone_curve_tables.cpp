// The tone-curve form's table writer for one drag step: the five RGB tables from their curves
// (one with three control points) and the filter marked for filtering again, beside a 16 ms
// frame (goal: under 0.5 ms; the counter percent_of_frame), and the HSV form's hue table.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

#include "bench_qt.h"
#include "app/forms/tone_curve_form.h"
#include "paint/filter/filter.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

namespace {

constexpr double kFrameSeconds = 0.016;

void write_tables(benchmark::State& state, bool hsv)
{
    start_offscreen_qt("bench_tone_curve_tables");
    paint::Pic pic(get_tile_mgr(), 2048, 2048);
    paint::Layer* layer = pic.new_layer(0);
    paint::Filter filter(layer);
    CToneCurveSplineCtrl ctrl;
    ctrl.resize(220, 220);
    if (hsv) {
        ctrl.curves[0]->make_identity_table(360);
        ctrl.add_curve();
        ctrl.add_curve();
    } else {
        for (int i = 0; i < 4; ++i)
            ctrl.add_curve();
    }
    ctrl.curves[1]->spline->insert_point(0.5, 0.7, 1);
    ctrl.curves[1]->spline->compute();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        write_tone_curve_tables(ctrl, hsv, filter);
        benchmark::DoNotOptimize(filter.hue[0] + filter.red[128]);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_frame"] = seconds / double(state.iterations()) / kFrameSeconds * 100;
}

void BM_ToneCurveTablesRgb(benchmark::State& state) { write_tables(state, false); }
void BM_ToneCurveTablesHsv(benchmark::State& state) { write_tables(state, true); }
BENCHMARK(BM_ToneCurveTablesRgb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToneCurveTablesHsv)->Unit(benchmark::kMicrosecond);

}  // namespace
