// The brush outline ghosts that every mouse move rebuilds, in an offscreen 1920 x 1080 canvas
// view at zoom 1 with the brush tool and its circle option on, side by side in one run:
// - BM_mouse_move/1: a move without symmetry (one outline at the cursor).
// - BM_mouse_move/60: a move with rotational symmetry 60 and the mirror on (120 outlines
//   rebuilt and their rectangles marked).
// The counter frame_share is the part of a 240 Hz display frame (4 ms) one move takes. Goal: a
// move at symmetry 60 under 4 ms, that is frame_share below 1.
// Run: bench_ghosts --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "bench_smoke.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/tcanvas.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/view/view_host.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

using namespace paint;

const int kWidth = smoke_or(320, 1920), kHeight = smoke_or(180, 1080);
constexpr double kFrameMs = 1000.0 / 240;

LRESULT WINAPI plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class window_host : public view_host {
public:
    window_host(HWND w, TCanvas* canvas) : w_(w), canvas_(canvas) {}
    HWND window() const override { return w_; }
    bool has_parent() const override { return true; }
    int client_width() const override { return kWidth; }
    int client_height() const override { return kHeight; }
    TCanvas* canvas() const override { return canvas_; }

private:
    HWND w_;
    TCanvas* canvas_;
};

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_ghosts";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct Scene {
    Scene() : pic(get_tile_mgr(), 2048, 2048)
    {
        TApplication::create_global(GetModuleHandleA(nullptr));
        Layer* layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
        WNDCLASSA wc{0, plain_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_bench_ghosts"};
        RegisterClassA(&wc);
        top.resize(kWidth, kHeight);
        window = CreateWindowExA(0, "kv_bench_ghosts", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                 kvplatform::window_for_widget(&top), nullptr, nullptr, nullptr);
        canvas = std::make_unique<TCanvas>(nullptr);
        host = std::make_unique<window_host>(window, canvas.get());
        view = std::make_unique<CanvasView>(host.get(), canvas.get(), &pic);
        view->resize_buffers(kWidth, kHeight);
        view->set_view(1024, 1024, 1, 0, false);
        view->set_tool_mode(TOOL_BRUSH);
        view->rot_symmetry_centre_x = 1024;
        view->rot_symmetry_centre_y = 1024;
        set_current_canvas_view(view.get());
        brushes->select_tool_brush(TOOL_BRUSH);
        brushes->set_param(brushes->current_brush(), 33, 1);
        brushes->current_brush()->set_size(30, false);
    }

    QApplication& app = application();
    SettingsFolder& folder = lasting_settings_folder();  // this fixture is never taken down
    PublishedBrushMgr brushes;
    Pic pic;
    QWidget top;
    HWND window = nullptr;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<window_host> host;
    std::unique_ptr<CanvasView> view;
};

Scene& scene()
{
    static Scene* s = new Scene();
    return *s;
}

void BM_mouse_move(benchmark::State& state)
{
    Scene& s = scene();
    params::rot_symmetry = static_cast<int>(state.range(0));
    params::mirror_on = state.range(0) > 1;
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.view->mouse_move(kWidth / 2 + 200 + (step & 7), kHeight / 2 + 100 + (step & 3));
        ++step;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_share"] = spent.count() / static_cast<double>(state.iterations()) / kFrameMs;
    state.SetItemsProcessed(state.iterations());
    params::rot_symmetry = 1;
    params::mirror_on = false;
}
BENCHMARK(BM_mouse_move)->Arg(1)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
