// The program on a real X display (run under Xvfb), started as ./scripts/run starts it, from a
// program folder of each test's own: files named on the command line, messages for files it cannot open, closing the window
// ends it with status 0 and leaves the recent files in code page 932, a read-only program
// folder still starts and ends, and the first stroke of a start paints with the brush's own tip.
#include <algorithm>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <utility>
#include <vector>

#include "paint/formats/psd_pixels.h"
#include "paint/formats/safe_save.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/cp932.h"
#include "xvfb/kovral_windows.h"
#include "xvfb/other_program_window.h"
#include "xvfb/program_folder.h"
#include "xvfb/recorder_client.h"
#include "xvfb/x11_close.h"

namespace {

QSize window_size(const QString& id) { return window_rect(id).size(); }

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00C000u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFE000u;

class ProgramTest : public testing::Test {
protected:
    ProgramTest()
    {
        EXPECT_TRUE(no_program_window_left()) << "a program window is left from before";
        // Each test meets the window as a first start shows it, in a folder of its own.
        EXPECT_TRUE(folder.ok) << "the program folder";
        // The test's own Qt runs offscreen; the program shows its windows on the display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(environment);
    }
    ~ProgramTest() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // The program with the arguments, from the test's folder of files.
    void start(const QStringList& arguments, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        program.setWorkingDirectory(files.path());
        program.setProcessChannelMode(channels);
        program.start(folder.program(), arguments);
        ASSERT_TRUE(program.waitForStarted());
    }
    // A file of the test's own program folder (settings, scripts) written before the start.
    void write_in_own_folder(const QString& tail, const std::string& bytes) const
    {
        QDir().mkpath(QFileInfo(folder.path(tail)).path());
        QFile file(folder.path(tail));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << tail.toStdString();
        file.write(bytes.data(), qint64(bytes.size()));
    }
    // Closes the main window and answers the exit status (-1 when it did not end normally).
    int close_and_wait(const QString& window)
    {
        EXPECT_TRUE(close_x11_window(window.toULong()));
        if (!program.waitForFinished(kStateLimitMs) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }
    // Closes a window whose pictures have changes: the save question shows, answered by the key.
    int close_answering(const QString& window, const QString& key)
    {
        EXPECT_TRUE(close_x11_window(window.toULong()));
        // The question is titled "Kovral"; the main window need not be, once a script titled it.
        QStringList windows;
        wait_until([&] {
            windows = kovral_windows();
            windows.removeAll(window);
            return windows.size() == 1;
        });
        EXPECT_EQ(windows.size(), 1) << "the save question";
        if (!windows.isEmpty()) {
            run_helper("xdotool", {"windowfocus", "--sync", windows[0]});
            run_helper("xdotool", {"key", "--window", windows[0], key});
        }
        if (!program.waitForFinished(kStateLimitMs) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }
    std::string write_png(const QString& name, QColor colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        image.save(files.filePath(name), "PNG");
        return name.toStdString();
    }

    // A PSD (256 x 256 unless `side` says) of two layers whose composite has four coloured
    // quadrants: the bottom layer holds the top-left and bottom-right ones, the top layer the
    // other two.
    std::string write_quadrants(const QString& name, uint32_t a, uint32_t b, uint32_t c, uint32_t d, int side = 256)
    {
        const int h = side / 2;
        paint::Pic pic(get_tile_mgr(), side, side);
        paint::Layer* bottom = pic.new_layer(0);
        paint::Layer* top = pic.new_layer(1);
        fill_layer_rect(pic, bottom, 0, 0, h, h, a);
        fill_layer_rect(pic, top, h, 0, side, h, b);
        fill_layer_rect(pic, top, 0, h, h, side, c);
        fill_layer_rect(pic, bottom, h, h, side, side, d);
        EXPECT_TRUE(paint::save_picture_file(&pic, kvplatform::from_native_path(files.filePath(name).toStdString())));
        return name.toStdString();
    }
    // The program started on red, green, yellow and blue quadrants: its one window, or an empty
    // text when it did not show exactly one.
    QString start_on_quadrants(const QString& name)
    {
        write_quadrants(name, kRed, kGreen, kYellow, kBlue);
        start({name});
        const QStringList windows = wait_for_windows(1);
        return windows.size() == 1 ? windows[0] : QString();
    }
    // The same quadrants as a PSD that psd-tools makes (no layers, only the merged image).
    std::string write_psd_tools_quadrants(const QString& name, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        QStringList colours;
        for (uint32_t v : {a, b, c, d})
            colours << QString("%1").arg(v & 0xFFFFFF, 6, 16, QChar('0'));
        run_helper("/usr/bin/python3",
            QStringList{"-c",
                    "import sys\nfrom PIL import Image\nfrom psd_tools import PSDImage\n"
                    "im = Image.new('RGB', (256, 256))\n"
                    "for i, (x, y) in enumerate([(0, 0), (128, 0), (0, 128), (128, 128)]):\n"
                    "    c = sys.argv[2 + i]\n"
                    "    im.paste(tuple(int(c[j:j + 2], 16) for j in (0, 2, 4)), (x, y, x + 128, y + 128))\n"
                    "PSDImage.frompil(im).save(sys.argv[1])\n",
                    files.filePath(name)} +
            colours);
        return name.toStdString();
    }
    // psd-tools' composite of the PSD as a PNG file.
    static testing::AssertionResult psd_tools_composite(const QString& psd, const QString& png)
    {
        return program_succeeds("/usr/bin/python3", {"-c",
                                                     "import sys\nfrom psd_tools import PSDImage\n"
                                                     "PSDImage.open(sys.argv[1]).composite().convert('RGB').save(sys.argv[2])",
                                                     psd, png});
    }
    // The window's screenshot, through ImageMagick's import.
    QImage screenshot(const QString& window, const QString& name)
    {
        const QString path = files.filePath(name);
        run_helper("import", {"-window", window, path});
        return QImage(path);
    }

    // A press at (x0, y) of the window, moves 10 pixels apart to (x1, y), the release; paced like a
    // hand, so that a busy machine does not merge the moves into one.
    static void drag_across(const QString& window, int x0, int x1, int y)
    {
        run_helper("xdotool", {"mousemove", "--window", window, QString::number(x0), QString::number(y)});
        run_helper("xdotool", {"mousedown", "1"});
        for (int x = x0 + 10; x <= x1; x += 10) {
            run_helper("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y)});
            QThread::msleep(30);
        }
        run_helper("xdotool", {"mouseup", "1"});
    }

    // The Script menu, the eighth of the menu bar ("スクリプト" 540-605 pixels from the window's
    // left edge in the 700-pixel window), opens by a click on its title.
    void open_the_script_menu(const QString& window)
    {
        EXPECT_TRUE(open_menu(program, window, 572, 10)) << "the Script menu";
    }
    // Runs the entry (from 0): Down skips the menu's leading separator. The script then starts,
    // which nothing on the screen shows: a moment for it before the next input.
    void choose_script_entry(const QString& window, int entry)
    {
        open_the_script_menu(window);
        for (int i = 0; i <= entry; ++i)
            run_helper("xdotool", {"key", "Down"});
        run_helper("xdotool", {"key", "Return"});
        QThread::msleep(300);
    }
    // Esc pressed as a hand presses it, again until the state shows: a running script reads it
    // from the key state while it is held, and when it starts running nothing on the screen shows.
    template <class Condition>
    static bool press_escape_until(Condition shown)
    {
        return wait_until([&] {
            run_helper("xdotool", {"keydown", "Escape"});
            QThread::msleep(300);
            run_helper("xdotool", {"keyup", "Escape"});
            return wait_until(shown, 2000);
        });
    }
    // The Script-menu file "rect.nas", whose "test" draws a red rectangle's outline.
    void write_red_rect_script() const
    {
        write_in_own_folder("script/menu/rect.nas", "void test() {\n  set_select_color(255, 0, 0);\n"
                                                    "  set_brush_size(5);\n"
                                                    "  draw_rect(get_active_canvas(), 40, 30, 200, 180);\n}\n");
    }
    // The program started on a white picture: its one window, focused; empty when it did not
    // show exactly one.
    QString start_on_white()
    {
        write_psd_tools_quadrants("white.psd", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
        start({"white.psd"});
        const QStringList windows = wait_for_windows(1);
        if (windows.size() != 1)
            return QString();
        run_helper("xdotool", {"windowfocus", "--sync", windows[0]});
        return windows[0];
    }
    // The red pixels in the window once they are 300 or more, or after 10 seconds.
    int wait_for_red_rect(const QString& window)
    {
        int red = 0;
        QElapsedTimer waited;
        waited.start();
        while (red < 300 && waited.elapsed() < kStateLimitMs) {
            QThread::msleep(100);
            const QImage shot = screenshot(window, "rect.png");
            red = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    red += qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) < 90 && qBlue(shot.pixel(x, y)) < 90;
        }
        return red;
    }

    // A stroke across the red quadrant 100 pixels below the picture's top (its origin on the
    // screen): how many of the 60 pixels of its middle show green once it is drawn.
    int green_of_a_stroke(const QString& window, QPoint origin)
    {
        const int y = origin.y() + 100;
        drag_across(window, origin.x() + 10, origin.x() + 110, y);
        int green = 0;
        QElapsedTimer timer;
        timer.start();
        do {
            QThread::msleep(100);
            const QImage after = screenshot(window, "after.png");
            green = 0;
            for (int x = origin.x() + 30; x < origin.x() + 90; ++x)
                green += qGreen(after.pixel(x, y)) > 2 * qRed(after.pixel(x, y));
        } while (green < 60 && timer.elapsed() < kStateLimitMs);
        return green;
    }

    // Screenshots until the colour shows (the view draws within a few idle ticks), at most 10 s.
    QImage wait_for_colour(const QString& window, const QString& name, QRgb colour);

    ProgramFolder folder;
    QTemporaryDir files;
    QProcess program;
};

// Where the picture's top-left pixel (of the colour) shows in the screenshot; (-1, -1) when not.
QPoint find_colour(const QImage& shot, QRgb colour)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return {x, y};
    return {-1, -1};
}

QImage ProgramTest::wait_for_colour(const QString& window, const QString& name, QRgb colour)
{
    QElapsedTimer timer;
    timer.start();
    QImage shot = screenshot(window, name);
    while (find_colour(shot, colour).x() < 0 && timer.elapsed() < kStateLimitMs) {
        QThread::msleep(100);
        shot = screenshot(window, name);
    }
    return shot;
}

TEST_F(ProgramTest, ThePictureShowsAt100PercentAsPsdToolsCompositesIt)
{
    const QString window = start_on_quadrants("q.psd");
    ASSERT_FALSE(window.isEmpty());
    const QImage shot = wait_for_colour(window, "shot.png", kRed);
    const QPoint origin = find_colour(shot, kRed);
    ASSERT_GE(origin.x(), 0) << "the picture is not on the screen";
    const QString crop = files.filePath("crop.png");
    run_helper("convert", {files.filePath("shot.png"), "-crop",
                           QString("256x256+%1+%2").arg(origin.x()).arg(origin.y()), "+repage", crop});
    const QString composite = files.filePath("composite.png");
    ASSERT_TRUE(psd_tools_composite(files.filePath("q.psd"), composite));
    ASSERT_TRUE(QFile::exists(composite));
    EXPECT_EQ(differing_pixels(crop, composite), "0");
    EXPECT_EQ(close_and_wait(window), 0);
}

TEST_F(ProgramTest, TwoFilesOpenTwoViewsTheLastCurrent)
{
    write_psd_tools_quadrants("first.psd", kRed, kGreen, kYellow, kBlue);
    write_psd_tools_quadrants("second.psd", kBlue, kYellow, kGreen, kRed);
    start({"first.psd", "second.psd"});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    // The window paints before the files open, so the first picture (blue at its bottom right)
    // may show for a moment: wait for the second.
    QImage shot = wait_for_colour(windows[0], "two.png", kBlue);
    QElapsedTimer timer;
    timer.start();
    while (find_colour(shot, kBlue).y() >= find_colour(shot, kRed).y() && timer.elapsed() < kStateLimitMs) {
        QThread::msleep(100);
        shot = screenshot(windows[0], "two.png");
    }
    const QPoint blue = find_colour(shot, kBlue);
    const QPoint red = find_colour(shot, kRed);
    ASSERT_GE(blue.x(), 0);
    EXPECT_LT(blue.y(), red.y()) << "the second picture, blue at the top left, shows";
    // Below its tab, the second picture as psd-tools composites it.
    const QString crop = files.filePath("two_crop.png");
    shot.copy(blue.x(), blue.y(), 256, 256).save(crop);
    const QString composite = files.filePath("two_composite.png");
    ASSERT_TRUE(psd_tools_composite(files.filePath("second.psd"), composite));
    EXPECT_EQ(differing_pixels(crop, composite), "0");
    EXPECT_EQ(close_and_wait(windows[0]), 0);
}

TEST_F(ProgramTest, ADragWithTheBrushPaintsAlongItsPath)
{
    const QString window = start_on_quadrants("paint.psd");
    ASSERT_FALSE(window.isEmpty());
    const QImage before = wait_for_colour(window, "before.png", kRed);
    const QPoint origin = find_colour(before, kRed);
    ASSERT_GE(origin.x(), 0);
    const int y = origin.y() + 60;
    // Across the red quadrant: the current layer is the bottom one, which the top layer covers
    // in the green quadrant.
    drag_across(window, origin.x() + 10, origin.x() + 120, y);
    // The view shows the stroke within a few idle ticks: the path no longer red, the bottom
    // quadrants far from it still yellow and blue.
    QImage after;
    int painted_on_path = 0, changed_far = 0;
    QElapsedTimer timer;
    timer.start();
    do {
        QThread::msleep(100);
        after = screenshot(window, "after.png");
        ASSERT_EQ(after.size(), before.size());
        painted_on_path = changed_far = 0;
        for (int x = origin.x() + 20; x < origin.x() + 100; ++x)
            painted_on_path += (after.pixel(x, y) & 0xFFFFFF) != (kRed & 0xFFFFFF);
        for (int x = 0; x < 256; ++x) {
            const QRgb quadrant = x < 128 ? kYellow : kBlue;
            changed_far += (after.pixel(origin.x() + x, origin.y() + 200) & 0xFFFFFF) != (quadrant & 0xFFFFFF);
        }
    } while (painted_on_path < 80 && timer.elapsed() < kStateLimitMs);
    EXPECT_EQ(painted_on_path, 80) << "every pixel along the path";
    EXPECT_EQ(changed_far, 0);
    EXPECT_EQ(close_answering(window, "n"), 0) << "No closes without saving";
}

// The recorder is another program, found by its window's exact title on the X display; every
// stroke's end reaches it.
TEST_F(ProgramTest, EveryStrokeEndReachesTheRecorderOfAnotherProcess)
{
    RecorderClient decoy("KovralRecorder2");
    RecorderClient recorder("KovralRecorder");
    ASSERT_TRUE(decoy.ready && recorder.ready) << "python3-xlib";
    const QString window = start_on_quadrants("record.psd");
    ASSERT_FALSE(window.isEmpty());
    const QPoint origin = find_colour(wait_for_colour(window, "before.png", kRed), kRed);
    ASSERT_GE(origin.x(), 0);
    for (int y : {origin.y() + 40, origin.y() + 80}) {
        drag_across(window, origin.x() + 10, origin.x() + 60, y);
        QThread::msleep(200);
    }
    EXPECT_EQ(recorder.messages(2, kStateLimitMs), (QStringList{"message 9b03 0 0", "message 9b03 0 0"}));
    EXPECT_TRUE(decoy.messages(1, 500).isEmpty());
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// Under a window manager the recorder's window lies inside the frame the manager made for it, one
// level below the root's children: a stroke's end reaches it there.
TEST_F(ProgramTest, AStrokeEndReachesTheRecorderInsideAWindowManagersFrame)
{
    RecorderClient recorder("KovralRecorder", {"--frame"});
    ASSERT_TRUE(recorder.ready) << "python3-xlib";
    const QString window = start_on_quadrants("framed.psd");
    ASSERT_FALSE(window.isEmpty());
    const QPoint origin = find_colour(wait_for_colour(window, "before.png", kRed), kRed);
    ASSERT_GE(origin.x(), 0);
    drag_across(window, origin.x() + 10, origin.x() + 60, origin.y() + 40);
    EXPECT_EQ(recorder.messages(1, kStateLimitMs), QStringList{"message 9b03 0 0"});
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// The selection's outline moves while the program is the active application and stands still
// while another program's window has the input focus.
TEST_F(ProgramTest, TheSelectionOutlineStopsWhileAnotherProgramHasTheFocus)
{
    write_in_own_folder("script/menu/list.txt", "all.nas  test #all\r\n");
    write_in_own_folder("script/menu/all.nas", "void test() {\n  kv_cmd(0x601);\n}\n");  // select all
    const QString window = start_on_quadrants("ants.psd");
    ASSERT_FALSE(window.isEmpty());
    const QPoint origin = find_colour(wait_for_colour(window, "before.png", kRed), kRed);
    ASSERT_GE(origin.x(), 0);
    run_helper("xdotool", {"windowfocus", "--sync", window});
    choose_script_entry(window, 0);
    // The picture's edge with a few pixels around it, where the outline runs.
    const auto edge = [&] { return screenshot(window, "edge.png").copy(origin.x() - 4, origin.y() - 4, 264, 264); };
    const auto changed = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // Whether the edge changes between two screens taken a while apart, within a few tries.
    const auto moves = [&] {
        for (int i = 0; i < 10; ++i) {
            const QImage first = edge();
            QThread::msleep(400);
            if (changed(edge(), first) > 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(moves()) << "the outline moves";

    const OtherProgramWindow other(1000, 900);
    ASSERT_FALSE(other.id.isEmpty());
    other.take_focus();
    // Whether the edge stays as it is across a pass of the outline.
    const auto stands = [&] {
        const QImage still = edge();
        QThread::msleep(1500);
        return changed(edge(), still) == 0;
    };
    // Once the program heard of it and a pass begun drew to its end, the outline stands.
    EXPECT_TRUE(wait_until(stands)) << "another program has the focus: the outline stands";

    run_helper("xdotool", {"windowfocus", "--sync", window});
    EXPECT_TRUE(moves()) << "the focus back: the outline moves again";
    EXPECT_EQ(close_answering(window, "n"), 0) << "No closes without saving the selection";
}

TEST_F(ProgramTest, TheEllipseModeButtonTurnsADragIntoAnEllipseOutline)
{
    const QString window = start_on_quadrants("shape.psd");
    ASSERT_FALSE(window.isEmpty());
    const QImage before = wait_for_colour(window, "before.png", kRed);
    const QPoint origin = find_colour(before, kRed);
    ASSERT_GE(origin.x(), 0);
    const QString icons = QString(KV_BINARY_DIR) + "/program/icon/";
    const QPoint freehand = find_icon(before, icons + "freehand.bmp");
    const QPoint ellipse = find_icon(before, icons + "circle.bmp");
    ASSERT_GE(freehand.x(), 0) << "the mode buttons show their icons";
    ASSERT_GE(ellipse.x(), 0);
    const auto click = [&](QPoint p) {
        run_helper("xdotool", {"mousemove", "--window", window,
                               QString::number(p.x() + 9), QString::number(p.y() + 9)});
        run_helper("xdotool", {"click", "1"});
        QThread::msleep(200);
    };
    // A drag across the red quadrant of the current layer; the screenshot once every point of
    // the mark shows painted (no longer red). A slow program (the sanitizer build) may still be
    // drawing the mark's later parts, so the points include the last one drawn.
    const auto painted = [](const QImage& shot, QPoint p) { return (shot.pixel(p) & 0xFFFFFF) != (kRed & 0xFFFFFF); };
    const auto drag = [&](QPoint from, QPoint to, const std::vector<QPoint>& mark) {
        run_helper("xdotool", {"mousemove", "--window", window,
                               QString::number(from.x()), QString::number(from.y())});
        run_helper("xdotool", {"mousedown", "1"});
        for (int step = 1; step <= 8; ++step) {
            const QPoint p = from + (to - from) * step / 8;
            run_helper("xdotool", {"mousemove", "--window", window,
                                   QString::number(p.x()), QString::number(p.y())});
            QThread::msleep(30);
        }
        run_helper("xdotool", {"mouseup", "1"});
        QImage after;
        const auto shown = [&] {
            after = screenshot(window, "after.png");
            return std::all_of(mark.begin(), mark.end(), [&](QPoint p) { return painted(after, p); });
        };
        EXPECT_TRUE(wait_until(shown)) << "the mark shows";
        return after;
    };
    // Freehand paints along its drag; the ellipse's outline runs through the middles of its
    // drag box's sides, and its last quarter (from the right back to the top) is drawn last. The
    // ellipse's middle stays red. Both in the red quadrant, which always shows.
    click(freehand);
    const QPoint line_from = origin + QPoint(10, 112), line_to = origin + QPoint(118, 112);
    const QImage lined = drag(line_from, line_to, {origin + QPoint(30, 112), origin + QPoint(64, 112), origin + QPoint(100, 112)});
    EXPECT_TRUE(painted(lined, (line_from + line_to) / 2));
    click(ellipse);
    const QPoint from = origin + QPoint(20, 10), to = origin + QPoint(100, 90);
    const QImage after = drag(from, to, {origin + QPoint(60, 10), origin + QPoint(20, 50), origin + QPoint(60, 90),
                                         origin + QPoint(100, 50), origin + QPoint(88, 22)});
    const QPoint middle = (from + to) / 2;
    EXPECT_FALSE(painted(after, middle));
    EXPECT_FALSE(painted(after, middle + QPoint(3, 3)));
    // The stroke mode is kept in the program folder's settings: back to freehand for the others.
    click(freehand);
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// The windows whose title matches the pattern.
QStringList windows_named(const QString& pattern)
{
    const QString out = program_output("xdotool", {"search", "--onlyvisible", "--name", pattern});
    return out.split('\n', Qt::SkipEmptyParts);
}

TEST_F(ProgramTest, ACtrlF5ColourBindingFromTheKeySettingsWindowColoursTheNextStroke)
{
    const QString window = start_on_quadrants("keys.psd");
    ASSERT_FALSE(window.isEmpty());
    const QImage before = wait_for_colour(window, "before.png", kRed);
    const QPoint origin = find_colour(before, kRed);
    ASSERT_GE(origin.x(), 0);
    const auto move = [&](const QString& on, QPoint p) {
        run_helper("xdotool", {"mousemove", "--window", on, QString::number(p.x()), QString::number(p.y())});
    };
    // Alt held is the eyedropper: the colour under a click becomes the select colour. The tool
    // the held key takes shows nowhere on the screen: pauses around the click.
    const auto pick = [&](QPoint p) {
        run_helper("xdotool", {"windowfocus", "--sync", window});
        move(window, p);
        run_helper("xdotool", {"keydown", "alt"});
        QThread::msleep(200);
        run_helper("xdotool", {"click", "1"});
        QThread::msleep(100);
        run_helper("xdotool", {"keyup", "alt"});
        QThread::msleep(200);
    };
    pick(origin + QPoint(190, 60));  // green

    // The Window menu's first entry opens the key-settings window ("ウィンドウ(W)" about 440-520
    // pixels from the left edge of the 700-pixel window).
    run_helper("xdotool", {"windowfocus", "--sync", window});
    ASSERT_TRUE(open_menu(program, window, 478, 10)) << "the Window menu";
    run_helper("xdotool", {"key", "Down", "Return"});
    QStringList key_windows;
    wait_until([&] { return !(key_windows = windows_named("^キー設定2")).isEmpty(); });
    ASSERT_EQ(key_windows.size(), 1);
    const QString keys = key_windows[0];
    run_helper("xdotool", {"windowfocus", "--sync", keys});
    run_helper("xdotool", {"key", "ctrl+F5"});
    EXPECT_TRUE(wait_until([] { return windows_named("^ctrl \\+ F5$").size() == 1; })) << "the title names the key";
    // "更新" of the colour part: the part's row at 100-125, its button the last 40 pixels of
    // the 200-pixel row that starts at 10.
    const auto click_in_keys = [&](QPoint p) {
        move(keys, p);
        run_helper("xdotool", {"click", "1"});
        QThread::msleep(200);
    };
    click_in_keys(QPoint(190, 112));

    pick(origin + QPoint(60, 60));  // red again
    run_helper("xdotool", {"windowfocus", "--sync", window});
    move(window, origin + QPoint(60, 100));
    run_helper("xdotool", {"key", "ctrl+F5"});
    QThread::msleep(300);
    const QImage base = screenshot(window, "base.png");
    EXPECT_EQ(green_of_a_stroke(window, origin), 60) << "the stroke has the bound colour (green over the red quadrant)";

    // The binding lives in the program folder's key file: made inactive again ("有効" at 10, 40).
    run_helper("xdotool", {"windowfocus", "--sync", keys});
    run_helper("xdotool", {"key", "ctrl+F5"});
    QThread::msleep(200);
    click_in_keys(QPoint(20, 50));
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// A binding on A in key2.dat wins over the menu entry whose shortcut is A: A takes the
// eyedropper, a click picks green, B takes the brush back and the next stroke is green.
TEST_F(ProgramTest, ABindingOnAKeyOfAMenuShortcutTakesEffect)
{
    write_quadrants("a.psd", kRed, kGreen, kYellow, kBlue);
    QDir().mkpath(folder.path("config"));
    run_helper("/usr/bin/python3", {QString(KV_SOURCE_DIR) + "/tests/app/keys/key2_file.py", "write",
                                    folder.path("config/key2.dat"), "A", "11"});
    ASSERT_TRUE(QFile::exists(folder.path("config/key2.dat")));
    start({"a.psd"});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    const QString window = windows[0];
    const QImage before = wait_for_colour(window, "before.png", kRed);
    const QPoint origin = find_colour(before, kRed);
    ASSERT_GE(origin.x(), 0);
    const auto move = [&](QPoint p) {
        run_helper("xdotool", {"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())});
    };
    run_helper("xdotool", {"windowfocus", "--sync", window});
    move(origin + QPoint(190, 60));  // green
    run_helper("xdotool", {"key", "a"});
    QThread::msleep(200);
    run_helper("xdotool", {"click", "1"});
    QThread::msleep(200);
    run_helper("xdotool", {"key", "b"});
    QThread::msleep(200);
    EXPECT_EQ(green_of_a_stroke(window, origin), 60) << "the stroke has the picked colour (green over the red quadrant)";
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// A Script-menu entry that never ends stops on Esc, and the program goes on: a second entry
// draws, and closing asks about the changed picture and ends.
TEST_F(ProgramTest, AScriptThatNeverEndsStopsOnEsc)
{
    write_in_own_folder("script/menu/list.txt", "loop.nas  test #loop\r\nrect.nas  test #rect\r\n");
    write_in_own_folder("script/menu/loop.nas", "void test() {\n  while (true) {}\n}\n");
    write_red_rect_script();
    const QString window = start_on_white();
    ASSERT_FALSE(window.isEmpty());
    choose_script_entry(window, 0);
    // The loop runs, which the screen does not show; it reads Esc from the key state while the
    // key is held: pressed until the script window tells of the stop. Its menu's popup stays
    // until the entry ends, and the next entry's click waits for that.
    EXPECT_TRUE(press_escape_until([] { return windows_named("^script$").size() == 1; })) << "the stop";
    choose_script_entry(window, 1);
    EXPECT_GE(wait_for_red_rect(window), 300) << "the second entry drew after the first was stopped";
    // The script window tells why the first entry stopped.
    const QStringList script_windows = windows_named("^script$");
    ASSERT_EQ(script_windows.size(), 1);
    EXPECT_TRUE(close_x11_window(script_windows[0].toULong()));
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// Script-menu entries that print numbers far wider than a field get their whole text (the window's
// title shows its length); one that asks for a field wider than a string may hold stops with its
// message; the program goes on: a third entry draws, and closing ends the program normally.
TEST_F(ProgramTest, AScriptPrintingHugeNumbersLeavesTheProgramSound)
{
    write_in_own_folder("script/menu/list.txt", "big.nas  test #big\r\nwide.nas  test #wide\r\nrect.nas  test #rect\r\n");
    write_in_own_folder("script/menu/big.nas", "void test() {\n  string s;\n"
                                               "  for (int i = 0; i < 50; ++i) s += formatFloat(1e300);\n"
                                               "  set_window_title(\"digits \" + s.length());\n}\n");
    write_in_own_folder("script/menu/wide.nas", "void test() {\n  set_window_title(formatInt(5, \"\", 4294967270));\n}\n");
    write_red_rect_script();
    const QString window = start_on_white();
    ASSERT_FALSE(window.isEmpty());
    choose_script_entry(window, 0);
    EXPECT_TRUE(wait_until([] { return windows_named("^digits 15050$").size() == 1; })) << "50 times 301 digits";
    choose_script_entry(window, 1);
    EXPECT_TRUE(wait_until([] { return windows_named("^script$").size() == 1; })) << "the message of the stop";
    EXPECT_EQ(windows_named("^digits 15050$").size(), 1u) << "the stopped entry set no title";
    run_helper("xdotool", {"windowfocus", "--sync", window});
    choose_script_entry(window, 2);
    EXPECT_GE(wait_for_red_rect(window), 300) << "the third entry drew";
    const QStringList script_windows = windows_named("^script$");
    ASSERT_EQ(script_windows.size(), 1);
    EXPECT_TRUE(close_x11_window(script_windows[0].toULong()));
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// A script's window, closed after a first stop, takes the lines the script prints meanwhile and
// opens again at its next stop: beside the main window, clear of its menu bar and on the screen,
// with the reason in sight. The printed lines are short, the reason's line long: text far to the
// right is that line.
TEST_F(ProgramTest, TheScriptWindowShowsWhyAScriptStoppedBesideTheMainWindow)
{
    write_in_own_folder("script/menu/list.txt", "long.nas  test #long\r\n");
    write_in_own_folder("script/menu/long.nas", "void test() {\n  for (int i = 0; i < 20; ++i) puts(\"\" + i);\n"
                                                "  string s;\n  s.resize(100000000);\n}\n");
    const QString window = start_on_white();
    ASSERT_FALSE(window.isEmpty());
    choose_script_entry(window, 0);
    ASSERT_TRUE(wait_until([] { return windows_named("^script$").size() == 1; })) << "the first stop";
    EXPECT_TRUE(close_x11_window(windows_named("^script$")[0].toULong()));
    ASSERT_TRUE(wait_until([] { return windows_named("^script$").isEmpty(); }));
    run_helper("xdotool", {"windowfocus", "--sync", window});
    choose_script_entry(window, 0);
    ASSERT_TRUE(wait_until([] { return windows_named("^script$").size() == 1; })) << "the second stop";
    const QString script = windows_named("^script$")[0];
    // The text far to the right, once the window is drawn.
    int far_text = 0;
    wait_until([&] {
        const QImage shot = screenshot(script, "script.png");
        far_text = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 150; x < shot.width() - 30; ++x)
                far_text += qGray(shot.pixel(x, y)) < 100;
        return far_text > 50;
    });
    const QRect main = window_rect(window), beside = window_rect(script);
    const QString display = program_output("xdotool", {"getdisplaygeometry"});
    const QRect screen(0, 0, display.section(' ', 0, 0).toInt(), display.section(' ', 1, 1).toInt());
    EXPECT_TRUE(screen.contains(beside)) << "on the screen";
    EXPECT_FALSE(beside.intersects(main)) << "clear of the main window and its menu bar";
    EXPECT_TRUE(beside.left() == main.right() + 1 || beside.right() + 1 == main.left()) << "beside it";
    EXPECT_EQ(beside.top(), main.top());
    EXPECT_GT(far_text, 50) << "the reason's line shows";
    EXPECT_TRUE(close_x11_window(script.toULong()));
    EXPECT_EQ(close_and_wait(window), 0);
}

// The height of the run of painted pixels (no longer red) in column x around row y of the red
// quadrant: the stroke's width there.
int stroke_width_at(const QImage& shot, int x, int y)
{
    const auto painted = [&](int row) { return (shot.pixel(x, row) & 0xFFFFFF) != (kRed & 0xFFFFFF); };
    int top = y, bottom = y;
    while (top > 0 && painted(top - 1))
        --top;
    while (bottom + 1 < shot.height() && painted(bottom + 1))
        ++bottom;
    return painted(y) ? bottom - top + 1 : 0;
}

TEST_F(ProgramTest, DraggingTheSizeBarOfTheBrushPanelWidensTheNextStroke)
{
    const QString window = start_on_quadrants("size.psd");
    ASSERT_FALSE(window.isEmpty());
    // Room for the brush panel beside the plug-in's three docks in the left dock area.
    run_helper("xdotool", {"windowsize", "--sync", window, "1270", "1000"});
    run_helper("xdotool", {"windowmove", "--sync", window, "0", "0"});
    QThread::msleep(500);  // the docks laid out again for the new size
    // The canvas's red, not the navigator's in the right dock column.
    const auto canvas_red = [](const QImage& shot) { return find_colour(shot.copy(0, 0, shot.width() - 300, shot.height()), kRed); };
    QImage before = wait_for_colour(window, "before.png", kRed);
    QElapsedTimer drawn;
    drawn.start();
    while (canvas_red(before).x() < 0 && drawn.elapsed() < kStateLimitMs) {
        QThread::msleep(100);
        before = screenshot(window, "before.png");
    }
    // The screen at rest: the docks and views of the new size drawn.
    for (QImage previous; previous != before && drawn.elapsed() < kStateLimitMs;) {
        previous = before;
        QThread::msleep(300);
        before = screenshot(window, "before.png");
    }
    const QPoint origin = canvas_red(before);
    ASSERT_GE(origin.x(), 0);
    const auto stroke = [&](int y) {
        run_helper("xdotool", {"mousemove", "--window", window,
                               QString::number(origin.x() + 10), QString::number(y)});
        run_helper("xdotool", {"mousedown", "1"});
        for (int x = origin.x() + 20; x <= origin.x() + 110; x += 10) {
            run_helper("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y)});
            QThread::msleep(30);
        }
        run_helper("xdotool", {"mouseup", "1"});
    };
    // The stroke's width in the middle of its path, once the view shows it whole: painted near
    // its end, and the middle's width the same in two screenshots one after the other.
    const auto width_after = [&](int y, const QString& name) {
        int width = 0, previous = -1;
        wait_until([&] {
            const QImage shot = screenshot(window, name);
            previous = std::exchange(width, stroke_width_at(shot, origin.x() + 60, y));
            return width > 0 && width == previous && stroke_width_at(shot, origin.x() + 100, y) > 0;
        });
        return width;
    };
    const int thin_y = origin.y() + 25;
    stroke(thin_y);
    const int thin = width_after(thin_y, "thin.png");
    ASSERT_GT(thin, 0);
    // The size bar sits one bar (20 pixels and a gap of 4) above the opacity bar, the only bar of
    // its colour; the panel is wider than 100 pixels.
    QPoint opacity(-1, -1);
    for (int y = 0; y < before.height() && opacity.x() < 0; ++y)
        for (int x = 0; x < before.width() && opacity.x() < 0; ++x)
            if ((before.pixel(x, y) & 0xFFFFFF) == 0xDCB4B4)
                opacity = {x, y};
    ASSERT_GE(opacity.x(), 0) << "the brush panel's opacity bar";
    const int size_y = opacity.y() - 14;
    run_helper("xdotool", {"mousemove", "--window", window,
                           QString::number(opacity.x() + 5), QString::number(size_y)});
    run_helper("xdotool", {"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        run_helper("xdotool", {"mousemove", "--window", window, QString::number(opacity.x() + step * 25),
                               QString::number(size_y)});
        QThread::msleep(30);
    }
    run_helper("xdotool", {"mouseup", "1"});
    const int wide_y = origin.y() + 85;
    stroke(wide_y);
    const int wide = width_after(wide_y, "wide.png");
    EXPECT_GT(wide, thin + 4) << "thin " << thin << ", wide " << wide;
    EXPECT_EQ(close_answering(window, "n"), 0);
}

// Where a stroke along row y starts, on the screen at 100 % over the picture's red: the first
// painted column of row y and of the rows five inside the edges of the stroke's band at `mid`.
struct StrokeStart {
    int band = 0;  // the band's rows at `mid`
    int centre = -1, top = -1, bottom = -1;
};

StrokeStart stroke_start(const QImage& shot, int mid, int y)
{
    const auto painted = [&](int x, int row) {
        return x >= 0 && row >= 0 && x < shot.width() && row < shot.height() &&
               (shot.pixel(x, row) & 0xFFFFFF) != (kRed & 0xFFFFFF);
    };
    const auto first_painted = [&](int row) {
        int x = mid;
        while (painted(x - 1, row))
            --x;
        return painted(mid, row) ? x : -1;
    };
    StrokeStart start;
    int top = y, bottom = y;
    while (painted(mid, top - 1))
        --top;
    while (painted(mid, bottom + 1))
        ++bottom;
    start.band = painted(mid, y) ? bottom - top + 1 : 0;
    start.centre = first_painted(y);
    start.top = first_painted(top + 5);
    start.bottom = first_painted(bottom - 5);
    return start;
}

// The pen paints its first stroke after a start with the tip its brush names, with no tool chosen
// before: on the first start of a program folder with the tips the build installs (the first in
// scan order is the hard circle "円"), and on the next start with the brush.cfg the first one left. The stroke's start is round: its
// rows near the band's edges start later than its centre row, where the square tip used without a
// tip image starts them all in one column and paints the start's corners.
TEST_F(ProgramTest, TheFirstStrokeOfEveryStartPaintsWithTheBrushsRoundTip)
{
    const QString built = QString(KV_BINARY_DIR) + "/program/";
    ASSERT_TRUE(QFile::link(built + "brush_bitmap", folder.path("brush_bitmap")));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(kRed);
    ASSERT_TRUE(picture.save(files.filePath("red.png"), "PNG"));
    for (const bool first : {true, false}) {
        const char* when = first ? "the first start" : "a later start with its brush.cfg";
        start({"red.png"});
        const QStringList windows = wait_for_windows(1);
        ASSERT_EQ(windows.size(), 1) << when;
        const QString window = windows[0];
        run_helper("xdotool", {"windowfocus", "--sync", window});
        const QPoint origin = find_colour(wait_for_colour(window, "before.png", kRed), kRed);
        ASSERT_GE(origin.x(), 0) << when;
        // The default size 5 is too small to tell a disc from a square: "]" steps the pen's size
        // up the size list, 8 steps to 30, which brush.cfg keeps for the next start.
        if (first)
            for (int i = 0; i < 8; ++i)
                run_helper("xdotool", {"key", "--window", window, "bracketright"});
        const int y = origin.y() + 100;
        drag_across(window, origin.x() + 20, origin.x() + 200, y);
        // Shown once the view drew it: dark near its start, above and below, and far along.
        const auto drawn = [&](const QImage& shot) {
            for (const QPoint at : {QPoint(24, 0), QPoint(40, -10), QPoint(40, 10), QPoint(150, 0)})
                if (qRed(shot.pixel(origin.x() + at.x(), y + at.y())) >= 128)
                    return false;
            return true;
        };
        QImage shot;
        QElapsedTimer timer;
        timer.start();
        do {
            QThread::msleep(100);
            shot = screenshot(window, "stroke.png");
        } while (!drawn(shot) && timer.elapsed() < kStateLimitMs);
        const StrokeStart start = stroke_start(shot, origin.x() + 110, y);
        EXPECT_GE(start.band, 26) << when;
        ASSERT_GE(start.centre, 0) << when;
        // A disc of 30 starts the rows ten from its centre 5 columns after the centre row.
        EXPECT_GE(start.top, start.centre + 3) << when << ": the start's top corner is painted";
        EXPECT_GE(start.bottom, start.centre + 3) << when << ": the start's bottom corner is painted";
        ASSERT_EQ(close_answering(window, "n"), 0) << when;
        if (first) {
            QFile brushes(folder.path("config/brush.cfg"));
            ASSERT_TRUE(brushes.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = brushes.readAll().split('\n');
            const QByteArray circle = "brush[0].bitmap_file=\x89\x7e"; // "円" in code page 932
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.trimmed() == circle; }));
        }
    }
}

TEST_F(ProgramTest, ADamagedFileShowsOneMessageAndAMissingOneNone)
{
    QFile broken(files.filePath("broken.psd"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("8BPS and nothing more");
    broken.close();
    write_quadrants("good.psd", kRed, kGreen, kYellow, kBlue);
    start({"missing.psd", "broken.psd", "good.psd"});
    QStringList windows = wait_for_windows(2);
    ASSERT_EQ(windows.size(), 2) << "the main window and one message box";
    const QString box = window_size(windows[0]).width() < 600 ? windows[0] : windows[1];
    const QString main = box == windows[0] ? windows[1] : windows[0];
    run_helper("xdotool", {"windowfocus", "--sync", box});
    run_helper("xdotool", {"key", "Return"});
    windows = wait_for_windows(1);
    ASSERT_EQ(windows, QStringList{main});
    EXPECT_GE(find_colour(wait_for_colour(main, "good.png", kRed), kRed).x(), 0) << "the good picture shows";
    EXPECT_EQ(kovral_windows().size(), 1) << "no second message";
    EXPECT_EQ(close_and_wait(main), 0);
}

// A sound PSD of 16 bits per channel, as ImageMagick writes one: the message box says it is not
// supported and names the file as the system writes its path (the program's debug trace keeps
// the text of every message box).
TEST_F(ProgramTest, ASixteenBitPsdIsToldUnsupportedWithItsNativePath)
{
    run_helper("convert", {"-size", "16x16", "xc:red", "-depth", "16", files.filePath("deep.psd")});
    QFile made(files.filePath("deep.psd"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    ASSERT_EQ(made.read(24).mid(22, 2), QByteArray("\x00\x10", 2)) << "a 16-bit file";
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert("KOVRAL_DEBUG", "1");
    program.setProcessEnvironment(environment);
    start({files.filePath("deep.psd")}, QProcess::SeparateChannels);
    QStringList windows = wait_for_windows(2);
    ASSERT_EQ(windows.size(), 2) << "the main window and one message box";
    const QString box = window_size(windows[0]).width() < 600 ? windows[0] : windows[1];
    const QString main = box == windows[0] ? windows[1] : windows[0];
    const QString told = QString::fromUtf8("message box: 対応していない形式です: ") + files.filePath("deep.psd") + "\n";
    QString trace;
    program.setReadChannel(QProcess::StandardError);
    wait_until([&] {
        program.waitForReadyRead(100);
        trace += QString::fromUtf8(program.readAllStandardError());
        return trace.contains(told);
    });
    EXPECT_TRUE(trace.contains(told)) << trace.toStdString();
    run_helper("xdotool", {"windowfocus", "--sync", box});
    run_helper("xdotool", {"key", "Return"});
    EXPECT_EQ(wait_for_windows(1), QStringList{main});
    EXPECT_EQ(close_and_wait(main), 0);
}

// Sound PSDs in colour modes the program does not hold (CMYK and indexed, as ImageMagick writes
// them) each get the reader's one box saying so, and a damaged file the damaged-file box; no box
// calls the sound ones damaged.
TEST_F(ProgramTest, ACmykOrIndexedPsdIsToldItsModeOnceAndOnlyADamagedOneIsCalledDamaged)
{
    run_helper("convert",
               {"-size", "8x8", "xc:red", "-colorspace", "CMYK", "-depth", "8", files.filePath("cmyk.psd")});
    run_helper("convert", {"-size", "8x8", "xc:red", "-type", "Palette", files.filePath("indexed.psd")});
    QFile broken(files.filePath("broken.psd"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("8BPS and nothing more");
    broken.close();
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert("KOVRAL_DEBUG", "1");
    program.setProcessEnvironment(environment);
    start({"cmyk.psd", "indexed.psd", "broken.psd"}, QProcess::SeparateChannels);
    // Each box is answered as it shows: the reader's by its title, the program's (titled as the
    // main window) by its size.
    const auto box_showing = [] {
        const QStringList mode = windows_named(QString::fromUtf8("^ファイルオープンエラー$"));
        if (!mode.isEmpty())
            return mode[0];
        const QStringList named = kovral_windows();
        for (const QString& id : named)
            if (named.size() == 2 && window_size(id).width() < 600)
                return id;
        return QString();
    };
    QStringList titles;
    for (int box = 0; box < 6; ++box) {
        QString shown;
        if (!wait_until([&] { return !(shown = box_showing()).isEmpty(); }, box < 3 ? kStateLimitMs : 2000))
            break;
        titles << program_output("xdotool", {"getwindowname", shown});
        run_helper("xdotool", {"windowfocus", "--sync", shown});
        run_helper("xdotool", {"key", "Return"});
        wait_until([&] { return box_showing() != shown; });
    }
    EXPECT_EQ(titles.join(", ").toStdString(),
              "ファイルオープンエラー, ファイルオープンエラー, Kovral");
    const QStringList windows = kovral_windows();
    ASSERT_EQ(windows.size(), 1) << "the main window alone";
    EXPECT_EQ(close_and_wait(windows[0]), 0);
    QStringList told;
    for (const QString& line : QString::fromUtf8(program.readAllStandardError()).split('\n'))
        if (line.startsWith("message box: "))
            told << line.mid(13);
    EXPECT_EQ(told.join('\n').toStdString(), "対応していないモード\n対応していないモード\nファイルが壊れています: broken.psd");
}

// A picture never saved, made by a Script-menu entry that then runs the command: Save As, Save
// for web, the layer's PNG and the layer's strokes open the real dialog in the home folder of a
// fresh install and, after a first save, in the folder remembered, with nothing in the name field
// but the proposed name; a name typed there and Enter save into that folder. The field is read
// through the clipboard: a mark typed at its end and the whole text copied, so that an empty
// field copies the mark alone.
TEST_F(ProgramTest, ANewPicturesSaveDialogsOpenInTheFolderWithOnlyTheProposedName)
{
    write_in_own_folder("script/menu/list.txt",
                        "as.nas  test #as\r\nweb.nas  test #web\r\npng.nas  test #png\r\nnv.nas  test #nv\r\n");
    const std::string fresh = "void test() { kv_image i = new_image(64, 48, 72); ";
    write_in_own_folder("script/menu/as.nas", fresh + "kv_cmd(KV_SAVE_AS); }\n");
    write_in_own_folder("script/menu/web.nas", fresh + "kv_cmd(KV_SAVE_WEB_AS); }\n");
    write_in_own_folder("script/menu/png.nas", fresh + "kv_cmd(0x537); }\n");
    // A vector layer named Lines, whose strokes are saved; then the first layer is current again,
    // since the Script menu's entries are off while a vector layer is.
    write_in_own_folder("script/menu/nv.nas", fresh + "kv_cmd(0x507); set_name(get_active_layer(i), \"Lines\"); "
                                                      "kv_cmd(0x541); set_active_layer(i, get_layer(i, 0)); }\n");
    const QString home = files.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home + "/art"));
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert("HOME", home);
    program.setProcessEnvironment(environment);
    start({});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    const QString window = windows[0];
    run_helper("xdotool", {"windowfocus", "--sync", window});
    enum entry { save_as, web, png, strokes };
    const struct {
        entry command;
        const char* typed;
        const char* field;
        const char* saved;   // in the home folder
    } steps[] = {
        // Nothing remembered, and then the home folder remembered by the saves into it.
        {save_as, "one", "", "one.psd"},
        {web, "web", "", "web.jpg"},
        {png, "layer", "", "layer.png"},
        {strokes, "lines", "_Lines", "lines.nv"},
        // A save into a folder below: that folder is remembered; the web dialog keeps its own.
        {save_as, "art/two", "", "art/two.psd"},
        {save_as, "three", "", "art/three.psd"},
        {png, "layer2", "", "art/layer2.png"},
        {strokes, "lines2", "_Lines", "art/lines2.nv"},
        {web, "web2", "", "web2.jpg"},
    };
    int step_number = 0;
    for (const auto& step : steps) {
        const QString mark = "|" + QString::number(++step_number);
        SCOPED_TRACE(step.saved);
        choose_script_entry(window, step.command);
        if (step.command == web) {
            // The size form first, untitled; Enter takes its OK.
            QStringList forms;
            ASSERT_TRUE(wait_until([&] { return (forms = menu_popups(program)).size() == 1; })) << "the size form";
            run_helper("xdotool", {"windowfocus", "--sync", forms[0]});
            run_helper("xdotool", {"key", "Return"});
        }
        QStringList dialogs;
        ASSERT_TRUE(wait_until([&] { return (dialogs = windows_named(QString::fromUtf8("^保存$"))).size() == 1; }))
            << "the save dialog";
        // The field takes keys once the dialog alone shows beside the main window (the size form
        // gone) and holds the keyboard; the copy is read until it holds this step's mark.
        ASSERT_TRUE(wait_until([&] { return menu_popups(program).isEmpty(); })) << "the size form gone";
        run_helper("xdotool", {"windowfocus", "--sync", dialogs[0]});
        ASSERT_TRUE(wait_until([&] { return program_output("xdotool", {"getwindowfocus"}) == dialogs[0]; }))
            << "the dialog holds the keyboard";
        run_helper("xdotool", {"key", "End"});
        run_helper("xdotool", {"type", mark});
        run_helper("xdotool", {"key", "ctrl+a", "ctrl+c"});
        QString field;
        const auto copied = [&] {
            return (field = program_output("xclip", {"-o", "-selection", "clipboard"})).endsWith(mark);
        };
        EXPECT_TRUE(wait_until(copied)) << "the field's text copied; the clipboard holds " << field.toStdString();
        EXPECT_EQ(field.toStdString(), step.field + mark.toStdString()) << "the name field";
        run_helper("xdotool", {"key", "ctrl+a"});
        run_helper("xdotool", {"type", step.typed});
        run_helper("xdotool", {"key", "Return"});
        EXPECT_TRUE(wait_until([&] { return QFile::exists(home + "/" + step.saved); })) << "saved in the folder shown";
        ASSERT_TRUE(wait_until([&] { return windows_named(QString::fromUtf8("^保存$")).isEmpty(); }));
    }
}

TEST_F(ProgramTest, ClosingEndsWithStatusZeroAndTheRecentFilesInCodePage932)
{
    const std::string name = write_png("絵.png", Qt::blue);
    start({QString::fromStdString(name)});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(close_and_wait(windows[0]), 0);
    const QString list = folder.path("config/recent_files.txt");
    const QString text = run_helper("sh", {"-c", "iconv -f CP932 -t UTF-8 '" + list + "'"});
    const QString expected = QString::fromStdString(
        kvplatform::cp932_to_utf8(kvplatform::from_native_path(files.filePath("絵.png").toStdString())));
    EXPECT_TRUE(text.endsWith(expected)) << text.toStdString();
    // The folder ./scripts/run uses never hears of the test's pictures.
    QFile shared(QString(KV_BINARY_DIR) + "/program/config/recent_files.txt");
    const QByteArray listed = shared.open(QIODevice::ReadOnly) ? shared.readAll() : QByteArray();
    EXPECT_FALSE(listed.contains(kvplatform::from_native_path(files.path().toStdString()).c_str()));
}

TEST_F(ProgramTest, AReadOnlyProgramFolderStillStartsAndEnds)
{
    QTemporaryDir folder;
    const QString program_path = folder.filePath("kovral");
    ASSERT_TRUE(QFile::copy(QString(KV_BINARY_DIR) + "/program/kovral", program_path));
    // Files where the data folders would go fail every write even for root, whom the
    // permissions do not stop.
    for (const char* name : {"config", "kvconfig", "auto_save"}) {
        QFile blocker(folder.filePath(name));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(program_path, QStringList());
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(close_and_wait(windows[0]), 0);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

// The "script" folder of a test's program folder: its menu list and scripts.
class ScriptFolder {
public:
    explicit ScriptFolder(const ProgramFolder& program) : dir(program.path("script")) { QDir().mkpath(dir + "/menu"); }
    void write(const QString& tail, const std::string& bytes) const
    {
        QFile file(dir + "/" + tail);
        file.open(QIODevice::WriteOnly);
        file.write(bytes.data(), qint64(bytes.size()));
    }

    QString dir;
};

bool reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90; }
bool bluish(QRgb c) { return qBlue(c) > 200 && qRed(c) < 90 && qGreen(c) < 90; }
// Blue within three pixels of the point.
bool blue_near(const QImage& image, QPoint p)
{
    for (int y = p.y() - 3; y <= p.y() + 3; ++y)
        for (int x = p.x() - 3; x <= p.x() + 3; ++x)
            if (image.valid(x, y) && bluish(image.pixel(x, y)))
                return true;
    return false;
}

TEST_F(ProgramTest, ScriptMenuEntriesDrawOnTheCanvasAndWaitForAClick)
{
    ScriptFolder scripts(folder);
    scripts.write("menu/list.txt", "rect.nas  test #" + kvplatform::utf8_to_cp932("赤い四角") +
                                       "\r\nclick.nas  test #click\r\nsave.nas  test #save\r\nesc.nas  test #esc\r\n");
    scripts.write("menu/rect.nas", "void test() {\n  set_select_color(255, 0, 0);\n  set_brush_size(5);\n"
                                   "  draw_rect(get_active_canvas(), 40, 30, 200, 180);\n}\n");
    scripts.write("menu/click.nas", "void test() {\n  kv_canvas c = get_active_canvas();\n  read_mouse_input(c);\n"
                                    "  if (get_mouse_input_status(c) != 1) return;\n"
                                    "  kv_point from; from.x = 60; from.y = 220;\n  set_select_color(0, 0, 255);\n"
                                    "  draw_line(c, from, get_mouse_point(c));\n}\n");
    scripts.write("menu/save.nas", "void test() { kv_cmd(KV_SAVE); }\n");
    // Waits without the event loop, for as long as it takes, for Esc held down (the X server's
    // key state): a limit of its own would end the wait on a busy machine before the key came.
    scripts.write("menu/esc.nas", "void test() {\n  while (!is_esc_pressed()) {}\n"
                                  "  kv_point a; a.x = 20; a.y = 240;\n"
                                  "  kv_point b; b.x = 230; b.y = 240;\n  set_select_color(0, 0, 255);\n"
                                  "  draw_line(get_active_canvas(), a, b);\n}\n");
    write_psd_tools_quadrants("white.psd", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    start({"white.psd"});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    const QString window = windows[0];
    run_helper("xdotool", {"windowfocus", "--sync", window});
    const auto open_script_menu = [&] { open_the_script_menu(window); };
    const auto choose = [&](int entry) { choose_script_entry(window, entry); };
    open_script_menu();
    // The menu's popup is a window of its own; it paints its entries' black text soon after it
    // shows.
    int popup = 0;
    wait_until([&] {
        const QStringList popups = menu_popups(program);
        if (popups.size() != 1)
            return false;
        const QImage open = screenshot(popups[0], "menu.png");
        popup = 0;
        for (int y = 0; y < open.height(); ++y)
            for (int x = 0; x < open.width(); ++x)
                popup += qRed(open.pixel(x, y)) < 40 && qGreen(open.pixel(x, y)) < 40 && qBlue(open.pixel(x, y)) < 40;
        return popup > 100;
    });
    EXPECT_GT(popup, 100) << "the menu's entries";
    run_helper("xdotool", {"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return open_popups_of(program) == 0; })) << "Escape closes the menu";

    choose(0);
    QImage drawn;
    QPoint corner(-1, -1);
    QElapsedTimer waited;
    waited.start();
    while (corner.x() < 0 && waited.elapsed() < kStateLimitMs) {
        QThread::msleep(100);
        drawn = screenshot(window, "rect.png");
        for (int y = 0; y < drawn.height() && corner.x() < 0; ++y)
            for (int x = 0; x < drawn.width() && corner.x() < 0; ++x)
                if (reddish(drawn.pixel(x, y)))
                    corner = {x, y};
    }
    ASSERT_GE(corner.x(), 0) << "no red on the screen";
    // The outline's top edge runs 160 pixels right of its corner; its inside stays white.
    int red_top = 0;
    for (int x = corner.x(); x < corner.x() + 150; ++x)
        red_top += reddish(drawn.pixel(x, corner.y() + 1));
    EXPECT_GT(red_top, 140);
    EXPECT_EQ(drawn.pixel(corner.x() + 80, corner.y() + 75) & 0xFFFFFF, 0xFFFFFFu);

    // The picture's (40, 30) shows near the corner: the click at picture (150, 100).
    const QPoint origin = corner + QPoint(-38, -28);
    choose(1);
    run_helper("xdotool", {"mousemove", "--window", window, QString::number(origin.x() + 150),
                           QString::number(origin.y() + 100)});
    run_helper("xdotool", {"click", "1"});
    QElapsedTimer timer;
    timer.start();
    QImage clicked;
    do {
        QThread::msleep(100);
        clicked = screenshot(window, "click.png");
    } while (!blue_near(clicked, origin + QPoint(105, 160)) && timer.elapsed() < kStateLimitMs);
    EXPECT_TRUE(blue_near(clicked, origin + QPoint(105, 160))) << "the line's middle";
    EXPECT_FALSE(blue_near(clicked, origin + QPoint(105, 100)));

    // The save replaces the file at once when it is written.
    const QString saved_path = files.filePath("white.psd");
    const QDateTime opened = QFileInfo(saved_path).lastModified();
    choose(2);
    EXPECT_TRUE(wait_until([&] { return QFileInfo(saved_path).lastModified() > opened; })) << "the save";
    const QString composite = files.filePath("saved.png");
    ASSERT_TRUE(psd_tools_composite(saved_path, composite));
    const QImage saved(composite);
    ASSERT_FALSE(saved.isNull());
    int red_saved = 0;
    for (int x = 45; x < 195; ++x)
        red_saved += reddish(saved.pixel(x, 30));
    EXPECT_GT(red_saved, 140);
    EXPECT_TRUE(blue_near(saved, {105, 160}));

    choose(3);
    QImage escaped;
    EXPECT_TRUE(press_escape_until([&] {
        escaped = screenshot(window, "esc.png");
        return blue_near(escaped, origin + QPoint(200, 240));
    })) << "Esc seen while the script loops";
    EXPECT_EQ(close_answering(window, "n"), 0);
}

namespace {

// The layer titles of the layer dock in a screenshot: the current layer's title is found by its
// colour (130, 130, 190), the others lie one row period above and below it, white.
struct layer_rows {
    int left = -1;         // the current title's left edge
    int current = -1;      // and its top
    int period = 0;        // the row height
    std::vector<int> tops; // every title's top, top row first
};

bool is_title_colour(QRgb pixel)
{
    const QRgb rgb = pixel & 0xFFFFFF;
    return rgb == 0xFFFFFF || rgb == 0x8282BE;
}

layer_rows find_layer_rows(const QImage& shot)
{
    layer_rows rows;
    // The right half of the window holds the layer dock: the first blue-grey run of 30 pixels.
    for (int y = 0; y < shot.height() && rows.left < 0; ++y)
        for (int x = shot.width() / 2; x + 30 < shot.width(); ++x) {
            bool run = true;
            for (int k = 0; k < 30 && run; ++k)
                run = (shot.pixel(x + k, y) & 0xFFFFFF) == 0x8282BE;
            if (run) {
                rows.left = x;
                rows.current = y;
                rows.tops.push_back(y);
                break;
            }
        }
    if (rows.left < 0)
        return rows;
    const int column = rows.left + 60;
    int height = 0;
    while ((shot.pixel(column, rows.tops[0] + height) & 0xFFFFFF) == 0x8282BE)
        ++height;
    rows.period = height + 2;  // one pixel above and below each title
    for (int y = rows.tops[0] - rows.period; y >= 0 && is_title_colour(shot.pixel(column, y + 3)); y -= rows.period)
        rows.tops.insert(rows.tops.begin(), y);
    for (int y = rows.tops.back() + rows.period; y + 3 < shot.height() && is_title_colour(shot.pixel(column, y + 3));
         y += rows.period)
        rows.tops.push_back(y);
    return rows;
}

}  // namespace

// Three layers in a folder and two outside: an eye click hides the top layer on the canvas, and
// dragging the top title below the bottom one, then saving, gives the order psd-tools reads.
TEST_F(ProgramTest, TheLayerPanelHidesLayersAndReordersThemIntoTheSavedFile)
{
    {
        paint::Pic pic(get_tile_mgr(), 256, 256);
        paint::Layer* bottom = pic.new_layer(0);
        bottom->name = "o1";
        pic.new_folder(1);
        pic.layer_at(2)->name = "F";
        const char* inside[] = {"f1", "f2", "f3"};
        for (int i = 0; i < 3; ++i)
            pic.new_layer(2 + i)->name = inside[i];
        paint::Layer* top = pic.new_layer(pic.layer_count());
        top->name = "o2";
        fill_layer_rect(pic, bottom, 0, 0, 256, 256, 0xFF0000FFu);  // blue
        fill_layer_rect(pic, top, 0, 0, 128, 128, kRed);
        pic.set_current_layer(top);
        ASSERT_TRUE(paint::save_picture_file(&pic, kvplatform::from_native_path(files.filePath("layers.psd").toStdString())));
    }
    start({"layers.psd"});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    const QString window = windows[0];
    // Tall enough for every row of the layer dock below the other docks of its column.
    run_helper("xdotool", {"windowsize", "--sync", window, "1000", "900"});
    // The picture and the dock's six rows drawn, in the same place in two screenshots one after
    // the other (the dock laid out for the new size).
    QImage before;
    layer_rows rows;
    wait_until([&] {
        before = screenshot(window, "before.png");
        const layer_rows previous = std::exchange(rows, find_layer_rows(before));
        return find_colour(before, kRed).x() >= 0 && rows.tops.size() == 6 && rows.tops == previous.tops &&
               rows.left == previous.left;
    });
    ASSERT_GE(find_colour(before, kRed).x(), 0);
    ASSERT_EQ(rows.tops.size(), 6u) << "o2, F, f3, f2, f1, o1 at " << rows.left;
    const int top_title = rows.tops.front();
    // The top row is the current one ("o2"); its eye lies left of its thumbnail.
    const int eye_x = rows.left - (rows.period - 4 + 2) - 8;
    run_helper("xdotool", {"mousemove", "--window", window,
                           QString::number(eye_x), QString::number(top_title + rows.period / 2)});
    run_helper("xdotool", {"click", "1"});
    QElapsedTimer timer;
    timer.start();
    QImage hidden = screenshot(window, "hidden.png");
    while (find_colour(hidden, kRed).x() >= 0 && timer.elapsed() < kStateLimitMs) {
        QThread::msleep(100);
        hidden = screenshot(window, "hidden.png");
    }
    EXPECT_LT(find_colour(hidden, kRed).x(), 0) << "the top layer is hidden on the canvas";
    // Drag the top title onto the lower half of the bottom one.
    const int x = rows.left + 40;
    run_helper("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(top_title + 5)});
    run_helper("xdotool", {"mousedown", "1"});
    for (int y = top_title + 10; y <= rows.tops.back() + rows.period - 6; y += 8) {
        run_helper("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y)});
        QThread::msleep(20);
    }
    QThread::msleep(200);
    run_helper("xdotool", {"mouseup", "1"});
    // The dropped title, still the current one, shows as the bottom row.
    EXPECT_TRUE(wait_until([&] {
        const layer_rows dropped = find_layer_rows(screenshot(window, "dropped.png"));
        return dropped.tops.size() == 6 && dropped.current == dropped.tops.back();
    })) << "the top title dropped below the bottom one";
    EXPECT_EQ(close_answering(window, "y"), 0) << "Yes saves and closes";
    const QString order = run_helper("/usr/bin/python3", {"-c",
                                                          "import sys\nfrom psd_tools import PSDImage\n"
                                                          "psd = PSDImage.open(sys.argv[1])\n"
                                                          "print(' '.join(l.name for l in psd))\n",
                                                          files.filePath("layers.psd")});
    EXPECT_EQ(order, "o2 o1 F") << "bottom first: the top layer now lies below o1";
}

namespace {

// The Script-menu entries of the navigation test: the hand, zoom and rotate tools, the view put
// back as the picture opened (1024 x 1024 quadrants at 100 %), and the view's state printed to
// the debug text.
constexpr const char* kNavigationScripts[][2] = {
    {"hand", "void test() { kv_cmd(3120); }\n"},  // the tool commands 0x8C30, 0x8C31, 0x8C32
    {"zoom", "void test() { kv_cmd(3121); }\n"},
    {"rotate", "void test() { kv_cmd(3122); }\n"},
    {"back", "void test() {\n  kv_canvas c = get_active_canvas();\n  set_rotate(c, 0);\n  set_scale(c, 1);\n"
             "  kv_point o; o.x = 512; o.y = 512;\n  set_origin(c, o);\n}\n"},
    {"state", "void test() {\n  kv_canvas c = get_active_canvas();\n  kv_point o = get_origin(c);\n"
              "  kv_dputs(\"view \" + to_s(get_rotate(c)) + \" \" + to_s(get_scale(c)) + \" \" + to_s(o.x) + \" \" + "
              "to_s(o.y));\n}\n"},
};

int navigation_script(const char* name)
{
    for (int i = 0; i < int(std::size(kNavigationScripts)); ++i)
        if (std::string(kNavigationScripts[i][0]) == name)
            return i;
    return -1;
}

// Where the four quadrants meet in the screenshot: the first green pixel right of a red one with
// yellow below the red; (-1, -1) when they do not show.
QPoint quadrants_meet(const QImage& shot)
{
    const auto is = [&](int x, int y, QRgb colour) { return (shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF); };
    for (int y = 0; y + 1 < shot.height(); ++y)
        for (int x = 0; x + 1 < shot.width(); ++x)
            if (is(x, y, kRed) && is(x + 1, y, kGreen) && is(x, y + 1, kYellow))
                return {x + 1, y + 1};
    return {-1, -1};
}

}  // namespace

// Hand, zoom and rotate drags on a 1024 x 1024 picture, each against the same drag with every
// move handled at once: with the program stopped while the drag's second half and its release
// are sent (those moves come stale and are skipped, and the release brings the view to where the
// pointer was let go), and with it stopped while the press and the first moves are sent (a press
// 300 ms late). The view ends where the pointer did: the hand's centre to the pixel, the zoom
// within 0.5 %, the angle within half a degree.
TEST_F(ProgramTest, NavigationDragsWhoseMovesWaitedEndWhereThePointerWasReleased)
{
    std::string list;
    for (const auto& script : kNavigationScripts) {
        write_in_own_folder(QString("script/menu/") + script[0] + ".nas", script[1]);
        list += std::string(script[0]) + ".nas  test #" + script[0] + "\r\n";
    }
    write_in_own_folder("script/menu/list.txt", list);
    write_quadrants("big.psd", kRed, kGreen, kYellow, kBlue, 1024);
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert("KOVRAL_DEBUG", "1");
    program.setProcessEnvironment(environment);
    start({"big.psd"}, QProcess::SeparateChannels);
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    const QString window = windows[0];
    run_helper("xdotool", {"windowfocus", "--sync", window});
    QPoint centre(-1, -1);
    wait_until([&] { return (centre = quadrants_meet(screenshot(window, "open.png"))).x() >= 0; });
    ASSERT_GE(centre.x(), 0) << "the picture's middle on the canvas";

    QString told;
    const auto run = [&](const char* name) { choose_script_entry(window, navigation_script(name)); };
    const auto state = [&] {
        const int before = told.count("view ");
        run("state");
        EXPECT_TRUE(process_until([&] {
            told += QString::fromLocal8Bit(program.readAllStandardError());
            return told.count("view ") > before;
        })) << "the view's state printed";
        const QStringList values = told.mid(told.lastIndexOf("view ") + 5).section('\n', 0, 0).split(' ');
        std::vector<double> view;
        for (const QString& v : values)
            view.push_back(v.toDouble());
        view.resize(4);
        return view;
    };
    const auto pointer = [&](QPoint p) {
        run_helper("xdotool", {"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())});
    };
    enum waiting { none, press_waited, end_waited };
    // The drag through the points; the program stopped over the part of it that waits.
    const auto drag = [&](const std::vector<QPoint>& points, waiting waits) {
        const qint64 pid = program.processId();
        const int half = int(points.size()) / 2;
        pointer(points[0]);
        QThread::msleep(100);
        if (waits == press_waited)
            ::kill(pid, SIGSTOP);
        run_helper("xdotool", {"mousedown", "1"});
        for (int i = 1; i < int(points.size()); ++i) {
            if (waits == press_waited && i == 3) {
                QThread::msleep(300);
                ::kill(pid, SIGCONT);
            }
            if (waits == end_waited && i == half)
                ::kill(pid, SIGSTOP);
            pointer(points[i]);
            QThread::msleep(10);
        }
        run_helper("xdotool", {"mouseup", "1"});
        if (waits == end_waited) {
            QThread::msleep(300);
            ::kill(pid, SIGCONT);
        }
        QThread::msleep(300);
        const std::vector<double> view = state();
        run("back");
        return view;
    };

    std::vector<QPoint> hand, zoom, turn;
    for (int i = 0; i <= 20; ++i) {
        hand.push_back(centre + QPoint(-60 + 6 * i, -40 + 4 * i));
        zoom.push_back(centre + QPoint(40 + 4 * i, 0));
    }
    for (int i = 0; i <= 60; ++i)
        turn.push_back(centre + QPoint(int(std::lround(100 * std::cos(i * M_PI / 120))),
                                       int(std::lround(100 * std::sin(i * M_PI / 120)))));
    // The zoom tool zooms about the pointer as it goes: where the centre ends depends on the path
    // the moves took, not only on where they ended.
    const struct {
        const char* tool;
        const std::vector<QPoint>& points;
        bool centre_follows_the_end;
    } drags[] = {{"hand", hand, true}, {"zoom", zoom, false}, {"rotate", turn, true}};
    for (const auto& d : drags) {
        run(d.tool);
        const std::vector<double> fresh = drag(d.points, none);
        EXPECT_NE(fresh, (std::vector<double>{0, 1, 512, 512})) << d.tool << " moved the view";
        for (const waiting waits : {press_waited, end_waited}) {
            const std::vector<double> waited = drag(d.points, waits);
            const std::string what = std::string(d.tool) + (waits == press_waited ? ", press waited" : ", end waited");
            EXPECT_NEAR(std::remainder(waited[0] - fresh[0], 2 * M_PI), 0, 0.5 * M_PI / 180) << what;
            EXPECT_NEAR(waited[1] / fresh[1], 1, 0.005) << what;
            if (!d.centre_follows_the_end)
                continue;
            EXPECT_NEAR(waited[2], fresh[2], 0.5) << what;
            EXPECT_NEAR(waited[3], fresh[3], 0.5) << what;
        }
    }
    EXPECT_EQ(close_and_wait(window), 0);
}
