// The application's idle step with nothing to do, and with twenty idle handlers that return at
// once, beside the 16 ms tick of the idle timer it runs in (goal: under 1 % of the tick). The
// counter percent_of_tick gives each step's time in percent of that tick.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "app/start/paint_app.h"
#include "app/base/idle_handler.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

constexpr double kTickSeconds = 0.016;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_idle_step";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *a;
}

// An application object in a fresh program folder.
struct Application {
    Application()
    {
        app();
        set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
        object = std::make_unique<paint::c_paint_app>();
    }
    ~Application()
    {
        object.reset();
        set_app_dir_string("");
    }
    QTemporaryDir folder;
    std::unique_ptr<paint::c_paint_app> object;
};

class QuickHandler : public paint::c_idle_handler_low {
public:
    void on_idle(int32_t budget, uint8_t*) override { benchmark::DoNotOptimize(budget); }
};

// Each step's time in percent of the tick.
void run_steps(benchmark::State& state, paint::c_app0& object)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        uint8_t done = 1;
        object.on_idle(&done);
        benchmark::DoNotOptimize(done);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_tick"] = seconds / double(state.iterations()) / kTickSeconds * 100;
}

void BM_IdleStepNothingToDo(benchmark::State& state)
{
    Application application;
    run_steps(state, *application.object);
}
BENCHMARK(BM_IdleStepNothingToDo);

void BM_IdleStepTwentyHandlers(benchmark::State& state)
{
    Application application;
    std::vector<std::unique_ptr<QuickHandler>> handlers;
    for (int i = 0; i < 20; ++i)
        handlers.push_back(std::make_unique<QuickHandler>());
    run_steps(state, *application.object);
}
BENCHMARK(BM_IdleStepTwentyHandlers);

// The limit: the idle timer's tick the step runs in.
void BM_IdleTimerTick(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
}
BENCHMARK(BM_IdleTimerTick)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
