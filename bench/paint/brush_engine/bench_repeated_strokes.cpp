// Short strokes over one place, one after another, through the whole path: the engine from pen
// down to end_stroke (the sheet written back, the picture re-composited, the stroke's record
// pushed and whatever the sheet gives back at the stroke's end), on a 1024 x 1024 picture whose
// sheet is mapped on large pages. Each stroke is 60 moves along the same 200-pixel line, at the
// size and opacity (percent) of the arguments; the next stroke finds the place just painted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"

namespace {

using namespace paint;

constexpr int kSide = 1024;
constexpr int kMoves = 60;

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

// A picture with one layer, a published brush manager and an engine with the soft tip.
struct Painter {
    Painter() : pic(get_tile_mgr(), kSide, kSide) {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        engine.set_tip_source(tip.get());
    }
    void set(int n, double v) const { mgr->set_param(mgr->current_brush(), n, v); }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    std::unique_ptr<BrushBitmap> tip = soft_tip(128);
    Pic pic;
    Layer* layer = nullptr;
    BrushEngine engine;
};

void BM_repeated_strokes(benchmark::State& state) {
    Painter p;
    p.mgr->current_brush()->set_size(double(state.range(0)), false);
    p.set(2, std::round(256.0 * state.range(1) / 100));
    bool back = false;
    for (auto _ : state) {
        const double x0 = back ? 612 : 412, x1 = back ? 412 : 612;
        p.engine.begin_stroke(&p.pic, nullptr, PAINT_BRUSH);
        p.engine.pen_down(x0, 500, 4096, 1);
        for (int i = 1; i <= kMoves; ++i) p.engine.pen_move(x0 + (x1 - x0) * i / kMoves, 500 + (i % 7), 4096, 1 + i);
        p.engine.pen_up(x1, 500, 4096, kMoves + 2);
        p.engine.end_stroke();
        back = !back;
        state.PauseTiming();
        p.pic.clear_undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_repeated_strokes)
    ->ArgNames({"size", "opacity"})
    ->Args({5, 100})
    ->Args({5, 25})
    ->Args({40, 100})
    ->Args({40, 25})
    ->Unit(benchmark::kMillisecond);

}  // namespace
