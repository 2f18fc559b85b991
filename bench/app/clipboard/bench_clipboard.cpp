// Copy (24 bits on white and 32 bits as stored), the paste in the window that copied (the kept
// pixels) and the paste of the clipboard's bitmap in another window, of a 4000 x 3000 layer,
// through the application and the platform's clipboard (offscreen), beside memcpy of the same
// number of bytes as the layer's pixels (goal: each within 4 times memcpy's time).
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/start/paint_app.h"
#include "app/window/window_manager.h"
#include "bench_smoke.h"
#include "paint/formats/psd_pixels.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "bench_clipboard";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qapp = std::make_unique<QApplication>(argc, argv);
        set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
        app = std::make_unique<paint::c_paint_app>();
        app->ui_mgr->new_main_form(-1);
        pic = app->new_picture(width, height, 72, "bench");
        paint::Layer* layer = pic->current_layer();
        fill_layer_rect(*pic, layer, 0, 0, width, height, 0xFF204060u);
        fill_layer_rect(*pic, layer, 0, height / 3, width, height / 2, 0x80603010u);
        pic->select_all();
    }

    // Takes the pasted layer out again, outside the measured time.
    void drop_paste(benchmark::State& state, paint::Layer* pasted)
    {
        state.PauseTiming();
        if (!pasted)
            state.SkipWithError("nothing pasted");
        pic->undo();
        state.ResumeTiming();
    }

    const int width = smoke_or(400, 4000);
    const int height = smoke_or(300, 3000);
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

int64_t layer_bytes() { return int64_t{fixture().width} * fixture().height * 4; }

void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(layer_bytes());
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * layer_bytes());
}

void BM_Copy24(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        f.app->copy_to_clipboard(f.pic);
    state.SetBytesProcessed(state.iterations() * layer_bytes());
}

void BM_Copy32(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        f.app->copy_to_clipboard_with_alpha(f.pic);
    state.SetBytesProcessed(state.iterations() * layer_bytes());
}

void BM_InternalPaste(benchmark::State& state)
{
    Fixture& f = fixture();
    f.app->copy_to_clipboard(f.pic);
    for (auto _ : state)
        f.drop_paste(state, f.app->paste_clipboard(f.pic, 0));
    state.SetBytesProcessed(state.iterations() * layer_bytes());
}

void BM_ForeignPaste(benchmark::State& state)
{
    Fixture& f = fixture();
    f.app->copy_to_clipboard_with_alpha(f.pic);
    f.app->ui_mgr->new_main_form(-1);   // another window: the clipboard's bitmap is read
    for (auto _ : state)
        f.drop_paste(state, f.app->paste_clipboard(f.pic, 1));
    state.SetBytesProcessed(state.iterations() * layer_bytes());
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Copy24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Copy32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InternalPaste)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ForeignPaste)->Unit(benchmark::kMillisecond)->UseRealTime();
