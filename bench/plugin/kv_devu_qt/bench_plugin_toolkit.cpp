// The plug-in toolkit's hot paths on a layer list of 1,000 rows in a scrolled container of
// 300 x 800 (40 rows in view): hit testing (goal under 5 us; the walk stops at the first hit),
// the paint traversal into the view with a recording back end beside painting only the rows in
// view (goal within 2 times), and an idle tick over 1,000 handlers that return at once (goal
// under 50 us).
//   build/bench/bench_plugin_toolkit --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_smoke.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lcontainer.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "plugin/kv_devu_qt/recording_graphics.h"

namespace {

using namespace kvdevu;
using kvdevu_test::RecordingGraphics;

constexpr float kRowHeight = 20;

// A row as the layer list shows one: a background, an eye icon and a name.
class Row : public LControl {
public:
    explicit Row(int index) : name("Layer " + std::to_string(index)) {
        dock = 0;  // placed by the benchmark, not by the container
        height = kRowHeight;
    }
    void on_paint(LGraphics* g) override {
        g->fill_rect({0, 0, width, height}, {1, 1, 1, 1});
        g->draw_text(name, {24, 0, width - 24, height}, {0, 0, 0, 1}, 0, nullptr);
    }
    std::string name;
};

class Eye : public LControl {
public:
    void on_paint(LGraphics* g) override { g->draw_rect({0, 0, width, height}, {0, 0, 0, 1}); }
};

struct Tree {
    KvpWindowBinding binding{};
    std::shared_ptr<LRootControl> root;
    std::shared_ptr<LContainer> view;
    std::shared_ptr<RecordingGraphics> back = std::make_shared<RecordingGraphics>();
    std::shared_ptr<LGraphics> g = std::make_shared<LGraphics>(back);

    // Rows first..last-1 at their places in a list of `total`, scrolled to `scroll`.
    Tree(int first, int last, float scroll) {
        root = std::make_shared<LRootControl>(&binding);
        root->set_rect({0, 0, 304, 804});
        view = std::make_shared<LContainer>();
        view->dock = 5;
        root->add_child(view);
        for (int i = first; i < last; ++i) {
            auto row = std::make_shared<Row>(i);
            view->add_child(row);
            row->set_rect({0, i * kRowHeight, 300, kRowHeight});
            auto eye = std::make_shared<Eye>();
            row->add_child(eye);
            eye->set_rect({2, 2, 16, 16});
        }
        paint();  // the first pass lays out and makes resources
        view->scroll_y = scroll;
    }

    void paint() {
        back->calls.clear();
        g->origin = {0, 0};
        g->clip = {0, 0, root->width, root->height};
        root->paint(g.get());
    }
};

constexpr int kRows = 1000;
constexpr float kScroll = 500 * kRowHeight;  // the middle of the list in view

void BM_HitTestMiddle(benchmark::State& state) {
    Tree tree(0, kRows, kScroll);
    for (auto _ : state) benchmark::DoNotOptimize(tree.root->hit_test(150, 400));
}
BENCHMARK(BM_HitTestMiddle)->Unit(benchmark::kMicrosecond);

// Scrolled to the top: the walk from the last row passes every row below the view.
void BM_HitTestTop(benchmark::State& state) {
    Tree tree(0, kRows, 0);
    for (auto _ : state) benchmark::DoNotOptimize(tree.root->hit_test(150, 10));
}
BENCHMARK(BM_HitTestTop)->Unit(benchmark::kMicrosecond);

void BM_PaintTraversal1000Rows(benchmark::State& state) {
    Tree tree(0, kRows, kScroll);
    for (auto _ : state) tree.paint();
    state.counters["calls"] = static_cast<double>(tree.back->calls.size());
}
BENCHMARK(BM_PaintTraversal1000Rows)->Unit(benchmark::kMicrosecond);

// The peer: the same view holding only the 40 rows it shows.
void BM_PaintRowsInViewOnly(benchmark::State& state) {
    Tree tree(500, 540, kScroll);
    for (auto _ : state) tree.paint();
    state.counters["calls"] = static_cast<double>(tree.back->calls.size());
}
BENCHMARK(BM_PaintRowsInViewOnly)->Unit(benchmark::kMicrosecond);

class Quiet : public IdleHandler {
public:
    void on_idle(const LIdleEvent* e) override { benchmark::DoNotOptimize(e); }
};

void BM_IdleTick1000Handlers(benchmark::State& state) {
    LControlManager manager;
    std::vector<std::unique_ptr<Quiet>> handlers;
    for (int i = 0; i < smoke_or(10, 1000); ++i) handlers.push_back(std::make_unique<Quiet>());
    const KvDevuIdleRecord record{0, 0, 0};
    for (auto _ : state) idle_tick(record);
}
BENCHMARK(BM_IdleTick1000Handlers)->Unit(benchmark::kMicrosecond);

}  // namespace
