// From a mouse move during a brush stroke to its pixels on the window, in the running program:
// the application object with a 4096 x 4096 picture in its main window (offscreen), the brush
// tool with the default brush. One iteration is one move event sent to the canvas window, which
// feeds the stroke, recomposites the changed tiles and blits their cells (the picture's current
// view redraws on its `updated`), and the event loop's pass that paints the window. The stroke
// refreshes the picture at most once a share of a frame: a move that comes sooner waits for the
// timer of that refresh, and each move here comes right after the last one reached the window,
// so every move but the stroke's first waits the longest a move can. At 100 % and at 25 %, side
// by side with the goal, one frame of a 60 Hz display (16.7 ms): the counter frame_share is the
// part of that frame one move takes (goal: below 1), longest_ms the slowest move.
// Run: bench_move_to_screen --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/window/program_in_window.h"
#include "bench_smoke.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;
const int kSide = smoke_or(512, 4096);
constexpr int kMovesPerStroke = 400;

// The program with a new picture in its shown main window, at the zoom.
struct Program : ProgramInWindow {
    explicit Program(double zoom) : ProgramInWindow("bench_move_to_screen")
    {
        app->new_picture(kSide, kSide, 72, "");
        show(zoom);
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    // The next point of a circle inside the window, four pixels on.
    QPoint point() const
    {
        const double r = std::min(canvas->width(), canvas->height()) / 2 - 40;
        const double a = step * 4.0 / r;
        return canvas->rect().center() + QPoint(int(r * std::cos(a)), int(r * std::sin(a)));
    }

    // Every tile the stroke changed has been re-composited, taken into the view's cells,
    // rendered and blitted.
    bool all_tiles_shown() const
    {
        if (view->pic->held_refresh)
            return false;
        const paint::Pic& pic = *view->pic;
        for (int r = 0; r < pic.rows; ++r)
            for (int c = 0; c < pic.cols; ++c)
                if (view->tile_versions[static_cast<size_t>(r) * pic.cols + c] !=
                    static_cast<int32_t>(pic.tile_version(c, r)))
                    return false;
        return true;
    }

    int step = 0;
};

void BM_move_to_screen(benchmark::State& state)
{
    Program program(state.range(0) / 100.0);
    program.send(QEvent::MouseButtonPress, program.point(), Qt::LeftButton, Qt::LeftButton);
    std::chrono::duration<double, std::milli> spent{0}, longest{0};
    for (auto _ : state) {
        if (++program.step % kMovesPerStroke == 0) {
            // A new stroke now and then, so that the undo record stays of a usual size.
            state.PauseTiming();
            program.send(QEvent::MouseButtonRelease, program.point(), Qt::LeftButton, Qt::NoButton);
            QApplication::processEvents();
            program.send(QEvent::MouseButtonPress, program.point(), Qt::LeftButton, Qt::LeftButton);
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        program.send(QEvent::MouseMove, program.point(), Qt::NoButton, Qt::LeftButton);
        while (!program.all_tiles_shown() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(1))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
        spent += took;
        longest = std::max(longest, took);
    }
    const bool shown = program.all_tiles_shown();
    program.send(QEvent::MouseButtonRelease, program.point(), Qt::LeftButton, Qt::NoButton);
    if (!shown)
        state.SkipWithError("the stroke's tiles did not reach the window during the stroke");
    const double per_move = spent.count() / static_cast<double>(state.iterations());
    state.counters["frame_share"] = per_move / kFrameMs;
    state.counters["longest_ms"] = longest.count();
    state.counters["goal_ms"] = kFrameMs;
}
BENCHMARK(BM_move_to_screen)->Arg(100)->Arg(25)->ArgName("zoom_percent")->Unit(benchmark::kMillisecond);

}  // namespace
