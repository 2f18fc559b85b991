// The colour panels in a program with the application object on a real X display (run under
// Xvfb), driven by xdotool: a click at the top of the front picker's ring picks hue 60, a stroke
// on the canvas then paints in that colour, and a click on a swatch cell with Ctrl held on the
// keyboard stores the front colour into the cell.
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "common/waiting.h"
#include <memory>

#include "app/app_fixture.h"
#include "app/core/app_object.h"
#include "app/panels/colour/color_panels.h"
#include "app/start/event_filter.h"
#include "app/window/main_window.h"
#include "app/panels/colour/color_controls.h"
#include "app/panels/colour/swatch_panel.h"
#include "app/window/window_manager.h"
#include "common/program_output.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/tcui.h"
#include "paint/color/color_mgr.h"
#include "platform/win32_qt.h"

namespace {

void xdotool(const QStringList& arguments) { run_helper("xdotool", arguments); }

void click_at(QPoint global)
{
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    xdotool({"click", "1"});
}

}  // namespace

TEST(ColorPanelsOnScreen, ARingClickPaintsTheStrokeAndCtrlClickStoresASwatch)
{
    if (QProcess::execute("xdotool", {"version"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    AppFixture fixture;
    fixture.start();
    paint::EventFilter filter;
    qApp->installEventFilter(&filter);
    paint::c_app0& app = *fixture.app;
    ASSERT_NE(app.new_picture(200, 200, 72, "colours"), nullptr);
    TKovralForm* form = app.ui_mgr->current_main_form();
    ASSERT_NE(form, nullptr);
    form->setGeometry(10, 10, 780, 740);  // room for the canvas between the window's docks
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));

    // The controls of "color_panel" and "swatch_panel" as the panel factory stacks them.
    QWidget panels;
    std::unique_ptr<QWidget> front_back(make_color_control("CFBColorCtrl"));
    std::unique_ptr<QWidget> ring(make_color_control("FHsvCtrl"));
    std::unique_ptr<QWidget> swatch(make_color_control("QTSwatchControl"));
    for (QWidget* control : {front_back.get(), ring.get(), swatch.get()})
        control->setParent(&panels);
    front_back->move(0, 0);
    ring->setGeometry(0, 40, 180, 180);
    swatch->setGeometry(0, 230, 180, 208);
    panels.setGeometry(820, 20, 190, 450);
    panels.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panels, kStateLimitMs));

    paint::ColorMgr* colours = paint::get_color_mgr();
    ASSERT_NE(colours, nullptr);
    colours->set_select_hsv(paint::Hsv{200, 255, 255});
    auto* picker = dynamic_cast<FHsvCtrl*>(ring.get());
    ASSERT_NE(picker, nullptr);
    click_at(picker->mapToGlobal(QPoint(picker->width() / 2, 5)));
    process_until([&] { return colours->get_select_hsv().hue == 60; });
    EXPECT_EQ(colours->get_select_hsv().hue, 60);
    EXPECT_EQ(colours->get_select_hsv().saturation, 255);
    const paint::Rgb picked = colours->get_select_rgb();
    EXPECT_EQ(qRgb(picked.r, picked.g, picked.b) & 0xFFFFFF, 0xFFFF00u);

    // A stroke across the middle of the canvas.
    QWidget* canvas = kvplatform::widget_for_window(app.current_view()->window->window);
    ASSERT_NE(canvas, nullptr);
    const QPoint middle = canvas->mapToGlobal(QPoint(canvas->width() / 2, canvas->height() / 2));
    xdotool({"mousemove", "--sync", QString::number(middle.x() - 40), QString::number(middle.y())});
    xdotool({"mousedown", "1"});
    for (int dx = -30; dx <= 40; dx += 10) {
        xdotool({"mousemove", "--sync", QString::number(middle.x() + dx), QString::number(middle.y())});
        QTest::qWait(30);
    }
    xdotool({"mouseup", "1"});
    // The default brush lays the colour at its opacity over the white picture: full red and
    // green, little blue.
    const auto painted_yellow = [](QRgb c) { return qRed(c) >= 250 && qGreen(c) >= 250 && qBlue(c) <= 128; };
    int yellow_on_path = 0;
    process_until([&] {
        const QImage shot = QApplication::primaryScreen()->grabWindow(0, middle.x() - 30, middle.y() - 3, 60, 7).toImage();
        yellow_on_path = 0;
        for (int x = 0; x < 60; ++x) {
            bool hit = false;
            for (int y = 0; y < 7; ++y)
                hit = hit || painted_yellow(shot.pixel(x, y));
            yellow_on_path += hit;
        }
        return yellow_on_path >= 40;
    });
    EXPECT_GE(yellow_on_path, 40) << "the stroke shows the picked colour along its path";

    // Ctrl held on the keyboard: the click stores the front colour into cell 5.
    auto* swatches = dynamic_cast<QTSwatchControl*>(swatch.get());
    ASSERT_NE(swatches, nullptr);
    QTSwatchBody* body = swatches->body;
    swatch_page(0)[5] = paint::Color{};
    const QPoint cell = body->mapToGlobal(QPoint(5 * body->cell_width + body->cell_width / 2, body->cell_height / 2));
    xdotool({"mousemove", "--sync", QString::number(cell.x()), QString::number(cell.y())});
    xdotool({"keydown", "ctrl"});
    xdotool({"click", "1"});
    xdotool({"keyup", "ctrl"});
    process_until([&] { return body->selected == 5; });
    EXPECT_EQ(swatch_page(0)[5].rgb.r, picked.r);
    EXPECT_EQ(swatch_page(0)[5].rgb.g, picked.g);
    EXPECT_EQ(swatch_page(0)[5].rgb.b, picked.b);
    EXPECT_EQ(body->selected, 5);
    // Without Ctrl a click picks the cell's colour again.
    swatch_page(0)[6] = paint::Color{paint::Rgb{0, 0, 255}, paint::Hsv{240, 255, 255}};
    click_at(cell + QPoint(body->cell_width, 0));
    process_until([&] { return colours->get_select_rgb().b == 255; });
    EXPECT_EQ(colours->get_select_rgb().b, 255);
    EXPECT_EQ(colours->get_select_rgb().r, 0);
    qApp->removeEventFilter(&filter);
}
