// Opening a 4096 x 4096 PSD of 8 layers through the application until its view in the main
// window (offscreen) has presented its first complete frame, beside ImageMagick reading and
// flattening the same file (goal: at most half its time). ImageMagick runs as its own process,
// as a person would run it.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/start/paint_app.h"
#include "app/window/window_manager.h"
#include "bench_smoke.h"
#include "paint/formats/psd_pixels.h"
#include "paint/formats/safe_save.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/cp932.h"

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_open_picture";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *a;
}

// The picture file, written once: eight layers of 2048 x 2048 at staggered places, each with an
// opaque block and a half-transparent band.
struct Fixture {
    Fixture()
    {
        app();
        const int side = smoke_or(512, 4096);
        paint::Pic pic(get_tile_mgr(), side, side);
        for (int i = 0; i < 8; ++i) {
            paint::Layer* layer = pic.new_layer(i);
            const int x = i * side / 16, y = (7 - i) * side / 16, w = side / 2;
            fill_layer_rect(pic, layer, x, y, x + w, y + w, 0xFF000000u | (0x1F3F5Fu * uint32_t(i + 1)));
            fill_layer_rect(pic, layer, x, y + w / 3, x + w, y + w / 2, 0x80000000u | (0x5F3F1Fu * uint32_t(i + 1)));
        }
        native = folder.filePath("eight.psd").toStdString();
        path = kvplatform::from_native_path(native);
        paint::save_picture_file(&pic, path);
    }
    QTemporaryDir folder;
    std::string native, path;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenPsdThroughTheApplication(benchmark::State& state)
{
    Fixture& f = fixture();
    QTemporaryDir program;
    set_app_dir_string(kvplatform::from_native_path(program.path().toStdString()));
    auto object = std::make_unique<paint::c_paint_app>();
    object->ui_mgr->new_main_form(-1);
    QApplication::processEvents();
    int steps = 0;
    for (auto _ : state) {
        paint::Pic* pic = object->open_picture(f.path);
        if (!pic)
            state.SkipWithError("not opened");
        // Idle steps, as the idle timer runs them, until the view reports nothing left to draw.
        QApplication::processEvents();
        for (uint8_t done = 0; !done && steps < 100000; ++steps) {
            done = 1;
            object->on_idle(&done);
        }
        state.PauseTiming();
        object->close_view(object->current_view());
        uint8_t done = 1;
        object->on_idle(&done);
        state.ResumeTiming();
    }
    state.counters["idle_steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    object.reset();
    set_app_dir_string("");
}
BENCHMARK(BM_OpenPsdThroughTheApplication)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickFlatten(benchmark::State& state)
{
    const std::string command = "convert '" + fixture().native + "' -flatten null: 2>/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("convert failed");
}
BENCHMARK(BM_ImageMagickFlatten)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
