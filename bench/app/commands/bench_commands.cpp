// The enable test of the ids of 100 command buttons (copy, paste and the other clipboard rule
// among them), as one 400 ms user-interface tick asks them, beside that tick (goal: under 0.25 %
// of it, 1 ms); and the trim's scan of an 8000 x 8000 selection holding one pixel near the bottom
// right, beside memchr over the same bytes (goal: at least half its speed).
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/start/paint_app.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/picture_commands.h"
#include "app/window/window_manager.h"
#include "bench_smoke.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

constexpr double kTickMs = 400.0;

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "bench_commands";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qapp = std::make_unique<QApplication>(argc, argv);
        set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
        app = std::make_unique<paint::c_paint_app>();
        app->ui_mgr->new_main_form(-1);
        pic = app->new_picture(800, 600, 72, "bench");
        pic->select_all();
    }

    std::unique_ptr<QApplication> qapp;
    QTemporaryDir folder;
    std::unique_ptr<paint::c_paint_app> app;
    paint::Pic* pic = nullptr;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The ids of a toolbar row of buttons: the command objects, the clipboard's paste twice, and
// ids of every block.
std::vector<int32_t> button_ids()
{
    const int32_t objects[] = {0x8201, 0x8205, 0x8202, 0x8203, 0x8204, 0x8206, 0x8220, 0x8301, 0x8302,
                               0x8311, 0x8326, 0x8312, 0x8314, 0x8313, 0x8325, 0x830A, 0x8501, 0x8539,
                               0x850A, 0x8502, 0x8517, 0x8518, 0x8503, 0x8504, 0x8552, 0x8510, 0x8512,
                               0x8511, 0x8601, 0x8602, 0x8603, 0x8610, 0x8611, 0x8630, 0x8631, 0x8613};
    std::vector<int32_t> ids(std::begin(objects), std::end(objects));
    const int32_t blocks[] = {0x8208, 0x8316, 0x8401, 0x8520, 0x8614, 0x8701, 0x8901, 0x8B12,
                              0x8C01, 0x8D06, 0x8E15, 0x9011, 0x9105, 0x9B01, 0xA001, 0x90C0};
    for (int i = 0; ids.size() < 100; ++i)
        ids.push_back(blocks[i % std::size(blocks)] + i / int(std::size(blocks)));
    return ids;
}

void BM_EnableTestOf100Buttons(benchmark::State& state)
{
    fixture();
    const std::vector<int32_t> ids = button_ids();
    for (auto _ : state) {
        int enabled = 0;
        for (const int32_t id : ids)
            enabled += paint::is_command_enabled(id);
        benchmark::DoNotOptimize(enabled);
    }
    state.counters["percent_of_400ms_tick"] = benchmark::Counter(
        double(state.iterations()) * (kTickMs / 1000.0) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Mask {
    Mask()
    {
        bytes.assign(size_t(side) * size_t(side), 0);
        bytes[size_t(side - 3) * size_t(side) + size_t(side - 5)] = 255;
    }
    const int side = smoke_or(800, 8000);
    std::vector<uint8_t> bytes;
};

Mask& mask()
{
    static Mask m;
    return m;
}

void BM_TrimScan(benchmark::State& state)
{
    const Mask& m = mask();
    for (auto _ : state) {
        const paint::selection_bounds b = paint::scan_selection_bounds(m.bytes.data(), m.side, m.side, m.side);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(m.bytes.size()));
}

void BM_Memchr(benchmark::State& state)
{
    const Mask& m = mask();
    for (auto _ : state) {
        const void* found = std::memchr(m.bytes.data(), 255, m.bytes.size());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(m.bytes.size()));
}

BENCHMARK(BM_EnableTestOf100Buttons);
BENCHMARK(BM_TrimScan);
BENCHMARK(BM_Memchr);

}  // namespace
