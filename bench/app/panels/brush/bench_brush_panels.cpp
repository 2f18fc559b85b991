// One drag step of the opacity bar with the six brush panels built (every bound control told,
// repaints queued), beside the same set_current_brush_param with no control registered (goal:
// under 0.2 ms added a step); and the tip grid's layout after a folder choice with 2,000 tips
// (goal: under 2 ms).
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/start/paint_app.h"
#include "app/panels/dock_panel.h"
#include "app/panels/brush/tip_picker.h"
#include "app/panels/brush/brush_controls.h"
#include "bench_smoke.h"
#include "paint/brush/brush_mgr.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

// The benchmarks share one application object, so brush parameters and tip sources changed by one
// run are still there for the next. Members are destroyed in reverse order: the application object
// goes first, then its folder, and QApplication last.
struct Fixture {
    Fixture()
    {
        // QApplication keeps references to argc and argv, so they must outlive it; hence the
        // statics.
        static int argc = 1;
        static char name[] = "bench_brush_panels";
        static char* argv[] = {name, nullptr};
        // Must come before QApplication is constructed, which picks its platform then; the 0 keeps
        // a value already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qapp = std::make_unique<QApplication>(argc, argv);
        set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
        app = std::make_unique<paint::c_paint_app>();
    }

    std::unique_ptr<QApplication> qapp;
    QTemporaryDir folder;
    std::unique_ptr<paint::c_paint_app> app;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpacityStepBare(benchmark::State& state)
{
    fixture();
    double v = 0;
    for (auto _ : state) {
        set_current_brush_param(2, v);
        // Runs through 0 to 256 and wraps, so each step passes a value different from the last.
        v = v >= 256 ? 0 : v + 1;
    }
}
BENCHMARK(BM_OpacityStepBare)->Unit(benchmark::kMicrosecond);

void BM_OpacityStepWithSixPanels(benchmark::State& state)
{
    fixture();
    std::vector<std::unique_ptr<OrvoPanel>> panels;
    for (const char* name : {"brush_panel", "brush_rot_panel", "brush_mix_panel", "brush_prs_panel",
                             "brush_prs_curve_panel", "brush_ex_panel"}) {
        panels.push_back(std::make_unique<OrvoPanel>(nullptr));
        panels.back()->build_content(name);
        panels.back()->resize(220, 600);
        panels.back()->show();
    }
    // Handles the events of showing the panels before timing starts; the loop itself runs no
    // events, so queued repaints are not painted in it.
    QApplication::processEvents();
    // The item is found by position, so the cast and the parameter number, the same 2 as in the
    // bare benchmark, stop a changed panel layout from timing another control.
    auto* opacity = dynamic_cast<CBrushSlider*>(panels[0]->items[3]->widget);
    if (!opacity || opacity->number != 2) {
        state.SkipWithError("no opacity bar");
        return;
    }
    int x = 0;
    for (auto _ : state) {
        opacity->set_value_at(x);
        x = x >= opacity->width() ? 0 : x + 1;
    }
    state.counters["listeners"] = get_brush_mgr()->listeners.size();
}
BENCHMARK(BM_OpacityStepWithSixPanels)->Unit(benchmark::kMicrosecond);

void BM_TipGridFolderChoice(benchmark::State& state)
{
    fixture();
    paint::c_brush_mgr& mgr = *get_brush_mgr();
    const int tips = smoke_or(50, 2000);
    // Counts the sources already there, so a repeated call of this function adds none.
    while (mgr.bitmap_sources.size() < tips) {
        const int i = mgr.bitmap_sources.size();
        mgr.add_bitmap_source("t" + std::to_string(i), "none", i % 2 ? "sub" : "/");
    }
    QBrushBitmapCtrl grid;
    grid.resize(200, 400);
    grid.show();
    QApplication::processEvents();
    bool sub = false;
    for (auto _ : state) {
        // Alternates the folder so that no call repeats the previous filter.
        sub = !sub;
        grid.set_filter(sub ? "sub" : "all");
    }
    state.counters["tips"] = tips;
}
BENCHMARK(BM_TipGridFolderChoice)->Unit(benchmark::kMicrosecond);

}  // namespace
