// Toolkit windows on Qt: mouse moves turned into messages and dispatched to a window
// procedure, a full-HD backing store shown after a full-window BitBlt, beside QPainter
// drawing the same image straight onto a widget, and the row copy from 24-bit sections.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32_dib_layout.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_window";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *a;
}

long g_moves = 0;

LRESULT WINAPI counting_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_MOUSEMOVE) {
        g_moves += GET_X_LPARAM(lp) & 1;
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

const char* window_class() {
    static const bool registered = [] {
        WNDCLASSA wc{CS_HREDRAW | CS_VREDRAW, counting_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_bench"};
        return RegisterClassA(&wc) != 0;
    }();
    return registered ? "kv_bench" : "";
}

constexpr int kWidth = 1920, kHeight = 1080;

QImage test_image() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

void BM_MouseMovesTranslatedAndDispatched(benchmark::State& state) {
    app();
    QWidget host;
    host.resize(400, 300);
    const HWND w = CreateWindowExA(0, window_class(), "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                                   kvplatform::window_for_widget(&host), nullptr, nullptr, nullptr);
    QWidget* widget = kvplatform::widget_for_window(w);
    constexpr int kMoves = 100000;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            const QPoint p(i % 400, (i / 400) % 300);
            QMouseEvent move(QEvent::MouseMove, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &move);
        }
    }
    benchmark::DoNotOptimize(g_moves);
    state.SetItemsProcessed(state.iterations() * kMoves);
    DestroyWindow(w);
}
BENCHMARK(BM_MouseMovesTranslatedAndDispatched)->Unit(benchmark::kMillisecond);

// BitBlt of a full-window memory DIB into the window, then the widget repainted from the
// backing store.
void BM_PresentAfterFullWindowBitBlt(benchmark::State& state) {
    app();
    QWidget host;
    host.resize(kWidth, kHeight);
    host.show();
    QApplication::processEvents();  // mapped: repaint paints from here on
    const HWND w = CreateWindowExA(0, window_class(), "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                   kvplatform::window_for_widget(&host), nullptr, nullptr, nullptr);
    QWidget* widget = kvplatform::widget_for_window(w);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const QImage image = test_image();
    std::memcpy(bits, image.constBits(), static_cast<size_t>(image.sizeInBytes()));
    HDC window_dc = GetDC(w);
    HDC memory = CreateCompatibleDC(window_dc);
    HGDIOBJ old = SelectObject(memory, section);
    UpdateWindow(w);
    for (auto _ : state) {
        BitBlt(window_dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        widget->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    ReleaseDC(w, window_dc);
    DestroyWindow(w);
}
BENCHMARK(BM_PresentAfterFullWindowBitBlt)->Unit(benchmark::kMillisecond);

class image_widget : public QWidget {
public:
    int paints = 0;

    explicit image_widget(const QImage& image) : image_(image) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(image.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
        ++paints;
    }

private:
    QImage image_;
};

// The same picture drawn by QPainter onto a widget of the same size.
void BM_QPainterDrawsTheSameImage(benchmark::State& state) {
    app();
    image_widget widget(test_image());
    widget.show();
    QApplication::processEvents();
    for (auto _ : state) widget.repaint();
    if (widget.paints < state.iterations()) state.SkipWithError("the widget was not painted");
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_QPainterDrawsTheSameImage)->Unit(benchmark::kMillisecond);

// The rows of a full-HD 24-bit view buffer copied into 32-bit window pixels, as BitBlt copies a
// view's display buffer into its window: the word-per-pixel copy, then its plain twin. Times the
// row copies alone (no clipping, no repaint).
void BM_RowsFrom24To32Bits(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    const auto copy = plain ? kv_row_bgr_to_bgr0_plain : kv_row_bgr_to_bgr0;
    std::vector<unsigned char> src(size_t{3} * kWidth * kHeight), dst(size_t{4} * kWidth * kHeight);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7);
    for (auto _ : state) {
        for (size_t y = 0; y < kHeight; ++y) copy(dst.data() + 4 * kWidth * y, src.data() + 3 * kWidth * y, kWidth);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetLabel(plain ? "plain twin" : "word per pixel");
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_RowsFrom24To32Bits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
