// A drag as a person makes it, through the whole running program: the program started as its
// start-up starts it (toolkit, application object, first main window, event filter), with a
// 4096 x 4096 white PNG opened in its 1200 x 900 main window (offscreen), the brush tool with the
// default brush, at 100 % and at 25 %. One iteration is one drag of 200 moves, 1 ms apart, along a
// row of the canvas (each iteration a row of its own): every move is posted to the canvas window
// as the windowing system's event, by the mouse or by the pen (the tablet event, then the mouse
// event Qt makes of it; the pen comes into the tablet's range before and leaves after), and
// delivered by the Qt event loop, which runs between the moves as it runs in the program: the
// tool, the engine, the held refresh and the idle step, the view's render into its cells and the
// blit into the window all happen there.
// Counters (medians over the iterations; min and max beside them):
// - cpu_ms_per_move: the process's CPU time, every thread, from the press to the moment the
//   stroke's end shows, over the moves (the manual time of an iteration is this too);
// - end_ms: from the last move's time on the clock to the first time the window's pixels show the
//   stroke's end as far as it reaches once the drag has settled, the button still held (the
//   window's pixels are polled after each pass of the event loop);
// - load: the load average of the last minute, as the drag began.
// Goals: cpu_ms_per_move at most 0.25 (a quarter of a 1000 Hz mouse's interval) and end_ms within
// one frame of a 60 Hz display, 16.7, at both zooms.
// The same drag of the real program under Xvfb is measured by bench/canvas/measure-drag.
// Run: bench_drag_whole_path (5 drags per case)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTabletEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/window/program_in_window.h"
#include "bench_smoke.h"
#include "bench_timing.h"

namespace {

const int kSide = smoke_or(512, 4096);
const int kMoves = smoke_or(20, 200);
const int kDrags = smoke_or(1, 5);
constexpr double kPressure = 700.0 / 1023;  // the pen's pressure, as measure-drag's device gives it
const double kSettleMs = smoke_or(400.0, 1500.0);  // how long the end is watched after the last move

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// The program with the white picture opened from its file in its shown 1200 x 900 main window, at
// the zoom.
struct Program : ProgramInWindow {
    explicit Program(double zoom) : ProgramInWindow("bench_drag_whole_path", true)
    {
        QImage white(kSide, kSide, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QString file = folder.filePath("big.png");
        white.save(file, "PNG");
        app->open_picture(kvplatform::from_native_path(file.toStdString()));
        show(zoom, {1200, 900});
    }
};

// One drag along a row of the canvas window by the mouse or the pen, its moves posted on a 1 ms
// clock; the strip around its end is watched in the window's pixels.
class Drag {
public:
    Drag(Program& program, int row, bool pen) : program_(program), pen_(pen), row_(row)
    {
        const QRect area = picture_area();
        x0_ = area.left() + 20;
        x1_ = area.right() - 40;
    }

    // The process's CPU seconds per move and the end latency in ms; false when the end never
    // showed.
    bool run(double* cpu_per_move, double* end_ms)
    {
        if (pen_) {
            proximity(QEvent::TabletEnterProximity);  // the pen arrives, then hovers
            post_pen(QEvent::TabletMove, x_at(0), Qt::NoButton, Qt::NoButton, 0);
        }
        QApplication::processEvents();
        const double cpu0 = process_cpu_seconds();
        press(true);
        if (pen_)
            rest(300);  // as measure-drag's pen rests after its press, the idle program's time counted
        // The moves are due on the clock whatever the program does, as a device sends them: a
        // tick finds those that came due since the last one. The pen's samples are each an event;
        // the pointer's moves that queued meanwhile reach the program as one, the newest, as the
        // windowing system's queued motions do (the pen moves the pointer too, as under X).
        QEventLoop loop;
        QTimer clock;
        clock.setTimerType(Qt::PreciseTimer);
        QElapsedTimer since_press;
        since_press.start();
        int sent = 0;
        QObject::connect(&clock, &QTimer::timeout, [&] {
            const int due = std::min<int>(kMoves, static_cast<int>(since_press.nsecsElapsed() / 1000000));
            if (due <= sent)
                return;
            if (!pen_)
                sent = due - 1;
            while (sent < due)
                move(x_at(++sent));
            if (pen_)
                post_mouse(QEvent::MouseMove, x_at(due), Qt::NoButton, Qt::LeftButton);
            if (sent == kMoves)
                loop.quit();
        });
        clock.start(1);
        loop.exec();
        clock.stop();
        // From the last move's time on the clock.
        auto since_last = [&] { return since_press.nsecsElapsed() / 1e6 - kMoves; };
        std::vector<Look> seen{{since_last(), process_cpu_seconds(), rightmost_painted()}};
        QTimer tick;  // wakes the loop when nothing else does
        tick.start(5);
        while (since_last() < kSettleMs) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            seen.push_back({since_last(), process_cpu_seconds(), rightmost_painted()});
        }
        // The first look that shows the end as far as it reaches once settled; the CPU time up to
        // it (what the idle program spends afterwards is not the drag's).
        const int final_column = seen.back().column;
        const auto shown = std::find_if(seen.begin(), seen.end(), [&](const Look& l) { return l.column >= final_column; });
        *cpu_per_move = (shown->cpu - cpu0) / kMoves;
        *end_ms = shown->ms;
        press(false);
        if (pen_)
            proximity(QEvent::TabletLeaveProximity);
        QApplication::processEvents();
        return final_column >= 0;
    }

private:
    // A look at the window after a pass of the event loop: ms since the last move, the process's
    // CPU seconds, the rightmost column of the end's strip painted.
    struct Look {
        double ms, cpu;
        int column;
    };

    // The picture's part of the canvas window, in its client points.
    QRect picture_area() const
    {
        double a[2], b[2];
        program_.view->picture_to_screen(0, 0, a);
        program_.view->picture_to_screen(kSide, kSide, b);
        return QRect(QPoint(int(a[0]), int(a[1])), QPoint(int(b[0]) - 1, int(b[1]) - 1)) & program_.canvas->rect();
    }
    // The pen coming into or leaving the tablet's range: an event of the application's.
    static void proximity(QEvent::Type type)
    {
        QCoreApplication::postEvent(qApp, new QTabletEvent(type, QPointF(), QPointF(), QTabletEvent::Stylus,
                                                           QTabletEvent::Pen, 0, 0, 0, 0, 0, 0, Qt::NoModifier, 1,
                                                           Qt::NoButton, Qt::NoButton));
    }
    // The event loop runs for `ms` with nothing coming.
    static void rest(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QPoint x_at(int i) const { return {x0_ + (x1_ - x0_) * i / kMoves, row_}; }

    void post_mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QCoreApplication::postEvent(program_.canvas, new QMouseEvent(type, at, program_.canvas->mapToGlobal(at), button,
                                                                     held, Qt::NoModifier));
    }
    // A pen sample: the tablet event, then the mouse event Qt makes of it when it is not accepted.
    void post_pen(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held, double pressure)
    {
        auto* tablet = new QTabletEvent(type, at, program_.canvas->mapToGlobal(at), QTabletEvent::Stylus,
                                        QTabletEvent::Pen, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, 1, button, held);
        tablet->setTimestamp(++time_);
        QCoreApplication::postEvent(program_.canvas, tablet);
        const QEvent::Type mouse = type == QEvent::TabletPress     ? QEvent::MouseButtonPress
                                   : type == QEvent::TabletRelease ? QEvent::MouseButtonRelease
                                                                   : QEvent::MouseMove;
        post_mouse(mouse, at, button, held);
    }
    void press(bool down)
    {
        const QPoint at = x_at(down ? 0 : kMoves);
        if (pen_)
            post_pen(down ? QEvent::TabletPress : QEvent::TabletRelease, at, Qt::LeftButton,
                     down ? Qt::LeftButton : Qt::NoButton, down ? kPressure : 0);
        else
            post_mouse(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at, Qt::LeftButton,
                       down ? Qt::LeftButton : Qt::NoButton);
    }
    void move(QPoint at)
    {
        if (pen_)
            post_pen(QEvent::TabletMove, at, Qt::NoButton, Qt::LeftButton, kPressure);
        else
            post_mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }

    // The rightmost column of the strip around the last move whose window pixels are no longer
    // white, relative to the strip; -1 when none.
    int rightmost_painted() const
    {
        const QPoint end = program_.canvas->mapTo(program_.canvas->window(), x_at(kMoves));
        const QImage strip = QGuiApplication::primaryScreen()
                                 ->grabWindow(program_.canvas->window()->winId(), end.x() - 24, end.y() - 3, 64, 7)
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        for (int x = strip.width() - 1; x >= 0; --x)
            for (int y = 0; y < strip.height(); ++y)
                if ((strip.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return x;
        return -1;
    }

    Program& program_;
    bool pen_;
    int row_, x0_ = 0, x1_ = 0;
    ulong time_ = 5000;
};

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Arguments: the zoom in per cent, 1 for the pen (0 the mouse).
void BM_drag_whole_path(benchmark::State& state)
{
    Program program(state.range(0) / 100.0);
    const bool pen = state.range(1) != 0;
    const QRect canvas = program.canvas->rect();
    std::vector<double> cpu_ms, end_ms, loads;
    int drag = 0;
    for (auto _ : state) {
        double load = 0;
        getloadavg(&load, 1);
        const int row = canvas.top() + canvas.height() * (drag % kDrags + 1) / (kDrags + 1);
        ++drag;
        double cpu = 0, end = 0;
        if (!Drag(program, row, pen).run(&cpu, &end)) {
            state.SkipWithError("the stroke's end did not show in the window");
            return;
        }
        state.SetIterationTime(cpu);
        cpu_ms.push_back(cpu * 1e3);
        end_ms.push_back(end);
        loads.push_back(load);
    }
    state.counters["cpu_ms_per_move"] = median(cpu_ms);
    state.counters["cpu_ms_min"] = minimum(cpu_ms);
    state.counters["cpu_ms_max"] = maximum(cpu_ms);
    state.counters["end_ms"] = median(end_ms);
    state.counters["end_ms_min"] = minimum(end_ms);
    state.counters["end_ms_max"] = maximum(end_ms);
    state.counters["load"] = median(loads);
    state.SetLabel(pen ? "pen" : "mouse");
}
BENCHMARK(BM_drag_whole_path)
    ->ArgsProduct({{100, 25}, {0, 1}})
    ->ArgNames({"zoom_percent", "pen"})
    ->Iterations(kDrags)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
