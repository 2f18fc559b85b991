// Moving around the picture, side by side with what it must beat, in an offscreen 1920 x 1080
// window on a 3072 x 3072 picture of one patterned layer:
// - BM_hand_step/A: one hand-drag step of (7, 5) pixels (PicView::pan_by: the window's pixels
//   scrolled, the exposed 32 x 32 blocks rendered quick and blitted), at angle A degrees (0, 30);
//   the steps alternate direction so the view stays in place.
// - BM_quick_redraw/A: the whole view redrawn in its quick quality (every cell rendered and
//   blitted), as a drag would without pan_by. Goal: BM_hand_step at most a quarter of it.
// - BM_navigator_frame: a navigator of 200 x 200 following that view erases and redraws its frame
//   after a change of the view. Goal: under 1 ms, against the 16.7 ms of a 60 Hz frame
//   (reported as the counter frame_share, the part of such a frame it takes).
// Run: bench_navigation --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "bench_smoke.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/tcanvas.h"
#include "paint/canvas/navi_view.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "platform/win32_gdi.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

using namespace paint;

const int kSide = smoke_or(512, 3072), kWidth = smoke_or(320, 1920), kHeight = smoke_or(180, 1080);
constexpr int kNavi = 200;
constexpr double kFrameMs = 1000.0 / 60;

LRESULT WINAPI plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class window_host : public view_host {
public:
    window_host(HWND w, int width, int height, TCanvas* canvas = nullptr)
        : w_(w), width_(width), height_(height), canvas_(canvas) {}
    HWND window() const override { return w_; }
    bool has_parent() const override { return true; }
    int client_width() const override { return width_; }
    int client_height() const override { return height_; }
    TCanvas* canvas() const override { return canvas_; }

private:
    HWND w_;
    int width_, height_;
    TCanvas* canvas_;
};

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_navigation";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

HWND child_window(QWidget& top, int w, int h) {
    WNDCLASSA wc{0, plain_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_bench_navigation"};
    RegisterClassA(&wc);
    return CreateWindowExA(0, "kv_bench_navigation", "", WS_CHILD | WS_VISIBLE, 0, 0, w, h,
                           kvplatform::window_for_widget(&top), nullptr, nullptr, nullptr);
}

struct Scene {
    Scene() : pic(get_tile_mgr(), kSide, kSide) {
        TApplication::create_global(GetModuleHandleA(nullptr));
        Layer* layer = pic.layers.insert_new_layer(0);
        for (int r = 0; r < pic.rows; ++r)
            for (int c = 0; c < pic.cols; ++c) {
                layer->image->base->alloc_tile(c, r);
                auto* p = reinterpret_cast<uint32_t*>(layer->image->base->tile(c, r)->data);
                for (int i = 0; i < 64 * 64; ++i) {
                    const uint32_t x = 64 * c + i % 64, y = 64 * r + i / 64;
                    p[i] = 0xFF000000u | ((x * 5 + y) & 0xFF) | (((x / 16 + y / 16) & 1) * 0x7800) | ((y * 3 & 0xFF) << 16);
                }
            }
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
        top.resize(kWidth + kNavi, kHeight);
        window = child_window(top, kWidth, kHeight);
        host = std::make_unique<window_host>(window, kWidth, kHeight);
        view = std::make_unique<PicView>(host.get(), &pic);
        view->resize_buffers(kWidth, kHeight);
        view->high_quality_pass = 0;
        navi_window = child_window(top, kNavi, kNavi);
        navi_canvas = std::make_unique<TCanvas>(nullptr);
        navi_canvas->dc = GetDC(navi_window);
        navi_host = std::make_unique<window_host>(navi_window, kNavi, kNavi, navi_canvas.get());
        navi = std::make_unique<NaviView>(navi_host.get(), &pic);
        navi->resize_buffers(kNavi, kNavi);
        navi->set_main_view(view.get());
    }

    void show(double degrees) {
        view->navigating = 1;
        view->set_view(kSide / 2, kSide / 2, 1, degrees * M_PI / 180, true);
    }

    QApplication& app = application();
    SettingsFolder& folder = lasting_settings_folder();  // this fixture is never taken down
    Pic pic;
    QWidget top;
    HWND window = nullptr;
    std::unique_ptr<window_host> host;
    std::unique_ptr<PicView> view;
    HWND navi_window = nullptr;
    std::unique_ptr<TCanvas> navi_canvas;
    std::unique_ptr<window_host> navi_host;
    std::unique_ptr<NaviView> navi;
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

void BM_hand_step(benchmark::State& state) {
    Scene& s = scene();
    s.show(static_cast<double>(state.range(0)));
    int sign = 1;
    for (auto _ : state) {
        s.view->pan_by(7 * sign, 5 * sign);
        sign = -sign;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_hand_step)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_quick_redraw(benchmark::State& state) {
    Scene& s = scene();
    s.show(static_cast<double>(state.range(0)));
    for (auto _ : state) s.view->redraw_all();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_quick_redraw)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_navigator_frame(benchmark::State& state) {
    Scene& s = scene();
    s.show(30);
    int sign = 1;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.view->centre_x += 9 * sign;
        sign = -sign;
        s.navi->erase_view_frame();
        s.navi->draw_view_frame();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_share"] = spent.count() / static_cast<double>(state.iterations()) / kFrameMs;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_navigator_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
