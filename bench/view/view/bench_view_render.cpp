// Rendering a full 1920 x 1080 view of a 4096 x 4096 picture at zooms 1, 0.5, 0.37 and 3, angles
// 0 and 30 degrees, nearest (navigating), plain bilinear (one sample a pixel, like for like with
// pixman's bilinear filter) and smoothed (the quick pass's 2 x 2 supersampling, four bilinear
// samples a pixel), on one thread and on all workers, beside pixman's transformed composite of the
// same picture into the same window with its nearest and bilinear filters and, for the smoothed
// pass, its own smoothed filter: a separable convolution that integrates the bilinear picture over
// each window pixel (box over linear, two sub-pixel phases each way). At zoom 1 and 0.5 unturned
// the view copies (the composite, the half copy) whatever the filter. Also the latency from one
// changed tile to its cells blitted, and a full quick plus refined pass. The picture is made once:
// its composite is a cheap pattern and its reduced copies are reduced from it directly.
// scripts/bench-view-ratios prints the side-by-side table.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/view/pic_view.h"
#include "platform/win32_time.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

// A 512 x 512 picture in a 320 x 180 window in the smoke run.
const int kSide = smoke_or(512, 4096), kWidth = smoke_or(320, 1920), kHeight = smoke_or(180, 1080);

void fill_pattern(c_dib24& dib) {
    for (int y = 0; y < dib.height; ++y) {
        unsigned char* p = dib.pixel_ptr(0, y);
        for (int x = 0; x < dib.width * 3; ++x) p[x] = static_cast<unsigned char>(x * 7 + y * 13 + (x * y >> 5));
    }
}

Pic& picture() {
    static Pic* pic = [] {
        auto* p = new Pic(get_tile_mgr(), kSide, kSide);
        fill_pattern(*p->composite);
        const c_dib24* previous = p->composite.get();
        for (int scale : {2, 4, 8}) {
            auto* copy = const_cast<c_dib24*>(p->reduced_cache(scale)->dib());
            reduce_2x2(*previous, *copy, 0, 0, kSide / scale, kSide / scale);
            previous = copy;
        }
        return p;
    }();
    return *pic;
}

enum class filter { nearest, bilinear, smooth };

std::unique_ptr<PicView> make_view(double zoom, double degrees, filter kind, bool workers) {
    auto view = std::make_unique<PicView>(nullptr, &picture());
    view->suspended = 1;  // no render while it is set up
    view->resize_buffers(kWidth, kHeight);
    view->suspended = 0;
    view->set_view(kSide / 2, kSide / 2, zoom, degrees * M_PI / 180, false);
    view->navigating = kind == filter::nearest;
    view->quick_supersampling = kind == filter::smooth;
    view->inline_render = !workers;
    return view;
}

void BM_View(benchmark::State& state, double zoom, double degrees, filter kind, bool workers) {
    const auto view = make_view(zoom, degrees, kind, workers);
    const auto frame = [&] {
        view->mark_all_cells_dirty();
        view->update_rect(0, 0, kWidth, kHeight, 0);
    };
    frame();  // the buffers' first touch is not part of a frame
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Pixman(benchmark::State& state, double zoom, double degrees, filter kind) {
    Pic& pic = picture();
    c_dib24& composite = *pic.composite;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_r8g8b8, composite.width, composite.height,
                                                   reinterpret_cast<uint32_t*>(composite.bits), composite.stride);
    c_dib24 out;
    out.create(kWidth, kHeight);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(out.bits), out.stride);
    // Window to picture: centre the window on the picture's centre, turn and scale.
    const double a = degrees * M_PI / 180, c = std::cos(a) / zoom, s = std::sin(a) / zoom;
    const double tx = kSide / 2.0 - (c * kWidth / 2 - s * kHeight / 2), ty = kSide / 2.0 - (s * kWidth / 2 + c * kHeight / 2);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-s);
    t.matrix[0][2] = pixman_double_to_fixed(tx);
    t.matrix[1][0] = pixman_double_to_fixed(s);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(ty);
    pixman_image_set_transform(src, &t);
    if (kind == filter::smooth) {
        int count = 0;
        const pixman_fixed_t scale = pixman_double_to_fixed(1 / zoom);
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &count, scale, scale, PIXMAN_KERNEL_LINEAR, PIXMAN_KERNEL_LINEAR, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
        free(params);
    } else {
        pixman_image_set_filter(src, kind == filter::nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    const auto frame = [&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight); };
    frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    pixman_image_unref(dst);
    pixman_image_unref(src);
}

// One changed tile in the middle of the window, to its cells rendered, copied and blitted by a
// timed update with budget left: just after a view change they are rendered quickly; once the
// view has rested (as while painting) they are rendered refined at once.
void BM_ChangedTileLatency(benchmark::State& state, bool rested, bool workers) {
    const auto view = make_view(1, 30, filter::smooth, workers);
    const auto update = [&] {
        view->last_change_time = timeGetTime() - (rested ? 1000 : 0);
        int budget = 1000;
        bool done = true;
        view->timed_update(&budget, &done);
    };
    update();  // the whole window, in the state the timed updates find it
    for (auto _ : state) {
        picture().mark_tile_changed(nullptr, kSide / 128, kSide / 128);
        update();
    }
}

// Every cell rendered quickly, then refined.
void BM_QuickAndRefinedPass(benchmark::State& state, bool workers) {
    const auto view = make_view(0.37, 30, filter::smooth, workers);
    for (auto _ : state) {
        view->mark_all_cells_dirty();
        view->last_change_time = timeGetTime() - 1000;
        view->update_rect(0, 0, kWidth, kHeight, 0);
        view->update_rect(0, 0, kWidth, kHeight, 1000000);
    }
}

void register_all() {
    for (double zoom : {1.0, 0.5, 0.37, 3.0})
        for (double degrees : {0.0, 30.0}) {
            const std::string at = "/zoom:" + std::to_string(zoom).substr(0, 4) + "/deg:" + std::to_string(int(degrees));
            for (const auto& [kind, name] : {std::pair{filter::nearest, "/nearest"}, std::pair{filter::bilinear, "/bilinear"},
                                             std::pair{filter::smooth, "/smooth"}})
                for (bool workers : {false, true})
                    benchmark::RegisterBenchmark(("BM_View" + at + name + (workers ? "/workers" : "/one_thread")).c_str(),
                                                 BM_View, zoom, degrees, kind, workers)->Unit(benchmark::kMillisecond)->UseRealTime();
            for (const auto& [kind, name] : {std::pair{filter::nearest, "/nearest"}, std::pair{filter::bilinear, "/bilinear"},
                                             std::pair{filter::smooth, "/smooth"}})
                benchmark::RegisterBenchmark(("BM_Pixman" + at + name).c_str(), BM_Pixman, zoom, degrees, kind)
                    ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    for (bool workers : {false, true}) {
        const std::string threads = workers ? "/workers" : "/one_thread";
        for (bool rested : {false, true})
            benchmark::RegisterBenchmark(("BM_ChangedTileLatency" + std::string(rested ? "/refined" : "/quick") + threads).c_str(),
                                         BM_ChangedTileLatency, rested, workers)
                ->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark(("BM_QuickAndRefinedPass" + threads).c_str(), BM_QuickAndRefinedPass, workers)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

const int registered = (register_all(), 0);

}  // namespace
