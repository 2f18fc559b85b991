// Editing a vector layer, side by side in one run with the time the editing has per event:
// - BM_node_drag_move: one move of a dragged node of a 1000-point stroke in node-edit mode (the
//   stroke rendered again from its path, its points rebuilt, and the view's update with its
//   200 ms budget) in a 1024 x 1024 view of a 2048 x 2048 picture. The counter frame_share is
//   the part of a 60 Hz frame (16.7 ms) one move takes. Goal: under 16 ms, frame_share below 1.
// - BM_engine_stroke: the peer of the re-render, the same 1000 points drawn once as a freehand
//   stroke by the brush engine (and undone again): the part of a move that is the engine's dabs.
// - BM_deform_points: the stroke deform's pull of a 2000-point stroke by one pen packet. The
//   counter packet_share is the part of the 5 ms between the packets of a 200 Hz pen one pull
//   takes. Goal: under 1 ms, packet_share below 0.2.
// Run: bench_vector_editing --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "bench_smoke.h"
#include "windowless_canvas.h"
#include "paint/brush/brush.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tools/tablet.h"
#include "paint/tools/tool_data.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;

constexpr double kFrameMs = 1000.0 / 60;
constexpr double kPacketMs = 5;
const int kSide = smoke_or(512, 2048);
const int kWindow = smoke_or(256, 1024);

// The picture with one vector layer, the engine, the tool state and a view without a window
// showing the whole picture.
struct Scene : windowless_canvas<> {
    Scene() : windowless_canvas(kSide, kWindow, double(kWindow) / kSide, true) {}
};

// A wave of n points across the picture.
vec::Point wave_point(int i, int n)
{
    const double t = double(i) / (n - 1);
    return {kSide * (0.1 + 0.8 * t), kSide * (0.5 + 0.2 * std::sin(6 * t))};
}

void draw_wave(Scene& s, int n)
{
    s.engine.begin_stroke(&s.pic, s.view.get(), TOOL_BRUSH);
    for (int i = 0; i < n; ++i) {
        const vec::Point p = wave_point(i, n);
        if (i == 0)
            s.engine.pen_down(p.x, p.y, 3000, i);
        else if (i + 1 < n)
            s.engine.pen_move(p.x, p.y, 3000, i);
        else
            s.engine.pen_up(p.x, p.y, 3000, i);
    }
    s.engine.end_stroke();
}

// The scene with a 1000-point stroke drawn and fitted, made once for every run and taken down
// (its folder with it) when the program ends.
Scene& drag_scene()
{
    static Scene s;
    static const bool drawn = [] {
        draw_wave(s, 1000);
        c_pen_points* stroke = s.layer->strokes.back();
        stroke->path = stroke->pen_points_to_path(s.view->zoom);
        return true;
    }();
    (void)drawn;
    return s;
}

void BM_node_drag_move(benchmark::State& state)
{
    Scene& s = drag_scene();
    c_pen_points* stroke = s.layer->strokes.back();
    CanvasView& v = *s.view;
    v.shown_strokes.resize(0);
    v.shown_strokes.push_back(stroke);
    v.edit_mode = 2;
    v.hit_state = 3;
    v.hit_stroke = stroke;
    v.hit_path = stroke->path;
    v.hit_item = &stroke->path->items[stroke->path->items.size() / 2];
    v.hit_part[2] = 1;
    v.press_lag = 0;
    double anchor[2];
    v.picture_to_screen(v.hit_item->anchor.x, v.hit_item->anchor.y, anchor);
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        kvplatform::stamp_message_time();
        v.vector_drag(static_cast<int>(anchor[0]) + (step & 1) * 6, static_cast<int>(anchor[1]) + 4, 0);
        ++step;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_share"] = spent.count() / static_cast<double>(state.iterations()) / kFrameMs;
    state.counters["path_nodes"] = static_cast<double>(stroke->path->items.size());
    state.counters["stroke_points"] = static_cast<double>(stroke->points.size());
}
BENCHMARK(BM_node_drag_move)->Unit(benchmark::kMillisecond);

void BM_engine_stroke(benchmark::State& state)
{
    Scene s;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draw_wave(s, 1000);
        state.PauseTiming();
        s.pic.undo();
        state.ResumeTiming();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_share"] = spent.count() / static_cast<double>(state.iterations()) / kFrameMs;
}
BENCHMARK(BM_engine_stroke)->Unit(benchmark::kMillisecond);

void BM_deform_points(benchmark::State& state)
{
    Scene s;
    const int n = 2000;
    c_pen_points stroke;
    for (int i = 0; i < n; ++i) {
        const vec::Point p = wave_point(i, n);
        stroke.add_point(p.x, p.y, 3000, i);
    }
    c_pen_points work;
    for (int i = 0; i < n; ++i)
        work.add_point(stroke.points[i]->x, stroke.points[i]->y, 3000, i);
    const vec::Point middle = wave_point(n / 2, n);
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double pen[2] = {middle.x + (step & 7), middle.y + 20};
        s.view->tools->deform_points(&work, &stroke, pen, 3000);
        ++step;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["packet_share"] = spent.count() / static_cast<double>(state.iterations()) / kPacketMs;
}
BENCHMARK(BM_deform_points)->Unit(benchmark::kMicrosecond);

}  // namespace
