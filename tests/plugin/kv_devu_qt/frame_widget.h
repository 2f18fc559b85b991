#pragma once
// A program window for the drawing back end: a widget whose paint event runs one frame of a
// root control through D2dHwndGraphics (as the bridge's paint callback will), and a control that
// paints with a function, so that a test draws what it checks.
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "kv_devu_qt/toolkit/d2d.h"
#include "kv_devu_qt/toolkit/d2d_hwnd_graphics.h"
#include "kv_devu_qt/toolkit/host_tables.h"
#include "platform/win32_qt.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {

class FrameWidget : public QWidget {
public:
    explicit FrameWidget(int w, int h) {
        resize(w, h);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // A frame drawn into a grab of the widget, as 32-bit ARGB.
    QImage frame() { return grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    std::function<void()> on_paint;
    int failed_frames = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        try {
            if (on_paint) on_paint();
        } catch (...) {
            ++failed_frames;  // the bridge drops such a frame
        }
    }
};

// Paints with a function in its own space.
class Painter : public LControl {
public:
    void on_paint(LGraphics* g) override {
        if (paint) paint(g);
    }
    void create_resources(LGraphics* g) override {
        if (resources) resources(g);
    }
    std::function<void(LGraphics*)> paint;
    std::function<void(LGraphics*)> resources;
};

// The factory record a program gives, the window and its root with a Direct2D back end.
struct DrawnWindow {
    explicit DrawnWindow(int w = 100, int h = 60) : widget(w, h) {
        set_factory_record(&record);
        release_shared_d2d();
        root = window.make_root(float(w), float(h));
        back = std::make_shared<D2dHwndGraphics>(kvplatform::window_for_widget(&widget));
        root->graphics = std::make_shared<LGraphics>(back);
        widget.on_paint = [this] { back->draw_frame(*root); };
    }
    ~DrawnWindow() {
        root->graphics.reset();
        back.reset();
        release_shared_d2d();
        set_factory_record(nullptr);
    }
    DrawnWindow(const DrawnWindow&) = delete;
    DrawnWindow& operator=(const DrawnWindow&) = delete;

    // A painter that the dock layout leaves where it is put.
    std::shared_ptr<Painter> add_painter(LRect r, std::function<void(LGraphics*)> paint) {
        auto painter = std::make_shared<Painter>();
        painter->dock = 0;
        painter->paint = std::move(paint);
        root->add_child(painter);
        painter->set_rect(r);
        return painter;
    }

    KvDevuFactories record{};
    FrameWidget widget;
    TestWindow window;
    std::shared_ptr<LRootControl> root;
    std::shared_ptr<D2dHwndGraphics> back;
};

}  // namespace kvdevu_test
