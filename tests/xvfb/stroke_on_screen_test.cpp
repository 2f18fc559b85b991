// A stroke on a large picture shows on the screen while it is drawn: the program, started from a
// program folder of the test's own with a 4096 x 4096 white picture on its command line, is
// dragged across with the brush, by the mouse and by a pen, and a screenshot taken with the
// button still held must show the part of the stroke already drawn, at 100 % and at 25 %. The pen
// is a tablet device that Qt's evdev tablet input reads (preloaded, see fake_tablet), moving the
// pointer with it as the X server does for a real pen.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "xvfb/kovral_windows.h"

namespace {

constexpr int kSide = 4096;

// The longest run of white pixels along row y (or column x when `vertical`): first and last.
std::pair<int, int> white_run(const QImage& shot, int at, bool vertical)
{
    const int n = vertical ? shot.height() : shot.width();
    std::pair<int, int> best{0, -1};
    int start = -1;
    for (int i = 0; i <= n; ++i) {
        const bool white = i < n && (shot.pixel(vertical ? at : i, vertical ? i : at) & 0xFFFFFF) == 0xFFFFFF;
        if (white && start < 0)
            start = i;
        if (!white && start >= 0) {
            if (i - 1 - start > best.second - best.first)
                best = {start, i - 1};
            start = -1;
        }
    }
    return best;
}

class StrokeOnScreenTest : public testing::Test {
protected:
    StrokeOnScreenTest()
    {
        EXPECT_TRUE(kovral_windows().isEmpty()) << "a program window is left from before";
        // The program folder: the program and the plug-in with its icons, as the build puts them.
        const QString built = QString(KV_BINARY_DIR) + "/program/";
        QFile::copy(built + "kovral", folder.filePath("kovral"));
        QFile::copy(built + "kv_devu_qt.so", folder.filePath("kv_devu_qt.so"));
        for (QDirIterator it(built + "icon", QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString tail = it.next().mid(built.size());
            QDir().mkpath(QFileInfo(folder.filePath(tail)).path());
            QFile::copy(built + tail, folder.filePath(tail));
        }
        QImage white(kSide, kSide, QImage::Format_RGB32);
        white.fill(Qt::white);
        white.save(files.filePath("big.png"), "PNG", 100);
        // The pen's device, held open so that the program never reads its end.
        mkfifo(files.filePath("tablet").toLocal8Bit().constData(), 0600);
        tablet = open(files.filePath("tablet").toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    }
    ~StrokeOnScreenTest() override
    {
        program.kill();
        program.waitForFinished();
        if (tablet >= 0)
            close(tablet);
    }

    // One event of the pen's device; a report ends a sample.
    void pen_event(int type, int code, int value)
    {
        input_event event{};
        event.type = static_cast<__u16>(type);
        event.code = static_cast<__u16>(code);
        event.value = value;
        ASSERT_EQ(write(tablet, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }
    // The pen over window point (x, y), in the device's units across the screen.
    void pen_at(const QString& window, int x, int y)
    {
        const QString out = program_output("xdotool", {"getwindowgeometry", "--shell", window});
        const QString screen = program_output("xdotool", {"getdisplaygeometry"});
        int wx = 0, wy = 0;
        for (const QString& line : out.split('\n')) {
            if (line.startsWith("X="))
                wx = line.mid(2).toInt();
            if (line.startsWith("Y="))
                wy = line.mid(2).toInt();
        }
        const double sw = screen.section(' ', 0, 0).toDouble(), sh = screen.section(' ', 1, 1).toDouble();
        pen_event(EV_ABS, ABS_X, static_cast<int>(std::lround((wx + x + 0.5) * 32767 / sw)));
        pen_event(EV_ABS, ABS_Y, static_cast<int>(std::lround((wy + y + 0.5) * 32767 / sh)));
        pen_event(EV_SYN, SYN_REPORT, 0);
    }

    // The program started with the picture, as ./scripts/run starts it: its window.
    QString start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("LD_PRELOAD", KV_TEST_TABLET);
        // A sanitizer build's program takes the preloaded pen before its runtime.
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
        environment.insert("KV_TEST_TABLET_FIFO", files.filePath("tablet"));
        environment.insert("QT_QPA_GENERIC_PLUGINS", "evdevtablet:/dev/kv-test-tablet");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(files.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(folder.filePath("kovral"), {"big.png"});
        const QStringList windows = wait_for_windows(1);
        return windows.size() == 1 ? windows[0] : QString();
    }
    QImage screenshot(const QString& window)
    {
        program_output("import", {"-window", window, files.filePath("shot.png")});
        return QImage(files.filePath("shot.png"));
    }
    // The pointer to window point (x, y); the pen first when it is in use. The pen's pointer runs
    // 12 rows below it, so that only a stroke drawn from the pen's own samples lies on its row.
    void move_to(const QString& window, int x, int y)
    {
        if (pen)
            pen_at(window, x, y);
        program_output("xdotool", {"mousemove", "--window", window, QString::number(x),
                                   QString::number(pen ? y + 12 : y)});
    }
    // Columns from x0 to x1 where rows y - 2 to y + 2 hold a pixel that is no longer white.
    static int painted_columns(const QImage& shot, int x0, int x1, int y)
    {
        int n = 0;
        for (int x = x0; x <= x1; ++x) {
            bool painted = false;
            for (int dy = -2; dy <= 2 && !painted; ++dy)
                painted = (shot.pixel(x, y + dy) & 0xFFFFFF) != 0xFFFFFF;
            n += painted;
        }
        return n;
    }

    // Zooms out by `zoom_outs` steps, then drags across the canvas: the columns of
    // the stroke's first half that show while the button is held, out of `half`.
    int first_half_while_held(int zoom_outs, int* half)
    {
        const QString window = start();
        if (window.isEmpty())
            return -1;
        program_output("xdotool", {"windowsize", "--sync", window, "1200", "900"});
        // The canvas: the widest white run across the middle, then the tallest one down its centre.
        QImage shot = screenshot(window);
        auto across = white_run(shot, shot.height() / 2, false);
        for (int tries = 0; across.second - across.first < 400 && tries < 100; ++tries) {
            QThread::msleep(100);
            shot = screenshot(window);
            across = white_run(shot, shot.height() / 2, false);
        }
        // "ズームアウト(&O)" of the view menu ("ビュー(&V)").
        program_output("xdotool", {"windowfocus", "--sync", window});
        for (int i = 0; i < zoom_outs; ++i) {
            program_output("xdotool", {"key", "alt+v"});
            QThread::msleep(300);
            program_output("xdotool", {"key", "o"});
            QThread::msleep(300);
        }
        const int cx = (across.first + across.second) / 2;
        const auto down = white_run(shot, cx, true);
        const int x0 = across.first + 20, x1 = across.second - 20, y = down.first + (down.second - down.first) / 3;
        constexpr int kMoves = 40;
        // The first half from the first move on (the pen's stroke starts at the pointer's press),
        // but for the newest two moves, which the stroke's steadying may hold back.
        const int step = (x1 - x0) / kMoves;
        const int first = x0 + step, last = (x0 + x1) / 2 - 2 * step;
        *half = last - first + 1;
        move_to(window, x0, y);
        if (pen) {
            pen_event(EV_KEY, BTN_TOOL_PEN, 1);
            pen_at(window, x0, y);
            QThread::msleep(200);
            pen_event(EV_ABS, ABS_PRESSURE, 700);
            pen_event(EV_KEY, BTN_TOUCH, 1);
            pen_at(window, x0, y);
        }
        program_output("xdotool", {"mousedown", "1"});
        for (int i = 1; i <= kMoves / 2; ++i) {
            move_to(window, x0 + (x1 - x0) * i / kMoves, y);
            QThread::msleep(20);
        }
        // The button is still held: the screen must show what is drawn so far.
        QElapsedTimer timer;
        timer.start();
        int shown = 0;
        do {
            shown = painted_columns(screenshot(window), first, last, y);
        } while (shown < *half && timer.elapsed() < 3000);
        for (int i = kMoves / 2 + 1; i <= kMoves; ++i)
            move_to(window, x0 + (x1 - x0) * i / kMoves, y);
        if (pen) {
            pen_event(EV_ABS, ABS_PRESSURE, 0);
            pen_event(EV_KEY, BTN_TOUCH, 0);
            pen_at(window, x1, y);
        }
        program_output("xdotool", {"mouseup", "1"});
        if (pen) {
            pen_event(EV_KEY, BTN_TOOL_PEN, 0);
            pen_event(EV_SYN, SYN_REPORT, 0);
        }
        return shown;
    }

    QTemporaryDir folder;  // the program folder
    QTemporaryDir files;   // the person's folder with the picture and the pen's device
    QProcess program;
    int tablet = -1;       // the pen's device, written by the test
    bool pen = false;      // the pen draws, not the mouse
};

TEST_F(StrokeOnScreenTest, TheStrokeShowsWhileTheButtonIsHeld)
{
    ASSERT_GE(tablet, 0);
    const struct {
        const char* what;
        bool pen;
        int zoom_outs;  // 1 -> 0.75 -> 0.5 -> 0.3333 -> 0.25
    } cases[] = {{"the mouse at 100 %", false, 0}, {"the mouse at 25 %", false, 4},
                 {"the pen at 100 %", true, 0}, {"the pen at 25 %", true, 4}};
    for (const auto& c : cases) {
        pen = c.pen;
        int half = 0;
        const int shown = first_half_while_held(c.zoom_outs, &half);
        ASSERT_GE(shown, 0) << "the program's window with " << c.what;
        EXPECT_EQ(shown, half) << "columns of the first half on the screen with " << c.what;
        program.kill();
        program.waitForFinished();
    }
}

}  // namespace
