// The panels' ring-and-triangle picker at 300 x 300 beside the native toolkit's picker of the
// same size, in three cases: the first paint (ring image and triangle map made), the paint after
// a colour change (the triangle recoloured) and a plain repaint. Goal: within 1.5 times the
// toolkit's picker in each case, and the recolouring paint under 2 ms.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

#include "bench_qt.h"
#include "app/panels/colour/color_controls.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/v_hsv_ctrl2.h"
#include "paint/color/color_mgr.h"
#include "platform/win32_qt.h"

namespace {

constexpr int kSide = 300;

// The Qt application and the toolkit, before any widget.
struct Started {
    Started()
    {
        start_offscreen_qt("bench_hsv_ctrl");
        TApplication::create_global(nullptr);
    }
};

struct Fixture : Started {
    Fixture()
    {
        paint::set_color_mgr(&colours);
        colours.set_select_hsv(paint::Hsv{200, 150, 180});
        host.resize(kSide + 20, kSide + 20);
    }
    paint::ColorMgr colours;
    QWidget host;
};

Fixture& fixture()
{
    static Fixture* f = new Fixture();
    return *f;
}

// The panel's picker painting into an image as it paints into its window.
struct PanelPicker {
    PanelPicker() : target(kSide, kSide, QImage::Format_RGB32) { picker.set_size(kSide); }
    void paint() { picker.render(&target); }
    Fixture& started = fixture();  // before the widget
    FHsvCtrl picker;
    QImage target;
};

struct ToolkitPicker {
    Fixture& started = fixture();
    ToolkitPicker()
    {
        picker.set_size(kSide);
        picker.set_parent_window(kvplatform::window_for_widget(&fixture().host));
    }
    void paint()
    {
        InvalidateRect(picker.window, nullptr, FALSE);
        UpdateWindow(picker.window);
    }
    v_hsv_ctrl2 picker;
};

int next_hue()
{
    static int hue = 0;
    hue = (hue + 37) % 360;
    return hue;
}

void BM_PanelFirstPaint(benchmark::State& state)
{
    PanelPicker p;
    for (auto _ : state) {
        p.picker.on_resize(kSide, kSide);
        p.paint();
    }
}
BENCHMARK(BM_PanelFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_ToolkitFirstPaint(benchmark::State& state)
{
    ToolkitPicker p;
    for (auto _ : state) {
        p.picker.on_resize();
        p.picker.request_redraw();
        p.paint();
    }
}
BENCHMARK(BM_ToolkitFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_PanelRecolour(benchmark::State& state)
{
    PanelPicker p;
    p.paint();
    for (auto _ : state) {
        fixture().colours.set_select_hsv(paint::Hsv{next_hue(), 150, 180});
        p.paint();
    }
}
BENCHMARK(BM_PanelRecolour)->Unit(benchmark::kMicrosecond);

void BM_ToolkitRecolour(benchmark::State& state)
{
    ToolkitPicker p;
    p.paint();
    for (auto _ : state) {
        fixture().colours.set_select_hsv(paint::Hsv{next_hue(), 150, 180});
        p.paint();
    }
}
BENCHMARK(BM_ToolkitRecolour)->Unit(benchmark::kMicrosecond);

void BM_PanelRepaint(benchmark::State& state)
{
    PanelPicker p;
    p.paint();
    for (auto _ : state)
        p.paint();
}
BENCHMARK(BM_PanelRepaint)->Unit(benchmark::kMicrosecond);

void BM_ToolkitRepaint(benchmark::State& state)
{
    ToolkitPicker p;
    p.paint();
    for (auto _ : state)
        p.paint();
}
BENCHMARK(BM_ToolkitRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
