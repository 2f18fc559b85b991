// From one mouse move of a 30-pixel brush on a 4096 x 4096 picture of 20 layers until its cells
// are blitted to an offscreen 1920 x 1080 window at zoom 1: the dab goes into the working sheet,
// the sheet is written back (its tiles marked for the view), then the view's timed update brings
// the visible tiles up to date and blits the changed cells. The row-batched update (one
// Pic::update_tiles per visible tile row) against the per-tile path it replaced (Pic::update_tile
// four times per visible column, the tile versions taken per column), with the compositing and
// the cells on one thread (argument 0) and on all workers (argument 1). Every layer is half
// transparent, so each tile blends all twenty. The view_update pair times the update alone (the
// move, the same in both, left out); the forty_tiles pair the update after a change across 40
// tiles (two tile rows of 20).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/compositor.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

const int kSide = smoke_or(512, 4096), kWidth = smoke_or(320, 1920), kHeight = smoke_or(180, 1080);
constexpr int kLayers = 20;

LRESULT WINAPI plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class window_host : public view_host {
public:
    explicit window_host(HWND w) : w_(w) {}
    HWND window() const override { return w_; }
    bool has_parent() const override { return true; }
    int client_width() const override { return kWidth; }
    int client_height() const override { return kHeight; }

private:
    HWND w_;
};

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_view_tile_update";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The picture, its view in a window and a brush engine in the middle of a stroke.
struct Scene {
    Scene() : pic(get_tile_mgr(), kSide, kSide) {
        std::mt19937 rng(5);
        const int c0 = (kSide - kWidth) / 2 / 64, c1 = (kSide + kWidth) / 2 / 64 + 1;
        const int r0 = (kSide - kHeight) / 2 / 64, r1 = (kSide + kHeight) / 2 / 64 + 1;
        for (int k = 0; k < kLayers; ++k) {
            Layer* layer = pic.layers.insert_new_layer(k);
            for (int r = r0; r < r1; ++r)
                for (int c = c0; c < c1; ++c) {
                    layer->image->base->alloc_tile(c, r);
                    auto* p = reinterpret_cast<uint32_t*>(layer->image->base->tile(c, r)->data);
                    for (int i = 0; i < 64 * 64; ++i) p[i] = (rng() & 0x00FFFFFFu) | 0x80000000u;
                }
            if (k == kLayers - 1) pic.set_current_layer(layer);
        }
        pic.rebuild_tree();
        pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
        top.resize(kWidth, kHeight);
        WNDCLASSA wc{0, plain_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_bench_view_tiles"};
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "kv_bench_view_tiles", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                 kvplatform::window_for_widget(&top), nullptr, nullptr, nullptr);
        host = std::make_unique<window_host>(window);
        view = std::make_unique<PicView>(host.get(), &pic);
        view->resize_buffers(kWidth, kHeight);
        view->set_view(kSide / 2, kSide / 2, 1, 0, false);
        view->high_quality_pass = 0;
        mgr->set_param(mgr->current_brush(), 2, 256);
        mgr->current_brush()->set_size(30, false);
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.pen_down(x(), y(), 4096, 1);
        settle(true);
    }

    // The next point of a circle inside the window, eight pixels on.
    double x() const { return kSide / 2 + (kHeight / 2 - 40) * std::cos(step * 8.0 / (kHeight / 2 - 40)); }
    double y() const { return kSide / 2 + (kHeight / 2 - 40) * std::sin(step * 8.0 / (kHeight / 2 - 40)); }

    // One mouse move: the dab into the sheet and the sheet written back.
    void move() {
        ++step;
        engine.pen_move(x(), y(), 4096, 1 + step);
        pic.flush_sheet();
    }

    // A change across 40 tiles of the current layer (two tile rows of 20 in the window), as a
    // long stroke or a layer operation leaves them.
    void band() {
        Layer* layer = pic.current_layer();
        const int c0 = (kSide - kWidth) / 2 / 64 + 1, r0 = kSide / 2 / 64;
        for (int r = r0; r < r0 + 2; ++r)
            for (int c = c0; c < c0 + smoke_or(4, 20); ++c) pic.mark_tile_changed(layer, c, r);
    }

    // The view brought up to date: batched (the view's own timed update) or tile by tile.
    void settle(bool batched) {
        if (batched) {
            int budget = 1000;
            bool done = true;
            view->timed_update(&budget, &done);
            return;
        }
        const double corners[4][2] = {{0, 0}, {double(kWidth), 0}, {double(kWidth), double(kHeight)}, {0, double(kHeight)}};
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const auto& corner : corners) {
            double q[2];
            view->screen_to_picture(corner[0], corner[1], q);
            for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], q[k]), hi[k] = std::max(hi[k], q[k]);
        }
        const int c0 = std::max(0, int(lo[0]) / 64), c1 = std::min(pic.cols, int(hi[0]) / 64 + 1);
        const int r0 = std::max(0, int(lo[1]) / 64), r1 = std::min(pic.rows, int(hi[1]) / 64 + 1);
        for (int i = r0; i < r1; ++i)
            for (int c = c0; c < c1; ++c) {
                pic.update_tile(c, i, TILE_DIRTY_VIEW);
                pic.update_tile(c + 1, i, TILE_DIRTY_VIEW);
                pic.update_tile(c + 1, i + 1, TILE_DIRTY_VIEW);
                pic.update_tile(c, i + 1, TILE_DIRTY_VIEW);
            }
        view->refresh_after_recomposite();
    }

    QApplication& app = application();
    SettingsFolder& folder = lasting_settings_folder();  // this fixture is never taken down
    PublishedBrushMgr mgr;
    Pic pic;
    BrushEngine engine;
    QWidget top;
    HWND window = nullptr;
    std::unique_ptr<window_host> host;
    std::unique_ptr<PicView> view;
    int step = 0;
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

// With whole: the move and the update timed; else the update alone.
void run(benchmark::State& state, bool batched, bool whole, bool forty_tiles = false) {
    Scene& s = scene();
    const bool workers = state.range(0) != 0;
    if (workers) reset_blend_task_mgr();
    else set_blend_task_mgr(nullptr);
    s.view->inline_render = !workers;
    for (auto _ : state) {
        if (!whole) state.PauseTiming();
        if (forty_tiles) s.band();
        else s.move();
        if (!whole) state.ResumeTiming();
        s.settle(batched);
    }
    reset_blend_task_mgr();
}

void BM_move_to_blit_row_batched(benchmark::State& state) { run(state, true, true); }
void BM_move_to_blit_per_tile(benchmark::State& state) { run(state, false, true); }
void BM_view_update_row_batched(benchmark::State& state) { run(state, true, false); }
void BM_view_update_per_tile(benchmark::State& state) { run(state, false, false); }
void BM_forty_tiles_row_batched(benchmark::State& state) { run(state, true, false, true); }
void BM_forty_tiles_per_tile(benchmark::State& state) { run(state, false, false, true); }
BENCHMARK(BM_move_to_blit_row_batched)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_move_to_blit_per_tile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_view_update_row_batched)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_view_update_per_tile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_forty_tiles_row_batched)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_forty_tiles_per_tile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
