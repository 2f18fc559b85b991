// Opening the two longest command menus, the view menu and the alpha menu: every entry asks for
// its command's checked and enabled state, beside the 16 ms frame the opening must fit in
// (goal: under 1 ms each). The counter percent_of_frame gives each opening in percent of the
// frame.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/start/paint_app.h"
#include "app/window/main_window.h"
#include "app/window/window_manager.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

constexpr double kFrameSeconds = 0.016;

void start_qt()
{
    static int argc = 1;
    static char name[] = "bench_menu_show";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    (void)a;
}

// Opens and closes the window's top menu at the index (view 5, alpha 12) with a picture open.
void open_menu(benchmark::State& state, int index)
{
    start_qt();
    QTemporaryDir folder;
    set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
    auto object = std::make_unique<paint::c_paint_app>();
    object->new_picture(256, 256, 72, "");
    TKovralForm* form = object->ui_mgr->current_main_form();
    QMenu* menu = form->menuBar()->actions()[index]->menu();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        emit menu->aboutToShow();
        emit menu->aboutToHide();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_frame"] = seconds / double(state.iterations()) / kFrameSeconds * 100;
    state.counters["entries"] = menu->actions().size();
    object.reset();
    set_app_dir_string("");
}

void BM_ViewMenuShow(benchmark::State& state)
{
    open_menu(state, 5);
}
BENCHMARK(BM_ViewMenuShow)->Unit(benchmark::kMicrosecond);

void BM_AlphaMenuShow(benchmark::State& state)
{
    open_menu(state, 12);
}
BENCHMARK(BM_AlphaMenuShow)->Unit(benchmark::kMicrosecond);

// The limit: the frame an opening menu must fit in.
void BM_Frame(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
