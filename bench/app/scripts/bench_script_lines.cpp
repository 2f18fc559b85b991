// 1,000 lines drawn by a script with draw_line, beside the same 1,000 strokes given to the brush
// engine directly from C++ (goal: the script within 1.2 times the direct strokes). And a script
// that prints numbers to a width near the string bound into a variable, through the script
// host's menu command, beside making a string of that size once in C++ (goal: no more than it).
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/start/paint_app.h"
#include "app/scripts/script_host.h"
#include "bench_smoke.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_set_cmd.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

namespace {

const int kLines = smoke_or(10, 1000);
const size_t kWidth = 67108000;

// The line i: short vertical strokes in rows over the picture.
pos2d line_start(int i) { return {10.0 + (i % 50) * 9, 10.0 + (i / 50 % 20) * 24}; }
pos2d line_end(int i) { return {14.0 + (i % 50) * 9, 30.0 + (i / 50 % 20) * 24}; }

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "bench_script_lines";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qapp = std::make_unique<QApplication>(argc, argv);
        const std::string root = folder.path().toStdString();
        QDir().mkpath(folder.path() + "/script/menu");
        std::ofstream(root + "/script/menu/list.txt") << "lines.nas  test #lines\r\nwide.nas  test #wide\r\n";
        std::ofstream(root + "/script/menu/wide.nas")
            << "void test() {\n  string s = formatFloat(2.5, \"+0\", " << kWidth << ", 1);\n"
               "  s = formatInt(-7, \"l\", " << kWidth << ");\n  kv_dputs(\"\" + s.length());\n}\n";
        std::ofstream(root + "/script/menu/lines.nas")
            << "kv_point pt(double x, double y) { kv_point p; p.x = x; p.y = y; return p; }\n"
               "void test() {\n  kv_canvas c = get_active_canvas();\n"
               "  for (int i = 0; i < " << kLines << "; i++)\n"
               "    draw_line(c, pt(10.0 + (i % 50) * 9, 10.0 + (i / 50 % 20) * 24),\n"
               "                 pt(14.0 + (i % 50) * 9, 30.0 + (i / 50 % 20) * 24));\n}\n";
        set_app_dir_string(kvplatform::from_native_path(root));
        app = std::make_unique<paint::c_paint_app>();
        pic = app->new_picture(512, 512, 72, "bench");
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

void BM_ScriptDrawLine(benchmark::State& state)
{
    fixture();
    for (auto _ : state)
        run_script_menu_command(37120);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_BrushEngineDirect(benchmark::State& state)
{
    Fixture& f = fixture();
    paint::CanvasView* view = get_current_canvas_view();
    paint::BrushEngine* engine = f.app->brush_engine.get();
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            paint::c_pic_set_cmd guard(37104, f.pic);
            engine->begin_stroke(f.pic, view, 2);
            const pos2d a = line_start(i), b = line_end(i);
            engine->draw_bezier_halves(a, a, b, b, 4096, 4096, 4096);
            engine->end_stroke();
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Two calls, each making a text of kWidth bytes into the script's variable.
void BM_ScriptWideFormat(benchmark::State& state)
{
    fixture();
    for (auto _ : state)
        run_script_menu_command(37121);
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_StringMadeOnce(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text(kWidth, ' ');
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScriptDrawLine)->Unit(benchmark::kMillisecond)->Iterations(smoke_or(1, 5));
BENCHMARK(BM_BrushEngineDirect)->Unit(benchmark::kMillisecond)->Iterations(smoke_or(1, 5));
BENCHMARK(BM_ScriptWideFormat)->Unit(benchmark::kMillisecond)->Iterations(smoke_or(1, 10));
BENCHMARK(BM_StringMadeOnce)->Unit(benchmark::kMillisecond)->Iterations(smoke_or(1, 10));

}  // namespace
