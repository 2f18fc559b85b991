// The main window with its document tabs on a real X display (run under Xvfb), in a program with
// the application object: two PSD files made by psd-tools open as two tabs, the canvas shows the
// current one as psd-tools composites it, a click on a tab switches the picture, the widget tree
// has its expected shape, the window keeps a geometry given by the X server across an unmap and
// map, and its settings file carries that geometry as Python reads it, and brings the next
// window up where a file written by Python says.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/core/app_object.h"
#include "app/window/main_window.h"
#include "app/window/document_tabs.h"
#include "app/window/window_manager.h"
#include "common/program_output.h"
#include "common/waiting.h"
#include "core/vcvcl/twinhost.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/tcui.h"
#include "paint/picture/pic.h"
#include "xvfb/x11_close.h"

namespace {

QString python(const char* code, const QStringList& arguments)
{
    return run_helper("/usr/bin/python3", QStringList{"-c", code} + arguments);
}

// A 256 x 256 PSD of four coloured quadrants (top left, top right, bottom left, bottom right).
constexpr const char* kMakeQuadrants =
    "import sys\nfrom PIL import Image\nfrom psd_tools import PSDImage\n"
    "im = Image.new('RGB', (256, 256))\n"
    "for i, (x, y) in enumerate([(0, 0), (128, 0), (0, 128), (128, 128)]):\n"
    "    c = sys.argv[2 + i]\n"
    "    im.paste(tuple(int(c[j:j + 2], 16) for j in (0, 2, 4)), (x, y, x + 128, y + 128))\n"
    "PSDImage.frompil(im).save(sys.argv[1])\n";

constexpr const char* kComposite =
    "import sys\nfrom psd_tools import PSDImage\n"
    "PSDImage.open(sys.argv[1]).composite().convert('RGB').save(sys.argv[2])\n";

// Where the colour first shows, row by row; (-1, -1) when it does not.
QPoint find_colour(const QImage& shot, QRgb colour)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return {x, y};
    return {-1, -1};
}

class MainWindowScreenTest : public testing::Test {
protected:
    MainWindowScreenTest() { fixture.start(); }

    std::string quadrants(const QString& name, const QStringList& colours)
    {
        python(kMakeQuadrants, QStringList{QString::fromStdString(fixture.native(name.toStdString()))} + colours);
        return fixture.path(name.toStdString());
    }
    // The window's screenshot through ImageMagick's import.
    QImage shot(TKovralForm* form, const QString& name)
    {
        const QString path = QString::fromStdString(fixture.native(name.toStdString()));
        run_helper("import", {"-window", QString::number(form->winId()), path});
        return QImage(path);
    }
    // The window shows the 256 x 256 picture at its top-left colour as psd-tools composites the
    // PSD, once the idle steps have drawn it; the window's screenshot then.
    QImage expect_composite_shows(TKovralForm* form, QRgb top_left, const QString& psd, const QString& tag)
    {
        const QString crop = QString::fromStdString(fixture.native((tag + "_crop.png").toStdString()));
        const QString composite = QString::fromStdString(fixture.native((tag + "_composite.png").toStdString()));
        python(kComposite, {QString::fromStdString(fixture.native(psd.toStdString())), composite});
        QImage image;
        QString differing;
        process_until([&] {
            image = shot(form, tag + ".png");
            const QPoint origin = find_colour(image, top_left);
            differing = "the top-left colour does not show";
            if (origin.x() < 0)
                return false;
            image.copy(origin.x(), origin.y(), 256, 256).save(crop);
            return (differing = differing_pixels(crop, composite)) == "0";
        });
        EXPECT_EQ(differing, "0") << tag.toStdString();
        return image;
    }
    QRect x_geometry(TKovralForm* form)
    {
        const QString out = run_helper("xwininfo", {"-id", QString::number(form->winId())});
        int x = 0, y = 0, w = 0, h = 0;
        for (QString line : out.split('\n')) {
            line = line.trimmed();
            if (line.startsWith("Absolute upper-left X:"))
                x = line.section(':', 1).trimmed().toInt();
            if (line.startsWith("Absolute upper-left Y:"))
                y = line.section(':', 1).trimmed().toInt();
            if (line.startsWith("Width:"))
                w = line.section(':', 1).trimmed().toInt();
            if (line.startsWith("Height:"))
                h = line.section(':', 1).trimmed().toInt();
        }
        return {x, y, w, h};
    }

    AppFixture fixture;
};

TEST_F(MainWindowScreenTest, TwoFilesShowAsTabsAndAClickSwitchesThePicture)
{
    const std::string first = quadrants("first.psd", {"ff0000", "00ff00", "ffff00", "0000ff"});
    const std::string second = quadrants("second.psd", {"0000ff", "ffff00", "00ff00", "ff0000"});
    paint::c_app0& app = *fixture.app;
    ASSERT_NE(open_picture_reporting(app, first), nullptr);
    ASSERT_NE(open_picture_reporting(app, second), nullptr);
    TKovralForm* form = app.ui_mgr->current_main_form();
    ASSERT_NE(form, nullptr);
    form->setGeometry(20, 20, 700, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));

    // The widget tree: the page host in the middle, its strip of two tabs with their close
    // buttons, the second current, and only its canvas shown.
    TKVPages* pages = form->pages;
    EXPECT_EQ(form->centralWidget(), pages);
    ASSERT_EQ(pages->pages.size(), 2);
    EXPECT_TRUE(pages->tabs->isVisible());
    EXPECT_EQ(pages->tabs->geometry(), QRect(0, 0, pages->width(), 18));
    EXPECT_EQ(pages->current_page, pages->pages[1]);
    for (int i = 0; i < 2; ++i) {
        TKVTab* tab = pages->pages[i];
        EXPECT_EQ(tab->parentWidget(), pages->tabs);
        EXPECT_EQ(tab->content->parentWidget(), pages);
        EXPECT_NE(dynamic_cast<TWinHost*>(tab->content), nullptr);
        EXPECT_EQ(tab->content->isVisible(), i == 1);
        EXPECT_EQ(tab->close_button->geometry(), QRect(tab->width() - 12, (tab->height() - 10) / 2 - 1, 10, 10));
        EXPECT_EQ(tab->title, (i == 0 ? "first.psd" : "second.psd") + std::string(" w=256 h=256 600dpi"))
            << "psd-tools writes no resolution: the reader's 600 dpi";
    }
    EXPECT_EQ(pages->pages[1]->x(), pages->pages[0]->width());
    EXPECT_EQ(pages->pages[1]->content->geometry(), QRect(0, 18, pages->width(), pages->height() - 18));

    const QImage two = expect_composite_shows(form, 0xff0000ff, "second.psd", "second");
    // The strip: the current tab's top row, then the first tab in the button face.
    const QPoint strip = pages->mapTo(form, QPoint(0, 0));
    EXPECT_EQ(QColor(two.pixel(strip.x() + pages->pages[1]->x() + 1, strip.y())), QColor(242, 242, 255));

    QTest::mouseClick(pages->pages[0], Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    EXPECT_EQ(app.current_view()->picture->file_name, "first.psd");
    expect_composite_shows(form, 0xffff0000, "first.psd", "first");
}

// Tab with no picture hides the docks while the page host draws nothing; a picture opened
// afterwards must show.
TEST_F(MainWindowScreenTest, TabWithoutAPictureThenOpeningOneShowsThePicture)
{
    const std::string file = quadrants("after_tab.psd", {"ff0000", "00ff00", "ffff00", "0000ff"});
    paint::c_app0& app = *fixture.app;
    TKovralForm* form = app.ui_mgr->new_main_form(-1);
    form->setGeometry(20, 20, 900, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
    QTest::qWait(200);
    app.toggle_tool_windows();
    QTest::qWait(200);
    ASSERT_NE(open_picture_reporting(app, file), nullptr);
    expect_composite_shows(form, 0xffff0000, "after_tab.psd", "after_tab");
}

// A second window closed by the window manager's button while both windows' timers run the
// idle step, twenty times: each goes in a later step, never under its own tick (the sanitizer
// build and valgrind see any use of a freed window).
TEST_F(MainWindowScreenTest, ASecondWindowClosedTwentyTimesGoesEachTime)
{
    paint::c_ui_mgr* mgr = fixture.app->ui_mgr.get();
    TKovralForm* zero = mgr->new_main_form(-1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(zero, kStateLimitMs));
    for (int i = 0; i < 20; ++i) {
        TKovralForm* one = mgr->new_main_form(-1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(one, kStateLimitMs));
        QTest::qWait(30 + 7 * i);  // the close lands at another point of the timers' cycle
        QPointer<TKovralForm> watched(one);
        ASSERT_TRUE(close_x11_window(one->winId()));
        QElapsedTimer waited;
        waited.start();
        while (!watched.isNull() && waited.elapsed() < kStateLimitMs)
            QTest::qWait(20);
        ASSERT_TRUE(watched.isNull()) << "close " << i;
    }
    EXPECT_EQ(mgr->main_form_count(), 1);
    EXPECT_EQ(mgr->find_form(0), zero);
}

TEST_F(MainWindowScreenTest, TheWindowKeepsAGeometryTheServerGaveItAndWritesItForPython)
{
    fixture.write("qkv2b.ini", "[Kovral0]\ngeometry=@Rect(40 30 500 400)\n");
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
    EXPECT_EQ(form->geometry(), QRect(40, 30, 500, 400));
    const QString id = QString::number(form->winId());
    run_helper("xdotool", {"windowmove", "--sync", id, "110", "70"});
    run_helper("xdotool", {"windowsize", "--sync", id, "620", "430"});
    const QRect moved(110, 70, 620, 430);
    process_until([&] { return form->geometry() == moved; });
    EXPECT_EQ(form->geometry(), moved);
    run_helper("xdotool", {"windowunmap", "--sync", id});
    EXPECT_TRUE(process_until([&] { return !form->windowHandle()->isExposed(); })) << "unmapped";
    run_helper("xdotool", {"windowmap", "--sync", id});
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs)) << "mapped";
    EXPECT_EQ(form->geometry(), moved) << "mapping again keeps what was arranged";
    // Qt's own hide and show, as restoring a minimised window shows it again.
    form->hide();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
    process_until([&] { return x_geometry(form) == moved; });
    EXPECT_EQ(form->geometry(), moved) << "showing again keeps what was arranged";
    EXPECT_EQ(x_geometry(form), moved);

    EXPECT_TRUE(form->close());
    const QString values = python(
        "import sys, configparser\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1])\n"
        "print(c['General']['geometry'], c['Kovral0']['geometry'], 'windowState' in c['Kovral0'])\n",
        {QString::fromStdString(fixture.native("qkv2b.ini"))});
    EXPECT_EQ(values, "@Rect(110 70 620 430) @Rect(110 70 620 430) True");
}

TEST_F(MainWindowScreenTest, AFileWrittenByPythonPlacesTheNextWindow)
{
    fixture.write("qkv2b.ini", "[Kovral0]\ngeometry=@Rect(300 200 800 500)\n");
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
    process_until([&] { return x_geometry(form) == QRect(300, 200, 800, 500); });
    EXPECT_EQ(x_geometry(form), QRect(300, 200, 800, 500));
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
