// The document tabs' refresh as one idle step runs it: a window with 20 tabs whose titles do not
// change, beside the 16 ms tick of the idle timer (goal: under 1 % of it, 160 µs). The counter
// percent_of_tick gives each refresh in percent of that tick.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/start/paint_app.h"
#include "app/window/main_window.h"
#include "app/window/document_tabs.h"
#include "app/window/window_manager.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

constexpr double kTickSeconds = 0.016;

void start_qt()
{
    static int argc = 1;
    static char name[] = "bench_tabs";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    (void)a;
}

void BM_RefreshTwentyTabs(benchmark::State& state)
{
    start_qt();
    QTemporaryDir folder;
    set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
    auto object = std::make_unique<paint::c_paint_app>();
    for (int i = 0; i < 20; ++i)
        object->new_picture(64, 64, 72, "");
    TKVPages* pages = object->ui_mgr->current_main_form()->pages;
    pages->refresh_tabs();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        pages->refresh_tabs();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_tick"] = seconds / double(state.iterations()) / kTickSeconds * 100;
    state.counters["tabs"] = pages->pages.size();
    object.reset();
    set_app_dir_string("");
}
BENCHMARK(BM_RefreshTwentyTabs)->Unit(benchmark::kMicrosecond);

// The limit: the idle timer's tick the refresh runs in.
void BM_IdleTimerTick(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
}
BENCHMARK(BM_IdleTimerTick)->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
