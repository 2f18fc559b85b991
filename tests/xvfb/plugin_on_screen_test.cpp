// A plug-in window on a real X display (run under Xvfb): a root with a slider and the HSV
// picker drawn through the Direct2D stand-in in the widget's paint events, mouse input routed
// through the control manager as the bridge will route it. The screen shows what the controls
// computed, and a click on the ring recolours the triangle there.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include "kv_devu_qt/toolkit/d2d.h"
#include "kv_devu_qt/toolkit/d2d_hwnd_graphics.h"
#include "kv_devu_qt/toolkit/host_tables.h"
#include "kv_devu_qt/toolkit/lcontrol_manager.h"
#include "kv_devu_qt/toolkit/lgraphics.h"
#include "kv_devu_qt/toolkit/lhsv_control.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "kv_devu_qt/toolkit/lslider.h"
#include "platform/win32_qt.h"
#include "xvfb/plugin_window_binding.h"

namespace {

using namespace kvdevu;

// The program's side of a plug-in window: its binding repaints the widget, its paint event runs
// a frame, its mouse events go to the control manager.
class PluginWidget : public QWidget {
public:
    PluginWidget() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        bind_to_widget(binding, this);
    }

    KvpWindowBinding binding{};
    std::shared_ptr<LRootControl> root;
    std::shared_ptr<D2dHwndGraphics> back;

protected:
    void paintEvent(QPaintEvent*) override {
        if (back && root) back->draw_frame(*root);
    }
    void mousePressEvent(QMouseEvent* e) override { route(e, &LControlManager::on_left_down); }
    void mouseReleaseEvent(QMouseEvent* e) override { route(e, &LControlManager::on_left_up); }
    void mouseMoveEvent(QMouseEvent* e) override { route(e, &LControlManager::on_mouse_move); }

private:
    void route(QMouseEvent* e, void (LControlManager::*handler)(const KvpMouseRecord*)) {
        if (e->button() != Qt::LeftButton && e->type() != QEvent::MouseMove) return;
        KvpMouseRecord rec{};
        rec.x = float(e->pos().x());
        rec.y = float(e->pos().y());
        rec.binding = &binding;
        (LControlManager::instance()->*handler)(&rec);
    }
};


QRgb surface_pixel(const LHsvControl& c, int x, int y) {
    const uint8_t* p = &c.surface->pixels[size_t(y) * size_t(c.surface->stride) + size_t(x) * 4];
    return qRgb(p[0], p[1], p[2]);
}

}  // namespace

TEST(PluginOnScreen, TheWindowShowsTheControlsAndFollowsTheMouse) {
    KvDevuFactories record{};
    set_factory_record(&record);
    LControlManager manager;
    {
        PluginWidget window;
        window.setGeometry(40, 40, 240, 220);
        window.root = std::make_shared<LRootControl>(&window.binding);
        set_root_of(&window.binding, window.root.get());
        window.root->set_rect({0, 0, 240, 220});
        window.back = std::make_shared<D2dHwndGraphics>(kvplatform::window_for_widget(&window));
        window.root->graphics = std::make_shared<LGraphics>(window.back);
        auto slider = std::make_shared<LSlider>();
        auto picker = std::make_shared<LHsvControl>();
        for (const std::shared_ptr<LControl>& c : {std::shared_ptr<LControl>(slider), std::shared_ptr<LControl>(picker)}) {
            c->dock = 0;
            window.root->add_child(c);
        }
        slider->set_rect({10, 10, 200, 20});
        picker->set_rect({10, 40, 150, 150});
        picker->hsv = {0, 200, 220};
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kStateLimitMs));
        QScreen* screen = window.screen();

        // The ring right of the centre (hue 150), as the picker computed it.
        const QPoint ring_at = window.mapToGlobal(QPoint(10 + 146, 40 + 75));
        ASSERT_TRUE(picker->surface);
        ASSERT_TRUE(screen_shows(screen, ring_at, surface_pixel(*picker, 146, 75)));

        // A click at the top of the ring picks hue 60; the triangle shows it.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10 + 75, 40 + 4));
        EXPECT_EQ(picker->hsv.h, 60);
        EXPECT_EQ(picker->hsv.s, 200);
        process_until([&] { return !picker->triangle_dirty; });
        ASSERT_FALSE(picker->triangle_dirty) << "the click repainted the window";
        const QPoint apex = window.mapToGlobal(QPoint(10 + 105, 40 + 75));
        ASSERT_TRUE(screen_shows(screen, apex, surface_pixel(*picker, 105, 75)));
        const LRgb8 expected = hsv_to_rgb_approx({60, picker->sv_table->at(105, 75).s, picker->sv_table->at(105, 75).v});
        EXPECT_EQ(surface_pixel(*picker, 105, 75), qRgb(expected.r, expected.g, expected.b));

        // The slider follows a press and a drag.
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10 + 50, 20));
        EXPECT_EQ(slider->value, 25);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10 + 150, 20));
        EXPECT_EQ(slider->value, 75);
        // Its bar ends at three quarters of its width: bar colour left of it, track right of it.
        QApplication::processEvents();
        const QImage shot = screen->grabWindow(0, window.mapToGlobal(QPoint(0, 0)).x(),
                                               window.mapToGlobal(QPoint(0, 0)).y(), 240, 220)
                                .toImage();
        EXPECT_NE(shot.pixel(10 + 145, 12), shot.pixel(10 + 155, 12));
        window.root->graphics.reset();
        window.back.reset();
    }
    release_shared_d2d();
    set_factory_record(nullptr);
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
