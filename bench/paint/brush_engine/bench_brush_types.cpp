// The brush types. Through the engine: walk dabs per second of every type at sizes 20 and 200
// (each walk dab becomes the type's pattern of drawn dabs, particles or a glyph), one 400-pixel
// dab with its rows on the "drawbitmap2" workers against the same dab on the calling thread, and
// an ST pen sample against 10,000 kept samples. Without drawing: a connecting-line sample against
// 10,000 stored points, the least painted point under dabs of 20 and 200 pixels, the ring and
// crossing-line patterns, a spreading particle advancing 40 pixels. Rates are dabs (or samples)
// per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "paint/base/task_mgr.h"
#include "paint/bitmap/be_bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_particles.h"
#include "paint/brush_engine/brush_type_families.h"
#include "paint/brush_engine/brush_type_letter.h"
#include "paint/brush_engine/brush_type_patterns.h"
#include "paint/brush_engine/brush_type_st.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

int next_rand() { return std::rand() & 0x7fff; }

void BM_connect_line_point(benchmark::State& state) {
    std::vector<line_point> stored;
    std::srand(5);
    for (int k = 0; k < 10000; ++k) stored.push_back({double(next_rand() % 2000), double(next_rand() % 2000), 4096});
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(connect_line_point(stored, {1000 + x, 1000, 4096}, 50, 100, next_rand));
        stored.pop_back();  // keep 10,000 stored points
        x += 0.25;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_connect_line_point);

void BM_least_painted_point(benchmark::State& state) {
    const double radius = static_cast<double>(state.range(0)) / 2;
    be_bitmap sheet(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) sheet.row(y)[x].alpha = static_cast<uint16_t>((x * 131 + y * 17) % 65281);
    double x = 250;
    for (auto _ : state) {
        benchmark::DoNotOptimize(least_painted_point(sheet, x, 256, radius));
        x = x > 260 ? 250 : x + 0.5;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_least_painted_point)->Arg(20)->Arg(200);

void BM_ring_and_line(benchmark::State& state) {
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring_positions({x - 3, 7}, {x, 10}, 10));
        benchmark::DoNotOptimize(cross_line_positions({x - 3, 7}, {x, 10}, 10));
        x += 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ring_and_line);

void BM_advance_particle(benchmark::State& state) {
    be_bitmap sheet(256, 256);
    c_particle p;
    p.radius = 5;
    for (auto _ : state) {
        p.x = 100;
        p.y = 100;
        advance_particle(p, 140, 100, sheet);
        benchmark::DoNotOptimize(p.x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_advance_particle);

// The dabs of the walk the types were given.
int64_t walk_dabs = 0;

// A type that counts the dabs of the walk it is given.
template <class T>
class Counting : public T {
public:
    void place_dab(double x, double y, double radius, dab_color colour) override {
        ++walk_dabs;
        T::place_dab(x, y, radius, colour);
    }
};

template <class T>
std::unique_ptr<c_brush_type> counting() {
    return std::make_unique<Counting<T>>();
}

const std::map<int, std::function<std::unique_ptr<c_brush_type>()>>& type_makers() {
    static const std::map<int, std::function<std::unique_ptr<c_brush_type>()>> makers = {
        {1, counting<c_bt_normal>}, {4, counting<c_bt_letter>}, {5, counting<c_bt_s1>},    {10, counting<c_bt_p1>},
        {11, counting<c_bt_p2>},    {12, counting<c_bt_p3>},    {13, counting<c_bt_p4>},   {100, counting<c_bt_p1b>},
        {203, counting<c_bt_t3>},   {204, counting<c_bt_t4>},   {205, counting<c_bt_t5>},  {206, counting<c_bt_t6>},
        {300, counting<c_bt_ST>},   {301, counting<c_bt_ST_line>},
    };
    return makers;
}

// A 1024 x 1024 picture with one layer, a published brush manager and an engine whose types
// count their walk dabs; a round 256-pixel tip, full opacity, spacing 20 / 128 of the radius.
struct Painter {
    Painter() : pic(get_tile_mgr(), kSide, kSide) {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        for (auto& type : engine.brush_types) {
            type = type_makers().at(type->type_id)();
            type->engine = &engine;
        }
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double dx = (x - 127.5) / 128, dy = (y - 127.5) / 128;
                tip.row(y)[x] = static_cast<uint16_t>(std::max(0.0, 255 * (1 - dx * dx - dy * dy)));
            }
        engine.set_tip_source(&tip);
        set(2, 256);
        set(3, 20);
        set(12, 0);
        params::letter_repeat = true;
        // Paint under the strokes, for the types that read it (the lifted tip, the least
        // painted point, the particles' stops, the connecting lines).
        brush().set_size(60, false);
        stroke(1, 64);
    }
    // One stroke of the type across the picture, in samples (a short one in the smoke run).
    void stroke(int type_id, int samples) {
        set(22, type_id);
        const double length = bench_smoke() ? 0.1 : 1.0;
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.pen_down(112, 300, 4096, 1);
        for (int i = 1; i <= samples; ++i)
            engine.pen_move(112 + i * length * 800 / samples, 300 + i * length * 400 / samples, 4096, 1 + i);
        engine.pen_up(112 + length * 800, 300 + length * 400, 4096, samples + 2);
        engine.end_stroke();
        pic.clear_undo();
    }
    c_brush& brush() const { return *mgr->current_brush(); }
    void set(int n, double v) const { mgr->set_param(mgr->current_brush(), n, v); }
    template <class T>
    Counting<T>* type(int id) {
        for (auto& t : engine.brush_types)
            if (t->type_id == id) return static_cast<Counting<T>*>(t.get());
        return nullptr;
    }
    static constexpr int kSide = 1024;
    SettingsFolder folder;
    PublishedBrushMgr mgr;
    BrushBitmap tip{256};  // a round tip falling off from the middle
    Pic pic;
    Layer* layer = nullptr;
    BrushEngine engine;
};

Painter& painter() {
    static Painter p;
    return p;
}

// One stroke a pass: 64 samples across the picture over paint (4 samples a tenth as long in the
// smoke run), the dab rows on the workers or on the calling thread; the sheet written back into
// the layer counts with the stroke (the copies of type 203 are drawn then).
void BM_type_walk_dabs(benchmark::State& state) {
    Painter& p = painter();
    const int id = static_cast<int>(state.range(0));
    p.brush().set_size(static_cast<double>(state.range(1)), false);
    p.engine.threaded_rows = state.range(2) != 0;
    const int64_t before = walk_dabs;
    for (auto _ : state) p.stroke(id, bench_smoke() ? 4 : 64);
    state.SetItemsProcessed(walk_dabs - before);
    p.engine.threaded_rows = true;
    p.set(22, 1);
}
BENCHMARK(BM_type_walk_dabs)
    ->ArgsProduct({{1, 4, 5, 10, 11, 12, 13, 100, 203, 204, 205, 206, 300, 301}, {20, 200}, {1, 0}})
    ->ArgNames({"type", "size", "threaded"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One 400-pixel dab through the whole dab stage: tip, coverage, rows, blur.
void BM_engine_dab_400(benchmark::State& state) {
    Painter& p = painter();
    const bool threaded = state.range(0) != 0;
    if (threaded && !get_task_mgr("drawbitmap2")) {
        state.SkipWithError("no workers on this machine");
        return;
    }
    p.engine.threaded_rows = threaded;
    p.set(22, 1);
    p.brush().set_size(400, false);
    p.engine.begin_stroke(&p.pic, nullptr, PAINT_BRUSH);
    c_brush_type* type = p.engine.current_type;
    double x = 500;
    for (auto _ : state) {
        type->draw_dab(x, 512, 200, type->current_color(), nullptr);
        x = x > 520 ? 500 : x + 0.5;
    }
    p.engine.end_stroke();
    p.pic.clear_undo();
    p.engine.threaded_rows = true;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(threaded ? "threaded" : "serial");
}
BENCHMARK(BM_engine_dab_400)->Arg(0)->Arg(1)->UseRealTime();

// An ST pen sample with 10,000 samples kept over the picture: the sample is walked to, its
// connections looked for among them and drawn to the few that lie on the paint under it.
void BM_st_sample_10000(benchmark::State& state) {
    Painter& p = painter();
    p.set(22, 300);
    p.set(60, 50);
    p.set(61, 100);
    p.brush().set_size(4, false);
    auto* st = p.type<c_bt_ST>(300);
    std::srand(11);
    p.engine.begin_stroke(&p.pic, nullptr, PAINT_BRUSH);
    st->points.clear();
    for (int k = 0; k < 10000; ++k) st->points.push_back({double(next_rand() % 1024), double(next_rand() % 1024), 4096});
    double x = 100, t = 1;
    p.engine.pen_down(x, 512, 4096, t);
    for (auto _ : state) {
        x = x > 900 ? 100 : x + 1;
        p.engine.pen_move(x, 512, 4096, ++t);
        st->points.pop_back();  // keep 10,000
    }
    p.engine.pen_up(x, 512, 4096, t + 1);
    p.engine.end_stroke();
    p.pic.clear_undo();
    p.set(22, 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_st_sample_10000);

}  // namespace
