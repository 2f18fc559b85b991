// Strokes end to end. Dabs per second for one 40,000-sample path with a round tip of hardness 0.8
// at radius 2, 8, 32 and 128: ours (the normal brush type through the kernels into the working
// sheet, single-threaded) beside libmypaint's default brush on its fixed tiled surface with the
// same radius, hardness and spacing (OpenMP held to one thread; its dabs counted as they are
// queued and rendered at the end of the atomic section). Then samples per second from pen to
// sheet at sizes 5 to 400 with pressure curves for size and opacity (dab rows on this thread as
// well), and end_stroke (the sheet written back into the layer and the picture re-composited) on
// 4096 x 4096.
#include <benchmark/benchmark.h>

extern "C" {
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
void omp_set_num_threads(int);
}

#include <cmath>
#include <memory>
#include <vector>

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
constexpr int kSamples = 40000;
constexpr double kHardness = 0.8;
// Our spacing n3 = 20 puts dabs 20/128 of a radius apart: 6.4 dabs per radius.
constexpr double kSpacing = 20;
constexpr double kDabsPerRadius = 128 / kSpacing;

struct Sample {
    double x, y;
};

// A Lissajous figure inside the picture, samples about half a pixel apart.
const std::vector<Sample>& path() {
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> out;
        for (int i = 0; i < kSamples; ++i) {
            const double t = i * 0.00021;
            out.push_back({kSide / 2 + 380 * std::sin(3 * t), kSide / 2 + 380 * std::sin(2 * t + 0.5)});
        }
        return out;
    }();
    return samples;
}

// libmypaint's dab profile: full in the middle, falling in two linear pieces of the squared
// distance, the bend at the hardness.
std::unique_ptr<BrushBitmap> round_tip(int side, double hardness) {
    auto tip = std::make_unique<BrushBitmap>(side);
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = (x + 0.5 - r) / r, dy = (y + 0.5 - r) / r, rr = dx * dx + dy * dy;
            double opa = 0;
            if (rr <= hardness) opa = 1 + rr * -(1 / hardness - 1);
            else if (rr <= 1) opa = hardness / (1 - hardness) - rr * hardness / (1 - hardness);
            tip->row(y)[x] = static_cast<uint16_t>(std::lround(255 * std::max(0.0, std::min(1.0, opa))));
        }
    return tip;
}

// The normal type, counting its dabs.
class CountingNormal : public c_bt_normal {
public:
    void draw_dab(double x, double y, double radius, dab_color colour, brush_kernel kernel) override {
        ++dabs;
        c_bt_normal::draw_dab(x, y, radius, colour, kernel);
    }
    int64_t dabs = 0;
};

// A picture with one layer, a published brush manager and an engine with a counting type.
struct Painter {
    explicit Painter(int side) : pic(get_tile_mgr(), side, side) {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        auto type = std::make_unique<CountingNormal>();
        type->engine = &engine;
        counter = type.get();
        engine.brush_types[0] = std::move(type);
        engine.set_tip_source(tip.get());
        // Every dab's rows on this thread, as the comparison with libmypaint needs.
        engine.threaded_rows = false;
        set(2, 256);
        set(3, kSpacing);
    }
    c_brush& brush() const { return *mgr->current_brush(); }
    void set(int n, double v) const { mgr->set_param(mgr->current_brush(), n, v); }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    std::unique_ptr<BrushBitmap> tip = round_tip(256, kHardness);
    Pic pic;
    Layer* layer = nullptr;
    BrushEngine engine;
    CountingNormal* counter = nullptr;
};

Painter& painter() {
    static Painter p(kSide);
    return p;
}

void BM_dabs_ours(benchmark::State& state) {
    Painter& p = painter();
    p.brush().set_size(2.0 * state.range(0), false);
    p.counter->dabs = 0;
    const std::vector<Sample>& samples = path();
    for (auto _ : state) {
        p.engine.begin_stroke(&p.pic, nullptr, PAINT_BRUSH);
        p.engine.pen_down(samples[0].x, samples[0].y, 4096, 1);
        for (int i = 1; i < kSamples; ++i) p.engine.pen_move(samples[i].x, samples[i].y, 4096, 1 + i);
        p.engine.pen_up(samples.back().x, samples.back().y, 4096, kSamples + 1);
        state.PauseTiming();
        p.engine.end_stroke();
        p.pic.clear_undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(p.counter->dabs);
    state.counters["dabs/path"] = double(p.counter->dabs) / state.iterations();
}
BENCHMARK(BM_dabs_ours)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// libmypaint's fixed tiled surface with its dab function wrapped to count.
MyPaintSurfaceDrawDabFunction mypaint_draw_dab = nullptr;
int64_t mypaint_dabs = 0;

int counting_draw_dab(MyPaintSurface* self, float x, float y, float radius, float r, float g, float b, float opaque,
                      float hardness, float alpha_eraser, float aspect_ratio, float angle, float lock_alpha,
                      float colorize) {
    ++mypaint_dabs;
    return mypaint_draw_dab(self, x, y, radius, r, g, b, opaque, hardness, alpha_eraser, aspect_ratio, angle,
                            lock_alpha, colorize);
}

void BM_dabs_libmypaint(benchmark::State& state) {
    omp_set_num_threads(1);
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    mypaint_draw_dab = surface->draw_dab;
    surface->draw_dab = counting_draw_dab;
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(float(state.range(0))));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, float(kHardness));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, float(kDabsPerRadius));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
    mypaint_dabs = 0;
    const std::vector<Sample>& samples = path();
    for (auto _ : state) {
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        mypaint_surface_begin_atomic(surface);
        for (const Sample& s : samples) mypaint_brush_stroke_to(brush, surface, float(s.x), float(s.y), 1.0f, 0, 0, 0.001);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
    }
    state.SetItemsProcessed(mypaint_dabs);
    state.counters["dabs/path"] = double(mypaint_dabs) / state.iterations();
    mypaint_brush_unref(brush);
    mypaint_surface_unref(surface);
}
BENCHMARK(BM_dabs_libmypaint)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// Samples per second from pen to sheet, size and opacity following their pressure curves.
void BM_samples_to_sheet(benchmark::State& state) {
    Painter& p = painter();
    p.brush().set_size(double(state.range(0)), false);
    p.mgr->set_param(&p.brush(), 3, kSpacing);
    p.brush().set_string_param(201, "0 0 1024 400 4096 4096");
    p.brush().set_string_param(202, "0 0 2048 3000 4096 4096");
    p.set(99, 1);  // size by pressure
    p.set(98, 1);  // opacity by pressure
    constexpr int kStrokeSamples = 2000;
    const std::vector<Sample>& samples = path();
    for (auto _ : state) {
        p.engine.begin_stroke(&p.pic, nullptr, PAINT_BRUSH);
        p.engine.pen_down(samples[0].x, samples[0].y, 0, 1);
        for (int i = 1; i < kStrokeSamples; ++i)
            p.engine.pen_move(samples[i * 8].x, samples[i * 8].y, 4096.0 * i / kStrokeSamples, 1 + i);
        p.engine.pen_up(samples[8 * kStrokeSamples - 8].x, samples[8 * kStrokeSamples - 8].y, 4096, kStrokeSamples + 1);
        state.PauseTiming();
        p.engine.end_stroke();
        p.pic.clear_undo();
        state.ResumeTiming();
    }
    p.brush().set_string_param(201, "");
    p.brush().set_string_param(202, "");
    p.set(98, 0);
    state.SetItemsProcessed(state.iterations() * kStrokeSamples);
}
BENCHMARK(BM_samples_to_sheet)->Arg(5)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// end_stroke after a stroke of size 40 across a 4096 x 4096 picture: the touched tiles written
// back into the layer and the whole picture re-composited (on the workers: timed by the clock).
void BM_end_stroke_4096(benchmark::State& state) {
    static Painter p(4096);
    p.brush().set_size(40, false);
    p.set(12, 0);  // a smoothed stroke re-composites at pen-up already
    p.pic.recomposite_all();
    for (auto _ : state) {
        state.PauseTiming();
        p.engine.begin_stroke(&p.pic, nullptr, PAINT_BRUSH);
        p.engine.pen_down(100, 100, 4096, 1);
        for (int i = 1; i <= 100; ++i) p.engine.pen_move(100 + 39 * i, 100 + 38 * i, 4096, 1 + i);
        p.engine.pen_up(4000, 3900, 4096, 200);
        state.ResumeTiming();
        p.engine.end_stroke();
        state.PauseTiming();
        p.pic.clear_undo();
        state.ResumeTiming();
    }
    state.counters["dabs/stroke"] = double(p.counter->dabs) / state.iterations();
}
BENCHMARK(BM_end_stroke_4096)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
