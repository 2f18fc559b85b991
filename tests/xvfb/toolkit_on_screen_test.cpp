// A slider and a ring picker of the toolkit inside a Qt window on a real X display (run under
// Xvfb): dragged with the mouse, their value and colour follow, and a screenshot shows their
// faces drawn. Another program taking the input focus makes the toolkit's application inactive.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include "paint/color/color_mgr.h"
#include "core/vcvcl/kvslider.h"
#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/twinhost.h"
#include "core/vcvcl/v_hsv_ctrl2.h"
#include "xvfb/other_program_window.h"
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


// A top-level Qt window at (30, 30) of the size given, the control hosted in its whole area.
struct HostWindow {
    HostWindow(sgui::TWinControl2* control, int width, int height) : host(control, &top) {
        top.setGeometry(30, 30, width, height);
        host.setGeometry(0, 0, width, height);
        top.show();
    }
    QWidget top;
    TWinHost host;
};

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

        HostWindow shown(&panel, 260, 220);
        QWidget& top = shown.top;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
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

namespace {

// A panel that notes what the application's activation tells it.
class ActivationPanel : public sgui::TWinControl2 {
public:
    void on_activate_app(bool active) override { told.push_back(active); }
    std::vector<bool> told;
};

// Runs the event loop until the toolkit's active flag is the one given, or a while has passed.
bool toolkit_becomes(bool active) {
    process_until([&] { return toolkit_application()->active == active; });
    return toolkit_application()->active == active;
}

}  // namespace

// The toolkit's windows lie inside Qt widgets; when another program's window takes the input
// focus the application becomes inactive all the same: the toolkit's active flag clears, the
// tablet proximity count starts afresh, and the focus coming back makes it active again.
TEST(ToolkitOnScreen, AnotherProgramTakingTheFocusMakesTheToolkitInactive) {
    TApplication::create_global(GetModuleHandleA(nullptr));
    {
        ActivationPanel panel;
        HostWindow shown(&panel, 200, 150);
        QWidget& top = shown.top;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
        const QString own = QString::number(top.winId());
        run_helper("xdotool", {"windowfocus", "--sync", own});
        ASSERT_TRUE(QTest::qWaitForWindowActive(&top, kStateLimitMs));
        ASSERT_TRUE(toolkit_becomes(true));
        SendMessageA(panel.window, 0x7FF5, 0, MAKELPARAM(1, 0));  // the pen comes near
        ASSERT_EQ(panel.proximity_count, 1);

        const OtherProgramWindow other(300, 300);
        ASSERT_FALSE(other.id.isEmpty());
        other.take_focus();
        EXPECT_TRUE(toolkit_becomes(false)) << "another program has the focus";
        EXPECT_EQ(panel.proximity_count, 0);
        EXPECT_EQ(panel.told, std::vector<bool>{false});

        run_helper("xdotool", {"windowfocus", "--sync", own});
        EXPECT_TRUE(toolkit_becomes(true));
        EXPECT_EQ(panel.told, (std::vector<bool>{false, true}));
    }
    TApplication::destroy_global();
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
