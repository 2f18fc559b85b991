// A slider and a ring picker of the toolkit inside a Qt window on a real X display (run under
// Xvfb): dragged with the mouse, their value and colour follow, and a screenshot shows their
// faces drawn.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

#include "paint/color/color_mgr.h"
#include "core/vcvcl/kvslider.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/twinhost.h"
#include "core/vcvcl/v_hsv_ctrl2.h"
#include "platform/win32_qt.h"

namespace {

class Panel : public sgui::TWinControl2 {};

// A press, moves and a release at client points of a toolkit window, as Qt mouse events.
void drag(HWND window, std::initializer_list<QPoint> path) {
    QWidget* widget = kvplatform::widget_for_window(window);
    ASSERT_NE(widget, nullptr);
    const QPoint first = *path.begin(), last = *(path.end() - 1);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, first);
    for (const QPoint& p : path) {
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, last);
}

// Waits until the screen shows the colour at the point, or gives up after a while.
bool screen_shows(QScreen* screen, QPoint at, QRgb colour) {
    for (int i = 0; i < 100; ++i) {
        QApplication::processEvents();
        if (screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) == colour) return true;
        QTest::qWait(20);
    }
    return false;
}

QPoint on_screen(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return QPoint(p.x, p.y);
}

}  // namespace

TEST(ToolkitOnScreen, DraggedSliderAndPickerFollowTheMouseAndShowTheirFaces) {
    TApplication::create_global(GetModuleHandleA(nullptr));
    paint::ColorMgr colours;
    paint::set_color_mgr(&colours);
    colours.set_select_hsv(paint::Hsv{0, 128, 200});
    {
        Panel panel;
        TKVSlider2 slider;
        slider.set_parent(&panel);
        slider.set_bounds(10, 10, 200, 20);
        slider.set_range(1, 100);
        v_hsv_ctrl2 picker;
        picker.set_parent(&panel);
        picker.set_bounds(10, 40, 150, 150);

        QWidget top;
        top.setGeometry(30, 30, 260, 220);
        TWinHost host(&panel, &top);
        host.setGeometry(0, 0, 260, 220);
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        ASSERT_NE(slider.window, nullptr);

        drag(slider.window, {QPoint(20, 10), QPoint(120, 10), QPoint(195, 10)});
        EXPECT_EQ(slider.value, 100);
        drag(slider.window, {QPoint(195, 10), QPoint(60, 10), QPoint(5, 10)});
        EXPECT_EQ(slider.value, 1);
        drag(slider.window, {QPoint(5, 10), QPoint(100, 10)});
        EXPECT_NEAR(slider.value, slider.position_to_value(100, 0), 1e-12);
        EXPECT_GT(slider.value, 1);
        EXPECT_LT(slider.value, 100);

        drag(picker.window, {QPoint(140, 75), QPoint(75, 140)});  // along the ring to below
        EXPECT_EQ(colours.get_select_hsv().hue, 240);
        drag(picker.window, {QPoint(75, 75), QPoint(80, 30)});  // to the triangle's top edge
        EXPECT_EQ(colours.get_select_hsv().hue, 240);
        EXPECT_GE(colours.get_select_hsv().value, 250);

        // The ring to the right of the centre shows hue 150; the slider shows its face and groove.
        QScreen* screen = top.screen();
        const paint::Rgb ring = paint::hsv_to_rgb(paint::Hsv{150, 255, 255});
        ASSERT_TRUE(screen_shows(screen, on_screen(picker.window, 146, 75), qRgb(ring.r, ring.g, ring.b)));
        const QImage shot = screen->grabWindow(0, 30, 30, 260, 220).toImage();
        const QPoint slider_origin = on_screen(slider.window, 0, 0) - QPoint(30, 30);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(shot.pixel(slider_origin + QPoint(180, 19)), qRgb(GetRValue(face), GetGValue(face), GetBValue(face)));
        EXPECT_EQ(shot.pixel(slider_origin + QPoint(40, 14)), qRgb(20, 20, 20));
        EXPECT_EQ(shot.pixel(slider_origin + QPoint(40, 15)), qRgb(240, 240, 240));
        // The triangle in the new hue: its apex region is the pure hue, approximately converted.
        const QPoint picker_origin = on_screen(picker.window, 0, 0) - QPoint(30, 30);
        const QRgb apex = shot.pixel(picker_origin + QPoint(128, 75));
        EXPECT_GT(qBlue(apex), 200);
        EXPECT_LT(qRed(apex), 60);
    }
    paint::set_color_mgr(nullptr);
    TApplication::destroy_global();
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
