// The lasso and the ellipse's rubber band through a canvas window of 1920 x 1080 (offscreen) on a
// 4096 x 4096 picture, against the 1 ms between the events of a 1000 Hz mouse:
// - BM_lasso_drag: a freehand lasso of 5000 drag events (CanvasView::mouse_move: the point
//   appended to the work path, the overlay path refreshed, the cells under the new segment
//   blitted with the overlays drawn), per event.
// - BM_lasso_point/N: one drag event when the lasso already holds N points (100, 5000). The
//   overlay takes a copy of the whole path at every point, so the 5000th costs more than the
//   100th. Goal: the 5000th under 1 ms.
// - BM_ellipse_band_step: one drag of the ellipse tool, i.e. the 1000-pixel ellipse shown taken
//   off and the next one drawn in the rubber-band mode. Goal: under 1 ms.
// Run: bench_canvas_shapes --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <memory>

#include "bench_smoke.h"
#include "paint/color/color_mgr.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/twinhost.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/canvas/tcui.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_qt.h"

namespace {

using namespace paint;

const int kSide = smoke_or(512, 4096), kWidth = smoke_or(480, 1920), kHeight = smoke_or(270, 1080);
const int kLassoPoints = smoke_or(500, 5000);

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_canvas_shapes";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* made = new QApplication(argc, argv);
        TApplication::create_global(nullptr);
        return made;
    }();
    return *app;
}

// The i-th point of a lasso wandering over the window: a spiral of 5000 events about 2 pixels
// apart.
QPoint lasso_point(int i)
{
    const double t = i * 0.0008;
    const double r = (kHeight / 2 - 20) * (0.4 + 0.6 * (i % 2500) / 2500.0);
    return {static_cast<int>(kWidth / 2 + r * std::cos(t * 2 * M_PI)),
            static_cast<int>(kHeight / 2 + r * std::sin(t * 2 * M_PI))};
}

// The picture, its canvas window in a widget, the engine and the tool state.
struct canvas {
    canvas() : pic(get_tile_mgr(), kSide, kSide)
    {
        set_color_mgr(&colours);
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        set_brush_engine(&engine);
        data.init_default_key_data();
        set_tool_data(&data);
        set_current_pic(&pic);
        top.resize(kWidth, kHeight);
        top.show();
        holder = std::make_unique<c_view>(&pic, 0);
        view = holder->canvas_view;
        hosted = std::make_unique<TWinHost>(holder->window, &top);
        hosted->resize(kWidth, kHeight);
        hosted->show();
        view->set_view(kSide / 2.0, kSide / 2.0, 1, 0, false);
        view->high_quality_pass = 0;
        set_current_canvas_view(view);
        int budget = 100000;
        bool done = true;
        view->timed_update(&budget, &done);
    }
    ~canvas()
    {
        set_current_canvas_view(nullptr);
        holder.reset();
        hosted.reset();
        set_current_pic(nullptr);
        set_tool_data(nullptr);
        set_brush_engine(nullptr);
        set_color_mgr(nullptr);
    }
    // A lasso pressed at the first point and dragged through the next n - 1.
    void lasso_to(int n)
    {
        data.set_tool(TOOL_LASSO);
        const QPoint first = lasso_point(0);
        view->mouse_down(0, first.x(), first.y());
        for (int i = 1; i < n; ++i) {
            const QPoint p = lasso_point(i);
            view->mouse_move(p.x(), p.y());
        }
    }
    // The lasso dropped without applying it.
    void drop_lasso()
    {
        view->tools->lasso_open = 0;
        view->tools->lasso_pressing = 0;
        view->left_held = false;
        pic.new_work_path();
        pic.set_running_command(0, nullptr);
        view->clear_canvas_path();
    }

    QApplication& app = application();
    ColorMgr colours;
    SettingsFolder& folder = lasting_settings_folder();  // this fixture is never taken down
    PublishedBrushMgr mgr;
    Pic pic;
    Layer* layer = nullptr;
    BrushEngine engine;
    c_tool_data data;
    QWidget top;
    std::unique_ptr<c_view> holder;
    CanvasView* view = nullptr;
    std::unique_ptr<TWinHost> hosted;
};

canvas& shared_canvas()
{
    static canvas* c = new canvas();
    return *c;
}

void BM_lasso_drag(benchmark::State& state)
{
    canvas& c = shared_canvas();
    for (auto _ : state) {
        state.PauseTiming();
        c.lasso_to(1);
        state.ResumeTiming();
        for (int i = 1; i < kLassoPoints; ++i) {
            const QPoint p = lasso_point(i);
            c.view->mouse_move(p.x(), p.y());
        }
        state.PauseTiming();
        c.drop_lasso();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kLassoPoints - 1));
}
BENCHMARK(BM_lasso_drag)->Unit(benchmark::kMillisecond);

void BM_lasso_point(benchmark::State& state)
{
    canvas& c = shared_canvas();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        c.lasso_to(n - 1);
        const QPoint p = lasso_point(n - 1);
        const auto start = std::chrono::steady_clock::now();
        c.view->mouse_move(p.x(), p.y());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        c.drop_lasso();
    }
}
BENCHMARK(BM_lasso_point)->Arg(100)->Arg(kLassoPoints)->UseManualTime()->Iterations(smoke_or(1, 20))->Unit(benchmark::kMicrosecond);

void BM_ellipse_band_step(benchmark::State& state)
{
    canvas& c = shared_canvas();
    c.data.set_tool(TOOL_BRUSH);
    c.data.set_stroke_mode(5);
    c_ctools& tools = *c.view->tools;
    const int x0 = kWidth / 2 - smoke_or(100, 500), y0 = kHeight / 2 - smoke_or(100, 500);
    c.view->press_tool = TOOL_BRUSH;
    tools.ellipse_press(x0, y0, 0);
    int step = 0;
    for (auto _ : state) {
        // A 1000 x 1000 ellipse give or take a pixel.
        const int d = smoke_or(200, 1000) + (step++ & 1);
        tools.ellipse_drag(x0 + d, y0 + d);
    }
    tools.erase_ellipse_preview();
    c.view->rubber_band_shown = 0;
    c.pic.set_running_command(0, nullptr);
    c.view->press_tool = 0;
}
BENCHMARK(BM_ellipse_band_step)->Unit(benchmark::kMicrosecond);

}  // namespace
