// The program's text editor on a 5000-line document of 200 000 characters, offscreen: laying it
// out and painting it from scratch beside QPlainTextEdit showing the same text (goal: at most
// twice its time), and one character typed at the end (edit, layout, paint) beside a 16 ms frame
// (goal: under 2 ms; the counter percent_of_frame).
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "bench_qt.h"
#include "bench_smoke.h"
#include "core/cedit/cedit.h"

namespace {

constexpr double kFrameSeconds = 0.016;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Lines of 39 characters and a line break: 200 000 characters in 5000 lines.
const QString& document()
{
    static const QString text = [] {
        const int lines = smoke_or(50, 5000);
        QString t;
        for (int i = 0; i < lines; ++i)
            t += QString("%1 the quick brown fox\tjumps over it").arg(i, 5).left(39) + "\n";
        return t;
    }();
    return text;
}

void BM_EditorLayoutAndPaint(benchmark::State& state)
{
    start_offscreen_qt("bench_text_editor");
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        kvedit::CEdit editor;
        editor.resize(kWidth, kHeight);
        kvedit::insert_text(&editor, 0, 0, document());
        editor.render(&frame);
        benchmark::DoNotOptimize(editor.content_height);
    }
}
BENCHMARK(BM_EditorLayoutAndPaint)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditLayoutAndPaint(benchmark::State& state)
{
    start_offscreen_qt("bench_text_editor");
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPlainTextEdit peer;
        peer.resize(kWidth, kHeight);
        peer.setPlainText(document());
        peer.render(&frame);
        benchmark::DoNotOptimize(peer.document()->blockCount());
    }
}
BENCHMARK(BM_PlainTextEditLayoutAndPaint)->Unit(benchmark::kMillisecond);

void BM_EditorTypeAtTheEnd(benchmark::State& state)
{
    start_offscreen_qt("bench_text_editor");
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    kvedit::CEdit editor;
    editor.resize(kWidth, kHeight);
    kvedit::insert_text(&editor, 0, 0, document());
    editor.render(&frame);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        kvedit::insert_text(&editor, editor.caret, editor.anchor, "x");
        editor.render(&frame);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["percent_of_frame"] = seconds / double(state.iterations()) / kFrameSeconds * 100;
}
BENCHMARK(BM_EditorTypeAtTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
