// The plug-in's drawing through its Direct2D stand-in, each beside a peer in the same run:
// - the HSV picker at 300 x 300 in a window: the first paint (ring, table and triangle), the
//   repaint after a colour change (triangle recoloured) and a plain repaint, beside a
//   transcription of the program's colour-dock picker painting into a window with QPainter
//   (goal within 1.5 times each, the plain repaint under 1 ms);
// - a window frame of 200 rectangles and 200 texts through the back end, beside the same drawn
//   with QPainter straight into a QImage (goal within 1.5 times).
//   build/bench/bench_plugin_drawing --benchmark_min_time=0.2
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "bench_qt.h"
#include "kv_devu_qt/toolkit/d2d.h"
#include "kv_devu_qt/toolkit/d2d_hwnd_graphics.h"
#include "kv_devu_qt/toolkit/host_tables.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/lhsv_control.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "platform/win32_qt.h"
#include "plugin/kv_devu_qt/hsv_ctrl_peer.h"

namespace {

using namespace kvdevu;

constexpr int kSide = 300;

// A widget whose paint event runs a function; repaint() renders it into an image of its size
// at once (as a grab does, without making a new image each time).
class PaintedWidget : public QWidget {
public:
    PaintedWidget(int w, int h, std::function<void(QWidget*)> paint)
        : paint_(std::move(paint)), shown_(w, h, QImage::Format_ARGB32_Premultiplied) {
        resize(w, h);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void repaint() { render(&shown_); }

protected:
    void paintEvent(QPaintEvent*) override { paint_(this); }

private:
    std::function<void(QWidget*)> paint_;
    QImage shown_;
};

// A plug-in window: the factory record, a root without background and its back end.
struct PluginWindow {
    PluginWindow(int w, int h) : widget(w, h, [this](QWidget*) { back->draw_frame(*root); }) {
        set_factory_record(&record);
        root = std::make_shared<LRootControl>(&binding);
        root->background.a = 0;
        root->set_rect({0, 0, float(w), float(h)});
        back = std::make_shared<D2dHwndGraphics>(kvplatform::window_for_widget(&widget));
        root->graphics = std::make_shared<LGraphics>(back);
    }
    ~PluginWindow() {
        root->graphics.reset();
        back.reset();
        release_shared_d2d();
        set_factory_record(nullptr);
    }

    KvDevuFactories record{};
    KvpWindowBinding binding{};
    PaintedWidget widget;
    std::shared_ptr<LRootControl> root;
    std::shared_ptr<D2dHwndGraphics> back;
};

struct HsvWindow : PluginWindow {
    HsvWindow() : PluginWindow(kSide, kSide) {
        control->dock = 0;
        root->add_child(control);
        control->set_rect({0, 0, float(kSide), float(kSide)});
        control->hsv = {200, 120, 180};
        widget.repaint();
    }
    std::shared_ptr<LHsvControl> control = std::make_shared<LHsvControl>();
};

struct PeerWindow {
    PeerWindow() : widget(kSide, kSide, [this](QWidget* w) {
        QPainter painter(w);
        peer.paint(painter);
    }) {
        peer.set_colour(200, 120, 180);
        widget.repaint();
    }
    kvdevu_test::HsvCtrlPeer peer{kSide};
    PaintedWidget widget;
};

void BM_HsvControlFirstPaint(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    HsvWindow w;
    for (auto _ : state) {
        w.control->arrange_width(nullptr, float(kSide));  // drops ring, table and triangle
        w.widget.repaint();
    }
}
BENCHMARK(BM_HsvControlFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_HsvCtrlPeerFirstPaint(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    PeerWindow w;
    for (auto _ : state) {
        w.peer.ring = QImage();
        w.peer.map = QImage();
        w.peer.dirty = true;
        w.widget.repaint();
    }
}
BENCHMARK(BM_HsvCtrlPeerFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_HsvControlColourChange(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    HsvWindow w;
    int hue = 0;
    for (auto _ : state) {
        w.control->hsv.h = hue = (hue + 7) % 360;
        w.control->triangle_dirty = true;
        w.widget.repaint();
    }
}
BENCHMARK(BM_HsvControlColourChange)->Unit(benchmark::kMicrosecond);

void BM_HsvCtrlPeerColourChange(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    PeerWindow w;
    int hue = 0;
    for (auto _ : state) {
        w.peer.set_colour(hue = (hue + 7) % 360, 120, 180);
        w.widget.repaint();
    }
}
BENCHMARK(BM_HsvCtrlPeerColourChange)->Unit(benchmark::kMicrosecond);

void BM_HsvControlRepaint(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    HsvWindow w;
    for (auto _ : state) w.widget.repaint();
}
BENCHMARK(BM_HsvControlRepaint)->Unit(benchmark::kMicrosecond);

void BM_HsvCtrlPeerRepaint(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    PeerWindow w;
    for (auto _ : state) w.widget.repaint();
}
BENCHMARK(BM_HsvCtrlPeerRepaint)->Unit(benchmark::kMicrosecond);

// 200 labelled rectangles, two columns in a 300 x 400 window.
constexpr int kItems = 200;
LRect item_rect(int i) { return {float((i % 2) * 150), float((i / 2) * 4), 140, 18}; }
std::string item_text(int i) { return "Layer " + std::to_string(i); }

class Items : public LControl {
public:
    void on_paint(LGraphics* g) override {
        for (int i = 0; i < kItems; ++i) {
            g->fill_rect(item_rect(i), {0.9f, 0.9f, 0.9f, 1});
            g->draw_text(texts[size_t(i)], item_rect(i), {0, 0, 0, 1}, 1, nullptr);
        }
    }
    std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < kItems; ++i) t.push_back(item_text(i));
        return t;
    }();
};

void BM_BackEndFrame(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    PluginWindow w(300, 400);
    auto items = std::make_shared<Items>();
    items->dock = 0;
    w.root->add_child(items);
    items->set_rect({0, 0, 300, 400});
    w.widget.repaint();
    for (auto _ : state) w.widget.repaint();
    state.SetItemsProcessed(state.iterations() * kItems * 2);
}
BENCHMARK(BM_BackEndFrame)->Unit(benchmark::kMicrosecond);

void BM_QPainterIntoImage(benchmark::State& state) {
    start_offscreen_qt("bench_plugin_drawing");
    QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(12 * 72.0 / 96.0);
    std::vector<std::string> texts;
    for (int i = 0; i < kItems; ++i) texts.push_back(item_text(i));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        for (int i = 0; i < kItems; ++i) {
            const LRect r = item_rect(i);
            const QRectF rect(r.x, r.y, r.width, r.height);
            painter.fillRect(rect, QColor::fromRgbF(0.9, 0.9, 0.9));
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignCenter | Qt::TextDontClip, QString::fromStdString(texts[size_t(i)]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems * 2);
}
BENCHMARK(BM_QPainterIntoImage)->Unit(benchmark::kMicrosecond);

}  // namespace
