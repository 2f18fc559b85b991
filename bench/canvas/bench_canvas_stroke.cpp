// Mouse events of a freehand stroke through the canvas view, side by side with the brush engine
// alone. One stroke of 2000 drag events, about 2.2 pixels apart on a circle, with the real engine
// (normal brush, size 10) on a 4096 x 4096 picture; only the drag events are timed. Every
// benchmark makes its own picture, view and engine, installed as the current ones, and warms them
// with one stroke drawn and undone, so that each stands alone in any order; a drag through the
// view that reaches no pen_move of the engine is an error, not a figure.
// None of them runs an event loop: they time calls on the benchmark's thread and leave out what
// the running program adds around them, the delivery of the window system's events, the held
// refresh run by its timer, the view's render into its cells and the blit into the window
// (bench_drag_whole_path times that whole path).
// - BM_view_mouse_move: CanvasView::mouse_move, i.e. routing, the tablet's packet queue and the
//   feed into the engine (and its picture refresh, when a move comes a share of a frame after
//   the last one: a held refresh is taken up by a later move, as no timer runs). Goal: at most
//   10 % over BM_engine_pen_move, and the whole under 0.5 ms per event, half the 1 ms between the
//   events of a 1000 Hz mouse. The drags run on the clock of such a mouse (each event 1 ms after
//   the one before), so that the view refreshes the picture as often as under a real one.
// - BM_engine_pen_move: BrushEngine::pen_move called directly with the same picture points,
//   leaving out the view and the picture's refresh; BM_engine_pen_move_refresh also refreshes the
//   picture after each, as the view's feed does at most (the stroke is shown as it is drawn): the
//   difference to BM_view_mouse_move is the view's own cost.
// - BM_view_mouse_move_corrected/N: the same as BM_view_mouse_move with stroke correction on at
//   correction interval N (8, 32; 0 is correction off), with the engine's pen_move calls per drag
//   event as a counter. Goal: at interval 32 at most twice the time of /0.
// - BM_default_brush_mouse_move/Z: the same drag with the brush tool's brush as a fresh program
//   has it (size 5, the 400 x 400 default tip) at zoom Z % (100, 25): the counter s_per_move is
//   the CPU time of one move on the benchmark's thread (the program's own per move, the event
//   loop's share included, is bench_drag_whole_path's).
// Run: bench_canvas_stroke --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (medians; a 1000 Hz mouse allows 1 ms per event).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "bench_qt.h"
#include "bench_smoke.h"
#include "windowless_canvas.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tablet.h"
#include "paint/tools/tool_data.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;

constexpr int kWindow = 1024;
constexpr int kEvents = 2000;

// The engine counting its pen_move calls.
class counting_engine : public BrushEngine {
public:
    void pen_move(double x, double y, double pressure, double time) override
    {
        ++moves;
        BrushEngine::pen_move(x, y, pressure, time);
    }
    int64_t moves = 0;
};

// A circle of radius 350 around the window's centre, in client pixels.
const std::vector<std::array<int, 2>>& events()
{
    static const std::vector<std::array<int, 2>> points = [] {
        std::vector<std::array<int, 2>> out;
        for (int i = 0; i < kEvents; ++i) {
            const double t = 2 * M_PI * i / kEvents;
            out.push_back({static_cast<int>(kWindow / 2 + 350 * std::cos(t)), static_cast<int>(kWindow / 2 + 350 * std::sin(t))});
        }
        return out;
    }();
    return points;
}

// The picture, engine, tool state and a view without a window, in a Qt application as the
// program has, made current for the benchmark that holds it.
struct qt_started {
    qt_started() { start_offscreen_qt("bench_canvas_stroke"); }
};
struct canvas : qt_started, windowless_canvas<counting_engine> {
    explicit canvas(double zoom = 1, bool default_brush = false)
        : windowless_canvas(smoke_or(512, 4096), kWindow, zoom, false, default_brush)
    {
        warm_up();
    }

    // One stroke drawn and undone: the benchmarks do not pay for the first touch of the tile
    // pools, the work buffers and the tip's cache.
    void warm_up()
    {
        const auto& points = events();
        view->mouse_down(0, points[0][0], points[0][1]);
        for (int i = 1; i < kEvents; ++i)
            view->mouse_move(points[i][0], points[i][1]);
        view->mouse_up(0, points.back()[0], points.back()[1]);
        pic.undo();
    }
};

// The clock of a 1000 Hz mouse while a drag is timed.
DWORD g_mouse_ms = 0;
DWORD mouse_clock() { return g_mouse_ms; }
struct mouse_clock_scope {
    mouse_clock_scope() : before(kvplatform::set_time_source(mouse_clock)) {}
    ~mouse_clock_scope() { kvplatform::set_time_source(before); }
    kvplatform::time_source before;
};

// A drag through the view that reached the engine nowhere paints nothing: its time is no figure.
void check_painted(benchmark::State& state, const canvas& c)
{
    if (c.engine.moves == 0)
        state.SkipWithError("the drag reached no pen_move of the engine");
}

void time_drag(benchmark::State& state, canvas& c)
{
    const auto& points = events();
    const mouse_clock_scope clock;
    for (auto _ : state) {
        state.PauseTiming();
        c.view->mouse_down(0, points[0][0], points[0][1]);
        c.engine.moves = 0;
        state.ResumeTiming();
        for (int i = 1; i < kEvents; ++i) {
            ++g_mouse_ms;
            c.view->mouse_move(points[i][0], points[i][1]);
        }
        state.PauseTiming();
        check_painted(state, c);
        c.view->mouse_up(0, points.back()[0], points.back()[1]);
        c.pic.undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kEvents - 1));
}

void BM_view_mouse_move(benchmark::State& state)
{
    canvas c;
    time_drag(state, c);
}
BENCHMARK(BM_view_mouse_move)->Unit(benchmark::kMillisecond);

void engine_stroke(benchmark::State& state, bool refresh)
{
    canvas c;
    std::vector<std::array<double, 2>> picture_points;
    for (const auto& p : events()) {
        double q[2];
        c.view->screen_to_picture(p[0], p[1], q);
        picture_points.push_back({q[0], q[1]});
    }
    for (auto _ : state) {
        state.PauseTiming();
        c.engine.begin_stroke(&c.pic, c.view.get(), TOOL_BRUSH);
        c.engine.pen_down(picture_points[0][0], picture_points[0][1], 0, 0);
        state.ResumeTiming();
        for (int i = 1; i < kEvents; ++i) {
            c.engine.pen_move(picture_points[i][0], picture_points[i][1], 4095, i);
            if (refresh)
                c.engine.refresh_picture();
        }
        state.PauseTiming();
        c.engine.pen_up(picture_points.back()[0], picture_points.back()[1], 0, kEvents);
        c.engine.end_stroke();
        c.pic.undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kEvents - 1));
}
void BM_engine_pen_move(benchmark::State& state) { engine_stroke(state, false); }
BENCHMARK(BM_engine_pen_move)->Unit(benchmark::kMillisecond);

// The engine's work the view orders per event: pen_move, then the picture refreshed.
void BM_engine_pen_move_refresh(benchmark::State& state) { engine_stroke(state, true); }
BENCHMARK(BM_engine_pen_move_refresh)->Unit(benchmark::kMillisecond);

void BM_view_mouse_move_corrected(benchmark::State& state)
{
    canvas c;
    const int interval = static_cast<int>(state.range(0));
    const auto& points = events();
    c.mgr->set_param(c.mgr->current_brush(), 34, interval > 0 ? 1 : 0);
    params::canvas_tablet_option_10504 = interval > 0;
    int64_t moves = 0;
    const mouse_clock_scope clock;
    for (auto _ : state) {
        state.PauseTiming();
        c.view->mouse_down(0, points[0][0], points[0][1]);
        // The window the view halves at zoom 1.
        c.view->get_tablet()->correction_window = 2 * interval;
        c.engine.moves = 0;
        state.ResumeTiming();
        for (int i = 1; i < kEvents; ++i) {
            ++g_mouse_ms;
            c.view->mouse_move(points[i][0], points[i][1]);
        }
        state.PauseTiming();
        check_painted(state, c);
        moves += c.engine.moves;
        c.view->mouse_up(0, points.back()[0], points.back()[1]);
        c.pic.undo();
        state.ResumeTiming();
    }
    state.counters["pen_moves_per_event"] = static_cast<double>(moves) / (state.iterations() * (kEvents - 1));
    state.SetItemsProcessed(state.iterations() * (kEvents - 1));
    c.mgr->set_param(c.mgr->current_brush(), 34, 0);
    params::canvas_tablet_option_10504 = false;
}
BENCHMARK(BM_view_mouse_move_corrected)->Arg(0)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_default_brush_mouse_move(benchmark::State& state)
{
    const double zoom = state.range(0) / 100.0;
    canvas c(zoom, true);
    time_drag(state, c);
    state.counters["s_per_move"] = benchmark::Counter(static_cast<double>(state.iterations() * (kEvents - 1)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_default_brush_mouse_move)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace
