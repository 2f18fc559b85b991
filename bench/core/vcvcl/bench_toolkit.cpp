// The toolkit's drawing: building the ring picker's anti-aliased hue ring at 360 x 360, and one
// full paint of a value slider (face, caption, groove, knob and value text) in its window.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "core/vcvcl/kvslider.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/v_hsv_ctrl2.h"
#include "platform/win32_qt.h"

namespace {

void start_toolkit() {
    static int argc = 1;
    static char name[] = "bench_toolkit";
    static char* argv[] = {name, nullptr};
    static const bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
        TApplication::create_global(nullptr);
        return true;
    }();
    (void)started;
}

void BM_BuildRing360(benchmark::State& state) {
    start_toolkit();
    v_hsv_ctrl2 picker;
    picker.set_size(360);
    for (auto _ : state) {
        picker.build_ring();
        benchmark::DoNotOptimize(picker.ring->bits.data());
    }
    state.SetItemsProcessed(state.iterations() * 360 * 360);
}
BENCHMARK(BM_BuildRing360)->Unit(benchmark::kMicrosecond);

void BM_SliderPaint(benchmark::State& state) {
    start_toolkit();
    QWidget host;
    host.resize(300, 40);
    TKVSlider2 slider;
    slider.set_bounds(0, 0, 200, 20);
    slider.set_range(1, 100);
    slider.set_value(42);
    slider.caption = "size";
    slider.set_parent_window(kvplatform::window_for_widget(&host));
    for (auto _ : state) {
        InvalidateRect(slider.window, nullptr, FALSE);
        UpdateWindow(slider.window);
    }
}
BENCHMARK(BM_SliderPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
