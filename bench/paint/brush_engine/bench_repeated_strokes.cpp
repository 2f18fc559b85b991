// Strokes one after another through the whole path: the engine from pen down to end_stroke (the
// sheet written back, the picture re-composited, the stroke's record pushed and whatever the
// sheet gives back at the stroke's end), with the picture's idle step between strokes where the
// program has one. Each stroke is 60 moves along a line, at the size and opacity (percent) of
// the arguments.
//  - repeated_strokes: short strokes over one place (the same 200-pixel line) on a 1024 x 1024
//    picture whose sheet is mapped on large pages; the next stroke finds the place just painted.
//  - first_moves: the pen down and the first 10 moves of a stroke across a 4096 x 4096 layer of
//    grain (opaque random colour, as noise or a photograph's grain), the rest of the stroke and
//    the idle step not timed: on a fresh tile row each time (the picture made again, untimed,
//    once every row was painted), or beside the last stroke, in the tile row it left.
//  - session_pauses: a session on a 10000 x 10000 layer of grain as a person has it: strokes
//    across the whole picture (two verticals, a horizontal and both diagonals, moved aside),
//    twenty, twenty undos and twenty more, with a few idle steps after each (idle_ticks 3), an
//    idle step every 16 moves within the strokes but none between (-1: a program behind its
//    input, whose timer still comes between the moves), or none at all (0); a refresh of the
//    picture after every move, as the view asks for one (without the program's timers the engine
//    refreshes at each); the longest CPU time of the main thread in one stroke's end, one undo,
//    one idle step and one refresh, and how many of each took more than 20 ms; the resident size
//    after the twenty undone and twenty more against after the first twenty, and the peak
//    against the resident size after the open (each after the idle steps have settled).
//  - fresh_strokes: strokes on a part of that picture no stroke has reached, after the open or
//    after a long session (100 strokes, 50 undos, 100 strokes, no idle step between them, or
//    session 2: an idle step every 16 moves within each; then the idle steps until the sheet is
//    settled), with the bytes of the sheet left on small pages, the peak and the settled resident
//    size against the open's, and the longest CPU time of the main thread in one stroke's end,
//    undo, idle step or refresh of the session.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/sheet_residency.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "platform/win32_time.h"

#include "bench_smoke.h"
#include "bench_timing.h"

namespace {

using namespace paint;

constexpr int kSide = 1024;
constexpr int kMoves = 60;
constexpr int kFirstMoves = 10;

// A soft round tip: full in the middle, falling to the edge.
std::unique_ptr<BrushBitmap> soft_tip(int side) {
    auto tip = std::make_unique<BrushBitmap>(side);
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            tip->row(y)[x] = static_cast<uint16_t>(d >= 1 ? 0 : std::lround(255 * (1 - d * d)));
        }
    return tip;
}

// Every tile of the layer opaque random colour: one of a few tiles of grain, so that no two
// neighbouring tiles are alike.
void fill_with_grain(Layer* layer, int side) {
    constexpr int kKinds = 7;
    std::vector<uint8_t> grain(size_t{kKinds} * Tile::kFullBytes);
    uint32_t state = 2463534242u;
    for (size_t i = 0; i < grain.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        grain[i] = i % 4 == 3 ? 255 : uint8_t(state);
    }
    for (int row = 0; row < side / 64; ++row)
        for (int col = 0; col < side / 64; ++col) {
            layer->image->base->alloc_tile(col, row);
            c_tile_rgba_view view(layer->image->base->tile(col, row));
            std::memcpy(view.pixels(), &grain[size_t((col * 3 + row) % kKinds) * Tile::kFullBytes], view.length());
        }
}

// A picture with one layer (of grain when asked), a published brush manager and an engine with
// the soft tip, at the size and opacity of the benchmark's arguments.
struct Painter {
    Painter(benchmark::State& state, int side = kSide, bool grain = false) : pic(get_tile_mgr(), side, side) {
        layer = pic.layers.insert_new_layer(0);
        if (grain)
            fill_with_grain(layer, side);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        if (grain)
            pic.update_all_tiles(TILE_DIRTY_VIEW);
        engine.set_tip_source(tip.get());
        mgr->current_brush()->set_size(double(state.range(0)), false);
        set(2, std::round(256.0 * state.range(1) / 100));
    }
    void set(int n, double v) const { mgr->set_param(mgr->current_brush(), n, v); }

    // Moves first .. last of a stroke from x0 to x1 along the row y, wavering a little.
    void moves(double x0, double x1, double y, int first, int last) {
        for (int i = first; i <= last; ++i)
            engine.pen_move(x0 + (x1 - x0) * i / kMoves, y + (i % 7), 4096, 1 + i);
    }
    void begin(double x, double y) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.pen_down(x, y, 4096, 1);
    }
    void end(double x, double y) {
        engine.pen_up(x, y, 4096, kMoves + 2);
        engine.end_stroke();
    }
    // The program's idle step between two strokes: a few of its ticks.
    void idle() {
        for (int i = 0; i < 8; ++i)
            pic.idle_compress(timeGetTime() + 100);
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    std::unique_ptr<BrushBitmap> tip = soft_tip(128);
    Pic pic;
    Layer* layer = nullptr;
    BrushEngine engine;
};

void BM_repeated_strokes(benchmark::State& state) {
    Painter p(state);
    bool back = false;
    for (auto _ : state) {
        const double x0 = back ? 612 : 412, x1 = back ? 412 : 612;
        p.begin(x0, 500);
        p.moves(x0, x1, 500, 1, kMoves);
        p.end(x1, 500);
        back = !back;
        state.PauseTiming();
        p.pic.clear_undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// The first moves of strokes across the grain picture, each on a fresh tile row (fresh) or
// beside the last one, a brush's width below or above it in the same row.
void first_moves(benchmark::State& state, bool fresh) {
    const int side = smoke_or(1024, 4096), rows = side / 64;
    const double x0 = 40, x1 = side - 40, size = double(state.range(0));
    std::unique_ptr<Painter> p;
    int row = rows, stroke = 0;
    auto rest = [&](double y) {
        p->moves(x0, x1, y, kFirstMoves + 1, kMoves);
        p->end(x1, y);
        p->pic.clear_undo();
        p->idle();
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (row == rows) {
            p.reset();
            p = std::make_unique<Painter>(state, side, true);
            row = fresh ? 0 : rows / 2;
            if (!fresh) {  // the stroke the first one is beside
                const double y = row * 64 + 12 + size;
                p->begin(x0, y);
                p->moves(x0, x1, y, 1, kFirstMoves);
                rest(y);
            }
        }
        const double y = row * 64 + 12 + (fresh || stroke % 2 ? 0 : size);
        state.ResumeTiming();
        p->begin(x0, y);
        p->moves(x0, x1, y, 1, kFirstMoves);
        state.PauseTiming();
        rest(y);
        row += fresh ? 1 : 0;
        ++stroke;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_first_moves_fresh_row(benchmark::State& state) { first_moves(state, true); }
void BM_first_moves_beside_last(benchmark::State& state) { first_moves(state, false); }

void size_and_opacity(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "opacity"})->Args({5, 100})->Args({5, 25})->Args({40, 100})->Args({40, 25});
}
BENCHMARK(BM_repeated_strokes)->Apply(size_and_opacity)->Unit(benchmark::kMillisecond);
// A stroke's worker rows count: the CPU time of the whole process. A run is one pass over the
// rows of the full picture.
BENCHMARK(BM_first_moves_fresh_row)
    ->Apply(size_and_opacity)
    ->MeasureProcessCPUTime()
    ->Iterations(smoke_or(4, 64))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_first_moves_beside_last)
    ->Apply(size_and_opacity)
    ->MeasureProcessCPUTime()
    ->Iterations(smoke_or(4, 64))
    ->Unit(benchmark::kMicrosecond);

// A session on a large picture of grain: strokes across it, each a line of 120 moves.
constexpr int kSessionSide = 10000;
constexpr double kPauseBudgetMs = 20;

// The longest CPU time of the calls measured and how many took more than the budget.
struct Pauses {
    template <class Call>
    void measure(Call call) {
        const double start = thread_cpu_ms();
        call();
        const double ms = thread_cpu_ms() - start;
        longest = std::max(longest, ms);
        over += ms > kPauseBudgetMs;
    }
    double longest = 0;
    int over = 0;
};

struct Session {
    explicit Session(benchmark::State& state, int idle_ticks)
        : p(state, smoke_or(2048, kSessionSide), true), side(smoke_or(2048, kSessionSide)), ticks(idle_ticks) {}

    void line(double x0, double y0, double x1, double y1) {
        constexpr int kLineMoves = 120;
        p.begin(x0, y0);
        for (int i = 1; i <= kLineMoves; ++i) {
            p.engine.pen_move(x0 + (x1 - x0) * i / kLineMoves, y0 + (y1 - y0) * i / kLineMoves, 4096, 1 + i);
            frames.measure([&] { p.engine.refresh_picture_in_frame(); });
            if (ticks_in_stroke && i % 16 == 0)
                ticks_paused.measure([&] { p.pic.idle_compress(timeGetTime() + 100); });
        }
        p.engine.pen_up(x1, y1, 4096, kLineMoves + 2);
        ends.measure([&] { p.engine.end_stroke(); });
        idle();
    }
    // The five strokes, moved aside by the fraction d of the picture (down or right), within the
    // fraction `span` of it from its top left corner.
    void five(double d, double span = 1) {
        const double s = (side - 12) * span;
        const auto at = [&](double fx, double fy) { return std::array<double, 2>{6 + s * fx, 6 + s * fy}; };
        const std::array<double, 2> lines[5][2] = {{at(1 / 3.0 + d, 0), at(1 / 3.0 + d, 1)},
                                                   {at(2 / 3.0 + d, 1), at(2 / 3.0 + d, 0)},
                                                   {at(0, 0.5 + d), at(1, 0.5 + d)},
                                                   {at(d, 0), at(1, 1 - d)},
                                                   {at(1 - d, 0), at(0, 1 - d)}};
        for (const auto& l : lines)
            line(l[0][0], l[0][1], l[1][0], l[1][1]);
    }
    void undo() {
        undos.measure([&] { p.pic.undo(); });
        idle();
    }
    void idle() {
        for (int i = 0; i < ticks; ++i)
            ticks_paused.measure([&] { p.pic.idle_compress(timeGetTime() + 100); });
    }
    // Idle steps until the sheet has nothing left to give back: enough of them.
    void settle() {
        for (int i = 0; i < 400; ++i)
            ticks_paused.measure([&] { p.pic.idle_compress(timeGetTime() + 100); });
    }

    Painter p;
    int side;
    int ticks;
    bool ticks_in_stroke = false;   // an idle step every 16 moves, as the program's timer runs one
    Pauses ends, undos, ticks_paused, frames;
};

// A figure of /proc/self/status (VmRSS, VmHWM) in MB.
double status_mb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(line.find(':') + 1)) / 1024;
    return 0;
}

// The process's peak resident size starts again from its resident size.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_session_pauses(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Session s(state, int(std::max<int64_t>(state.range(2), 0)));
        s.ticks_in_stroke = state.range(2) < 0;
        s.settle();
        const double opened = status_mb("VmRSS:");
        reset_peak();
        state.ResumeTiming();
        for (const double d : {0.0, 0.06, 0.12, 0.18})
            s.five(d);
        s.settle();
        const double twenty = status_mb("VmRSS:");
        for (int i = 0; i < 20; ++i)
            s.undo();
        for (const double d : {0.03, 0.09, 0.15, 0.21})
            s.five(d);
        s.settle();
        state.counters["rss_again_minus_twenty_mb"] = status_mb("VmRSS:") - twenty;
        state.counters["peak_minus_opened_mb"] = status_mb("VmHWM:") - opened;
        state.counters["end_ms"] = s.ends.longest;
        state.counters["ends_over"] = s.ends.over;
        state.counters["undo_ms"] = s.undos.longest;
        state.counters["undos_over"] = s.undos.over;
        state.counters["idle_ms"] = s.ticks_paused.longest;
        state.counters["idles_over"] = s.ticks_paused.over;
        state.counters["frame_ms"] = s.frames.longest;
        state.counters["frames_over"] = s.frames.over;
    }
}
BENCHMARK(BM_session_pauses)
    ->ArgNames({"size", "opacity", "idle_ticks"})
    ->Args({5, 100, 3})
    ->Args({5, 100, -1})
    ->Args({5, 100, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Strokes on the lower right part of the picture, which the session never reaches.
void BM_fresh_strokes(benchmark::State& state) {
    const bool after_session = state.range(2) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session s(state, 0);
        s.ticks_in_stroke = state.range(2) == 2;
        const double opened = status_mb("VmRSS:");
        reset_peak();
        if (after_session) {
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < 20; ++i)
                    s.five(i % 4 * 0.02, 0.5);
                for (int i = 0; round == 0 && i < 50; ++i)
                    s.undo();
            }
        }
        s.settle();
        state.counters["small_page_bytes"] = double(small_page_sheet_bytes(*s.p.pic.paper->bitmap));
        state.counters["peak_minus_opened_mb"] = status_mb("VmHWM:") - opened;
        state.counters["settled_minus_opened_mb"] = status_mb("VmRSS:") - opened;
        state.counters["longest_step_ms"] =
            std::max({s.ends.longest, s.undos.longest, s.ticks_paused.longest, s.frames.longest});
        const double half = s.side / 2.0;
        state.ResumeTiming();
        for (int i = 0; i < 4; ++i) {
            const double y = half + 40 + i * 300;
            s.p.begin(half + 20, y);
            s.p.moves(half + 20, s.side - 20, y, 1, kMoves);
            s.p.end(s.side - 20, y);
            s.p.begin(half + 40 + i * 300, half + 20);
            for (int k = 1; k <= kMoves; ++k)
                s.p.engine.pen_move(half + 40 + i * 300 + k % 7, half + 20 + (s.side - half - 40) * k / kMoves, 4096, 1 + k);
            s.p.end(half + 40 + i * 300, s.side - 20);
        }
    }
}
BENCHMARK(BM_fresh_strokes)
    ->ArgNames({"size", "opacity", "session"})
    ->Args({5, 100, 0})
    ->Args({5, 100, 1})
    ->Args({5, 100, 2})
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
