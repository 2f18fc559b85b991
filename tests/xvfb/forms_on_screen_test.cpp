// The canvas-size form on a real X display (run under Xvfb), opened by its command through the
// real exec() while the main window's idle timer runs: the typed margin stays in its field across
// idle ticks, the screenshot shows the buttons at the right and the four fields where the layout
// puts them, and OK grows the picture. The tablet settings form shows the pointer in its title.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/program_output.h"
#include "common/waiting.h"

#include "app/app_fixture.h"
#include "app/core/app_object.h"
#include "app/window/main_window.h"
#include "app/forms/picture_size_forms.h"
#include "app/window/config_forms.h"
#include "app/window/window_manager.h"
#include "paint/picture/pic.h"

namespace {

// Pixels darker than mid grey inside the rectangle: text and frames.
int dark_pixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

class FormsScreenTest : public testing::Test {
protected:
    FormsScreenTest() { fixture.start(); }

    // The picture grows while the driver works the form that its command opened over the main
    // window.
    void drive(c_canvas_size_form& form, TKovralForm& main_form)
    {
        QElapsedTimer waited;
        waited.start();
        while (!form.isVisible() && waited.elapsed() < kStateLimitMs)
            QTest::qWait(10);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kStateLimitMs));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kStateLimitMs));
        QTest::mouseClick(form.left_edit, Qt::LeftButton);
        form.left_edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "10");
        // Several idle ticks of the main window.
        const QSignalSpy ticks(main_form.idle_timer, &QTimer::timeout);
        EXPECT_TRUE(process_until([&] { return ticks.count() >= 10; })) << "the main window's idle ticks";
        focus_after_ticks = QApplication::focusWidget();
        typed_after_ticks = form.left_edit->text();
        const QString path = QString::fromStdString(fixture.native("form.png"));
        run_helper("import", {"-window", QString::number(form.winId()), path});
        shot = QImage(path);
        QTest::mouseClick(form.ok_button, Qt::LeftButton);
    }

    AppFixture fixture;
    QWidget* focus_after_ticks = nullptr;
    QString typed_after_ticks;
    QImage shot;
};

TEST_F(FormsScreenTest, CanvasSizeFormTakesTypedMarginWhileTheIdleTimerRuns)
{
    paint::c_app0& app = *fixture.app;
    paint::Pic* pic = app.new_picture(100, 80, 72, "");
    TKovralForm* main_form = app.ui_mgr->current_main_form();
    ASSERT_NE(main_form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_form, kStateLimitMs));
    c_canvas_size_form& form = *app.canvas_size_form;
    QTimer::singleShot(0, [&] { drive(form, *main_form); });
    app.change_canvas_size(pic);

    EXPECT_EQ(focus_after_ticks, form.left_edit);
    EXPECT_EQ(typed_after_ticks, "10");
    EXPECT_EQ(pic->width, 110);
    EXPECT_EQ(pic->height, 80);

    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), form.size());
    const int w = form.width(), h = form.height();
    EXPECT_EQ(form.ok_button->geometry(), QRect(w - 110, 10, 100, 20));
    EXPECT_GT(dark_pixels(shot, form.ok_button->geometry()), 0);
    EXPECT_GT(dark_pixels(shot, QRect(w - 110, 40, 100, 20)), 0) << "Cancel";
    EXPECT_EQ(dark_pixels(shot, QRect(w - 220, 10, 100, 20)), 0) << "nothing left of OK";
    const int cx = (w - 230) / 2, cy = (h - 30) / 2;
    const QPoint fields[] = {{20, cy + 20}, {w - 250, cy + 20}, {cx, 40}, {cx, h - 30}};
    for (const QPoint& at : fields) {
        // A field: a light inside within a frame.
        EXPECT_GT(qGray(shot.pixel(at + QPoint(90, 10))), 200) << at.x() << "," << at.y();
        EXPECT_GT(dark_pixels(shot, QRect(at, QSize(100, 20))), 0) << at.x() << "," << at.y();
    }
}

}  // namespace

// The tablet form's title follows the pointer on the display, for the screen fields (the
// display is 1024 x 768, so the pointer's farthest point is (1023, 767)).
TEST(TabletFormScreenTest, TheTitleReadsThePointerAfterTheNextTick)
{
    c_config_tablet_form form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kStateLimitMs));
    for (const QPoint p : {QPoint(1023, 767), QPoint(300, 200)}) {
        QCursor::setPos(p);
        const QString wanted = QString("%1,%2").arg(p.x()).arg(p.y());
        QElapsedTimer clock;
        clock.start();
        while (form.windowTitle() != wanted && clock.elapsed() < kStateLimitMs)
            QTest::qWait(10);
        EXPECT_EQ(form.windowTitle().toStdString(), wanted.toStdString());
    }
}
