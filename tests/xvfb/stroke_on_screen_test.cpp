// A stroke on a large picture shows on the screen while it is drawn: the program, started from a
// program folder of the test's own with a 4096 x 4096 white picture on its command line, is
// dragged across with the brush, by the mouse and by a pen, and a screenshot taken with the
// button still held must show the part of the stroke already drawn, at 100 % and at 25 %; the
// spray brush lays paint with the pen as with the mouse; a stroke begun while the program is busy
// keeps its shape. The pen is a tablet device that Qt's
// evdev tablet input reads (preloaded, see fake_tablet), moving the pointer with it as the X
// server does for a real pen.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "paint/brush/brush_presets.h"
#include "platform/cp932.h"
#include "xvfb/kovral_windows.h"
#include "xvfb/program_folder.h"
#include "xvfb/stopped_program.h"

namespace {

constexpr int kSide = 4096;
// How much of the program's processor time (its threads' together) a fast stroke of 1000 moves
// that waited may take, once the program goes on, until it shows whole: painting and showing them
// takes a few hundred milliseconds of it.
constexpr qint64 kFastStrokeShownCpuMs = 5000;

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

// Holds the program's main thread still, as a long repaint holds it, while its other threads (the
// X connection's reader, the pen's) go on taking events with their times.
class held_busy {
public:
    explicit held_busy(qint64 pid) : pid_(static_cast<pid_t>(pid))
    {
        int status = 0;
        held_ = ptrace(PTRACE_SEIZE, pid_, nullptr, nullptr) == 0 &&
                ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) == 0 && waitpid(pid_, &status, __WALL) == pid_ &&
                WIFSTOPPED(status);
    }
    ~held_busy() { ptrace(PTRACE_DETACH, pid_, nullptr, nullptr); }
    bool held() const { return held_; }

private:
    pid_t pid_;
    bool held_ = false;
};

class StrokeOnScreenTest : public testing::Test {
protected:
    StrokeOnScreenTest()
    {
        EXPECT_TRUE(no_program_window_left()) << "a program window is left from before";
        EXPECT_TRUE(folder.ok) << "the program folder";
        QImage white(kSide, kSide, QImage::Format_RGB32);
        white.fill(Qt::white);
        white.save(files.filePath("big.png"), "PNG", 100);
        // The pen's device, held open here so that the program's reads never meet its end.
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
    // Whether the program holds the pen's device open: its tablet input reads it.
    bool device_open() const
    {
        const QString fds = QString("/proc/%1/fd").arg(program.processId());
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t n = readlink((fds + "/" + fd).toLocal8Bit().constData(), target, sizeof target);
            if (n > 0 && QString::fromLocal8Bit(target, int(n)) == files.filePath("tablet"))
                return true;
        }
        return false;
    }
    // Whether the program has read every event written to the pen's device so far.
    bool samples_read() const
    {
        int unread = 0;
        return ioctl(tablet, FIONREAD, &unread) == 0 && unread == 0;
    }
    // The pen over window point (x, y), in the device's units across the screen.
    void pen_at(int x, int y)
    {
        pen_event(EV_ABS, ABS_X, static_cast<int>(std::lround((origin.x() + x + 0.5) * 32767 / screen.width())));
        pen_event(EV_ABS, ABS_Y, static_cast<int>(std::lround((origin.y() + y + 0.5) * 32767 / screen.height())));
        pen_event(EV_SYN, SYN_REPORT, 0);
    }

    // The program started with the picture, as ./scripts/run starts it (the program with the file
    // as its argument, from the person's folder), but from the test's program folder: its window.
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
        // The window of a program ended before, gone.
        EXPECT_TRUE(no_program_window_left());
        program.start(folder.program(), {"big.png"});
        const QStringList windows = wait_for_windows(1);
        if (windows.size() != 1)
            return QString();
        EXPECT_TRUE(wait_until([&] { return device_open(); })) << "the program opens the pen's device";
        return windows[0];
    }
    QImage screenshot()
    {
        run_helper("import", {"-window", window, files.filePath("shot.png")});
        return QImage(files.filePath("shot.png"));
    }
    // The pointer to window point (x, y); the pen first when it is in use. The pen's pointer runs
    // 12 rows below it, so that only a stroke drawn from the pen's own samples lies on its row.
    void move_to(int x, int y, bool pen)
    {
        if (pen)
            pen_at(x, y);
        run_helper("xdotool", {"mousemove", "--window", window, QString::number(x),
                               QString::number(pen ? y + 12 : y)});
    }
    // Columns from x0 to x1 where rows y - 2 to y + 2 hold a pixel that is no longer white; the
    // unpainted ones go to `missing` (relative to x0).
    static int painted_columns(const QImage& shot, int x0, int x1, int y, QString* missing = nullptr)
    {
        int n = 0;
        for (int x = x0; x <= x1; ++x) {
            bool painted = false;
            for (int dy = -2; dy <= 2 && !painted; ++dy)
                painted = (shot.pixel(x, y + dy) & 0xFFFFFF) != 0xFFFFFF;
            n += painted;
            if (!painted && missing)
                *missing += QString(" %1").arg(x - x0);
        }
        return n;
    }

    // Starts the program in a 1200 x 900 window and zooms out by `zoom_outs` steps; false when
    // its window or canvas did not show.
    bool start_zoomed(int zoom_outs)
    {
        window = start();
        if (window.isEmpty())
            return false;
        run_helper("xdotool", {"windowsize", "--sync", window, "1200", "900"});
        find_canvas();
        const QString geometry = program_output("xdotool", {"getwindowgeometry", "--shell", window});
        for (const QString& line : geometry.split('\n')) {
            if (line.startsWith("X="))
                origin.setX(line.mid(2).toInt());
            if (line.startsWith("Y="))
                origin.setY(line.mid(2).toInt());
        }
        const QString display = program_output("xdotool", {"getdisplaygeometry"});
        screen = QSize(display.section(' ', 0, 0).toInt(), display.section(' ', 1, 1).toInt());
        // "ズームアウト(&O)" of the view menu ("ビュー(&V)"): the menu's popup shows, and goes
        // once the entry ran.
        run_helper("xdotool", {"windowfocus", "--sync", window});
        for (int i = 0; i < zoom_outs; ++i) {
            run_helper("xdotool", {"key", "alt+v"});
            if (!wait_until([&] { return open_popups_of(program) > 0; }))
                return false;
            run_helper("xdotool", {"key", "o"});
            if (!wait_until([&] { return open_popups_of(program) == 0; }))
                return false;
        }
        if (zoom_outs > 0)
            find_canvas();
        return canvas.width() >= 400 && screen.width() > 0;
    }
    // The canvas, or the picture where it shows whole: the widest white run across the middle,
    // then the tallest one down its centre, once it is laid out (the same in two screenshots one
    // after the other).
    void find_canvas()
    {
        canvas = QRect();
        wait_until([&] {
            const QImage shot = screenshot();
            const auto across = white_run(shot, shot.height() / 2, false);
            const auto down = white_run(shot, (across.first + across.second) / 2, true);
            const QRect found(QPoint(across.first, down.first), QPoint(across.second, down.second));
            const QRect previous = std::exchange(canvas, found);
            return canvas.width() >= 400 && canvas == previous;
        });
    }

    // The pen's brush as the last session left it in brush.cfg: the sample brush of that name
    // (UTF-8), with the tips the build installs.
    bool keep_pen_brush(const char* name)
    {
        const std::string wanted = kvplatform::utf8_to_cp932(name);
        const auto preset = std::find_if(std::begin(paint::brush_presets), std::end(paint::brush_presets),
                                         [&](const paint::c_brush_preset& p) { return p.name == wanted; });
        if (preset == std::end(paint::brush_presets) || !QDir().mkpath(folder.path("config")))
            return false;
        QByteArray records;
        for (const QByteArray& record : QByteArray(preset->text).split('|'))
            if (record.startsWith("b."))
                records += "brush[0]" + record.mid(1) + "\r\n";
        QFile file(folder.path("config/brush.cfg"));
        return QFile::link(QString(KV_BINARY_DIR) + "/program/brush_bitmap", folder.path("brush_bitmap")) &&
               file.open(QIODevice::WriteOnly) && file.write(records) == records.size();
    }
    // The button pressed at (x0, y); the pen near and touching there first when it is in use.
    void press_at(int x0, int y, bool pen)
    {
        move_to(x0, y, pen);
        // The pen comes near and touches; the program reads those samples before the press.
        if (pen) {
            pen_event(EV_KEY, BTN_TOOL_PEN, 1);
            pen_at(x0, y);
            EXPECT_TRUE(wait_until([&] { return samples_read(); })) << "the pen near";
            pen_event(EV_ABS, ABS_PRESSURE, 700);
            pen_event(EV_KEY, BTN_TOUCH, 1);
            pen_at(x0, y);
            EXPECT_TRUE(wait_until([&] { return samples_read(); })) << "the pen's touch";
        }
        run_helper("xdotool", {"mousedown", "1"});
        // The pen's stroke starts at the press, which reaches the program through the X server
        // while the pen's samples come their own way, and which nothing on the screen shows (the
        // stroke's steadying holds its first samples back): the pen rests a moment after it, as a
        // hand does, so that a busy machine does not take the first moves before the press.
        if (pen)
            QThread::msleep(300);
    }
    // The button let go at (x1, y); the pen lifted there and gone when it is in use.
    void release_at(int x1, int y, bool pen)
    {
        if (pen) {
            pen_event(EV_ABS, ABS_PRESSURE, 0);
            pen_event(EV_KEY, BTN_TOUCH, 0);
            pen_at(x1, y);
        }
        run_helper("xdotool", {"mouseup", "1"});
        if (pen) {
            pen_event(EV_KEY, BTN_TOOL_PEN, 0);
            pen_event(EV_SYN, SYN_REPORT, 0);
        }
    }

    // A drag across the canvas along row y: the columns of the stroke's first half that show
    // while the button is held, out of `half`; those that do not go to `missing`.
    int first_half_while_held(int y, bool pen, int* half, QString* missing)
    {
        const int x0 = canvas.left() + 20, x1 = canvas.right() - 20;
        // The first half from the first move on (the pen's stroke starts at the pointer's press),
        // but for the newest three moves, which the stroke's steadying may hold back (three when a
        // slow build reads the pen's samples in bunches).
        const int step = (x1 - x0) / kMoves;
        const int first = x0 + step, last = (x0 + x1) / 2 - 3 * step;
        *half = last - first + 1;
        press_at(x0, y, pen);
        for (int i = 1; i <= kMoves / 2; ++i) {
            move_to(x0 + (x1 - x0) * i / kMoves, y, pen);
            QThread::msleep(20);
        }
        // The button is still held: the screen must show what is drawn so far.
        QElapsedTimer timer;
        timer.start();
        int shown = 0;
        do {
            missing->clear();
            shown = painted_columns(screenshot(), first, last, y, missing);
        } while (shown < *half && timer.elapsed() < kStateLimitMs);
        for (int i = kMoves / 2 + 1; i <= kMoves; ++i)
            move_to(x0 + (x1 - x0) * i / kMoves, y, pen);
        release_at(x1, y, pen);
        return shown;
    }
    // A drag across the canvas along row y at a hand's pace: the pixels it changed on the screen
    // within 40 rows of y, once the view shows them (the same count in two screenshots).
    int pixels_of_drag(int y, bool pen)
    {
        const int x0 = canvas.left() + 20, x1 = canvas.right() - 20;
        press_at(x0, y, pen);
        for (int i = 1; i <= kMoves; ++i) {
            move_to(x0 + (x1 - x0) * i / kMoves, y, pen);
            QThread::msleep(20);
        }
        release_at(x1, y, pen);
        int painted = 0, previous = -1;
        wait_until([&] {
            const QImage shot = screenshot();
            previous = std::exchange(painted, 0);
            for (int row = y - 40; row <= y + 40; ++row)
                for (int x = canvas.left(); x <= canvas.right(); ++x)
                    painted += (shot.pixel(x, row) & 0xFFFFFF) != 0xFFFFFF;
            return painted > 0 && painted == previous;
        });
        return painted;
    }

    // A sine across the canvas about row y, 40 rows high, drawn at 5 ms a move; the program is
    // held busy from before the press through its first half. The columns whose point of the sine
    // the stroke missed (painted 4 rows off or not at all) go to `missing`; answers how many.
    int sine_missed_while_busy(int y, bool pen, QString* missing)
    {
        const int x0 = canvas.left() + 20, x1 = canvas.right() - 20;
        const auto sine = [&](int x) { return y + static_cast<int>(std::lround(40 * std::sin((x - x0) * 2 * M_PI / 200))); };
        constexpr int moves = 80;
        const auto move_along = [&](int i) {
            const int x = x0 + (x1 - x0) * i / moves;
            move_to(x, sine(x), pen);
            QThread::msleep(5);
        };
        {
            held_busy busy(program.processId());
            EXPECT_TRUE(busy.held()) << "the program held busy";
            press_at(x0, y, pen);
            for (int i = 1; i <= moves / 2; ++i)
                move_along(i);
        }
        for (int i = moves / 2 + 1; i <= moves; ++i)
            move_along(i);
        release_at(x1, sine(x1), pen);
        // Once the view shows the whole stroke (the same in two screenshots one after the other).
        int missed = 0, previous = -1;
        wait_until([&] {
            const QImage shot = screenshot();
            missing->clear();
            previous = std::exchange(missed, 0);
            for (int x = x0 + 10; x <= x1 - 10; ++x) {
                bool painted = false;
                for (int dy = -4; dy <= 4 && !painted; ++dy)
                    painted = (shot.pixel(x, sine(x) + dy) & 0xFFFFFF) != 0xFFFFFF;
                if (!painted) {
                    ++missed;
                    *missing += QString(" %1").arg(x - x0);
                }
            }
            return missed == previous;
        });
        return missed;
    }

    // A fast sine of so many moves across the canvas about row y, 40 rows high and 60 moves a
    // period.
    std::vector<QPoint> fast_sine(int y, int moves = kFastMoves) const
    {
        const int x0 = canvas.left() + 20, x1 = canvas.right() - 20;
        std::vector<QPoint> sine;
        for (int i = 0; i <= moves; ++i)
            sine.emplace_back(x0 + (x1 - x0) * i / moves, y + static_cast<int>(std::lround(40 * std::sin(i * 2 * M_PI / 60))));
        return sine;
    }
    // The stroke along the points, its moves sent together while the program is held busy from
    // before the press until after the release; the program goes on at the return.
    void send_while_held(const std::vector<QPoint>& points)
    {
        QStringList moves;
        for (const QPoint& p : points)
            moves << "mousemove" << "--window" << window << QString::number(p.x()) << QString::number(p.y());
        held_busy busy(program.processId());
        EXPECT_TRUE(busy.held()) << "the program held busy";
        press_at(points[0].x(), points[0].y(), false);
        run_helper("xdotool", moves);
        release_at(points.back().x(), points.back().y(), false);
    }
    // Whether the screenshot shows the pixel painted: not white, and changed since `before`.
    static bool painted_since(const QImage& before, const QImage& shot, int x, int y)
    {
        return (shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF && shot.pixel(x, y) != before.pixel(x, y);
    }
    // How many of every tenth point of the sine the screenshot shows painted, within 2 pixels.
    static int sine_points_shown(const QImage& before, const QImage& shot, const std::vector<QPoint>& sine)
    {
        const auto near = [&](QPoint p) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (painted_since(before, shot, p.x() + dx, p.y() + dy))
                        return true;
            return false;
        };
        int n = 0;
        for (size_t i = 0; i < sine.size(); i += 10)
            n += near(sine[i]);
        return n;
    }
    static int sine_points(const std::vector<QPoint>& sine) { return static_cast<int>((sine.size() + 9) / 10); }

    // A fast sine (fast_sine) sent while the program is held busy (send_while_held), then the
    // program let go for a few milliseconds of its own work at a time (run_for_work) and held
    // while the screen is looked at. Answers how much processor time the program's threads spent
    // from its going on until the screen shows every tenth point of it painted (-1: never within
    // the limit of the time it was let go); the pixels painted more than 4 pixels off it (chords)
    // go to `off`. The program's time, not the clock's: on a busy machine the program gets a share
    // of a processor and a look takes seconds, so the clock would time the machine.
    qint64 fast_sine_shown_after_wait(int y, int* off)
    {
        const int x0 = canvas.left() + 20, x1 = canvas.right() - 20;
        const std::vector<QPoint> sine = fast_sine(y);
        const QImage before = screenshot();
        const qint64 cpu_before = stopped_program::cpu_ms(program.processId());
        send_while_held(sine);
        qint64 shown = -1;
        {
            stopped_program stopped(program.processId());
            EXPECT_TRUE(stopped.stopped()) << "the program held while the screen is looked at";
            qint64 let_go_ms = 0;
            for (int run_ms = 20; let_go_ms < kStateLimitMs; run_ms = std::min(run_ms * 5 / 4, 250)) {
                if (sine_points_shown(before, screenshot(), sine) == sine_points(sine)) {
                    shown = stopped_program::cpu_ms(program.processId()) - cpu_before;
                    break;
                }
                QElapsedTimer run;
                run.start();
                stopped.run_for_work(run_ms);
                let_go_ms += run.elapsed();
            }
        }
        // Off the sine: painted pixels of the band farther than 4 pixels from its segments.
        const QImage shot = screenshot();
        QImage path(shot.size(), QImage::Format_Grayscale8);
        path.fill(0);
        for (size_t i = 1; i < sine.size(); ++i) {
            const QPoint a = sine[i - 1], b = sine[i];
            const int n = std::max({std::abs(b.x() - a.x()), std::abs(b.y() - a.y()), 1});
            for (int k = 0; k <= n; ++k)
                for (int dy = -4; dy <= 4; ++dy)
                    for (int dx = -4; dx <= 4; ++dx)
                        path.setPixel(a.x() + (b.x() - a.x()) * k / n + dx, a.y() + (b.y() - a.y()) * k / n + dy, 255);
        }
        *off = 0;
        for (int row = y - 60; row <= y + 60; ++row)
            for (int x = x0 - 10; x <= x1 + 10; ++x)
                *off += painted_since(before, shot, x, row) && qGray(path.pixel(x, row)) == 0;
        return shown;
    }

    // A fast sine (fast_sine) of twice the moves, which take the program a second or so of its
    // processor time to paint, sent while the program is held busy (send_while_held), then the
    // program let go for a few milliseconds of its own work at a time (run_for_work) and held
    // while the screen is looked at, until it shows the whole sine. Each time it runs a little
    // longer than the time before, so that a slow build (a sanitizer's) gets through its painting
    // within the limit too. The limit counts only the time the program was let go: on a busy
    // machine a look (a screenshot) takes seconds, and the program gets a share of a processor.
    // Answers the different counts of the sine's points seen painted before (-1 when it never
    // showed whole).
    int partial_looks_of_waited_sine(int y)
    {
        const std::vector<QPoint> sine = fast_sine(y, 2 * kFastMoves);
        const QImage before = screenshot();
        send_while_held(sine);
        stopped_program stopped(program.processId());
        EXPECT_TRUE(stopped.stopped()) << "the program held while the screen is looked at";
        std::set<int> partial;
        qint64 let_go_ms = 0;
        for (int run_ms = 30; let_go_ms < kStateLimitMs; run_ms = std::min(run_ms * 5 / 4, 1000)) {
            const int shown = sine_points_shown(before, screenshot(), sine);
            if (shown == sine_points(sine))
                return static_cast<int>(partial.size());
            if (shown > 0)
                partial.insert(shown);
            QElapsedTimer run;
            run.start();
            stopped.run_for_work(run_ms);
            let_go_ms += run.elapsed();
        }
        return -1;
    }

    // A pen stroke along row y from x0 to x1 (either way), the pointer following it: the pen comes
    // near and touches at x0 lightly, the pressure rising over its first moves; the button goes
    // down, and up after the pen lifts at x1; the pen goes away. The samples queue as a busy
    // program's do; with the program `following`, the pen rests a moment near before it touches,
    // as a hand does, so that a loaded machine's pointer press does not come before the pen's.
    void pen_stroke(int x0, int x1, int y, bool following)
    {
        pen_event(EV_KEY, BTN_TOOL_PEN, 1);
        pen_at(x0, y);
        move_to(x0, y, true);
        EXPECT_TRUE(wait_until([&] { return samples_read(); })) << "the pen near";
        if (following)
            QThread::msleep(300);
        pen_event(EV_ABS, ABS_PRESSURE, 40);
        pen_event(EV_KEY, BTN_TOUCH, 1);
        pen_at(x0, y);
        run_helper("xdotool", {"mousedown", "1"});
        constexpr int moves = 30, ramp = 10;
        for (int i = 1; i <= moves; ++i) {
            pen_event(EV_ABS, ABS_PRESSURE, 40 + 860 * std::min(i, ramp) / ramp);
            move_to(x0 + (x1 - x0) * i / moves, y, true);
        }
        release_at(x1, y, true);
    }
    // The pen near at window point `at` and touching at once with `pressure`, the button down there.
    void touch_and_press(QPoint at, int pressure)
    {
        pen_event(EV_KEY, BTN_TOOL_PEN, 1);
        move_to(at.x(), at.y(), true);
        pen_event(EV_ABS, ABS_PRESSURE, pressure);
        pen_event(EV_KEY, BTN_TOUCH, 1);
        pen_at(at.x(), at.y());
        run_helper("xdotool", {"mousedown", "1"});
    }
    // A quick pen stroke from a to b (window points), the pointer following 12 rows below: the pen
    // comes near and touches at once, the button goes down, and up after the pen lifts at b; the
    // pen goes away. Nothing waits for the program.
    void quick_pen_stroke(QPoint a, QPoint b)
    {
        touch_and_press(a, 300);
        constexpr int moves = 16;
        for (int i = 1; i <= moves; ++i) {
            pen_event(EV_ABS, ABS_PRESSURE, 300 + 600 * std::min(i, 4) / 4);
            const QPoint at = a + (b - a) * i / moves;
            move_to(at.x(), at.y(), true);
        }
        release_at(b.x(), b.y(), true);
    }
    // Pixels of the shot inside `area` no longer white that lie farther than `reach` from every
    // segment; and, for each segment, the share (percent) of its points from 10 pixels after its
    // start to 10 before its end with a painted pixel within 2 of it.
    static int ink_off_paths(const QImage& shot, const QRect& area, const std::vector<std::pair<QPoint, QPoint>>& paths,
                             int reach)
    {
        const auto distance = [](QPointF p, QPointF a, QPointF b) {
            const QPointF ab = b - a;
            const double length2 = QPointF::dotProduct(ab, ab);
            const double f = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
            const QPointF d = p - (a + ab * f);
            return std::hypot(d.x(), d.y());
        };
        int off = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                bool near = false;
                for (const auto& [a, b] : paths)
                    near = near || distance(QPointF(x, y), a, b) <= reach;
                off += !near;
            }
        return off;
    }
    static int percent_along(const QImage& shot, QPoint a, QPoint b)
    {
        const QPointF ab = b - a;
        const double length = std::hypot(ab.x(), ab.y());
        int points = 0, painted = 0;
        for (double d = 10; d <= length - 10; d += 1, ++points) {
            const QPointF p = QPointF(a) + ab * (d / length);
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = (shot.pixel(qRound(p.x()) + dx, qRound(p.y()) + dy) & 0xFFFFFF) != 0xFFFFFF;
            painted += found;
        }
        return points ? painted * 100 / points : 0;
    }

    // Rows painted about column x, within `reach` rows of y.
    static int painted_rows(const QImage& shot, int x, int y, int reach)
    {
        int n = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            n += (shot.pixel(x, y + dy) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }

    static constexpr int kMoves = 40;
    static constexpr int kFastMoves = 1000;

    ProgramFolder folder;
    QTemporaryDir files;   // the person's folder with the picture and the pen's device
    QProcess program;
    int tablet = -1;       // the pen's device, written by the test
    QString window;        // the program's window, its place on the screen and its canvas
    QPoint origin;
    QSize screen;
    QRect canvas;
};

TEST_F(StrokeOnScreenTest, TheStrokeShowsWhileTheButtonIsHeld)
{
    ASSERT_GE(tablet, 0);
    const struct {
        const char* zoom;
        int zoom_outs;  // 1 -> 0.75 -> 0.5 -> 0.3333 -> 0.25
    } cases[] = {{"100 %", 0}, {"25 %", 4}};
    for (const auto& c : cases) {
        ASSERT_TRUE(start_zoomed(c.zoom_outs)) << "the program's window at " << c.zoom;
        // The mouse's stroke a third down the canvas, the pen's two thirds down.
        for (const bool pen : {false, true}) {
            int half = 0;
            QString missing;
            const int shown =
                first_half_while_held(canvas.top() + canvas.height() * (pen ? 2 : 1) / 3, pen, &half, &missing);
            EXPECT_EQ(shown, half) << "columns of the first half on the screen with the " << (pen ? "pen" : "mouse")
                                   << " at " << c.zoom << "; missing:" << missing.toStdString();
        }
        program.kill();
        program.waitForFinished();
    }
}

// The spray brush lays its blots with the pen as with the mouse: the sample brush "しぶきブラシ
// 12_173", the pen's brush kept from the last session, dragged by the mouse a third down the
// canvas and by the pen two thirds down.
TEST_F(StrokeOnScreenTest, TheSprayBrushPaintsWithThePenAsWithTheMouse)
{
    ASSERT_GE(tablet, 0);
    ASSERT_TRUE(keep_pen_brush("しぶきブラシ 12_173"));
    ASSERT_TRUE(start_zoomed(0)) << "the program's window";
    const int mouse = pixels_of_drag(canvas.top() + canvas.height() / 3, false);
    const int pen = pixels_of_drag(canvas.top() + canvas.height() * 2 / 3, true);
    EXPECT_GT(mouse, 1000) << "pixels the mouse's stroke changed";
    EXPECT_GT(pen, mouse / 4) << "pixels the pen's stroke changed, beside the mouse's " << mouse;
}


// A stroke begun while the program is busy keeps its shape: the moves that waited, the mouse's
// and the pen's, are drawn as they were made, not as a chord across them.
TEST_F(StrokeOnScreenTest, AStrokeBegunWhileTheProgramIsBusyKeepsItsShape)
{
    ASSERT_GE(tablet, 0);
    ASSERT_TRUE(start_zoomed(0)) << "the program's window";
    for (const bool pen : {false, true}) {
        QString missing;
        const int missed = sine_missed_while_busy(canvas.top() + canvas.height() * (pen ? 2 : 1) / 3, pen, &missing);
        EXPECT_EQ(missed, 0) << "columns off the " << (pen ? "pen's" : "mouse's") << " sine:" << missing.toStdString();
    }
}

// A fast stroke whose moves all waited behind the busy program is shown whole soon after the
// program goes on, in its shape: every move that waited is painted, none merged into a chord, at
// 1/8 where the whole picture shows.
TEST_F(StrokeOnScreenTest, AFastStrokeThatWaitedIsShownWholeSoonAfterTheProgramGoesOn)
{
    ASSERT_TRUE(start_zoomed(5)) << "the program's window at 1/8";
    int off = 0;
    const qint64 shown = fast_sine_shown_after_wait(canvas.center().y(), &off);
    EXPECT_GE(shown, 0) << "the whole stroke shown";
    EXPECT_LT(shown, kFastStrokeShownCpuMs) << "ms of the program's processor time from its going on until the stroke shows whole";
    EXPECT_EQ(off, 0) << "pixels painted off the sine";
}

// A fast stroke whose moves all waited behind the busy program grows on the screen while the
// program catches up with it, a part at a time, and ends whole: looked at with the program held
// every few milliseconds of its running, the screen shows several parts of it before the whole.
TEST_F(StrokeOnScreenTest, AFastStrokeThatWaitedGrowsOnTheScreenWhileTheProgramCatchesUp)
{
    ASSERT_TRUE(start_zoomed(5)) << "the program's window at 1/8";
    const int partial = partial_looks_of_waited_sine(canvas.center().y());
    EXPECT_GE(partial, 0) << "the whole stroke shown";
    EXPECT_GE(partial, 3) << "looks at the screen that showed a different part of the stroke";
}


// Pen strokes back and forth across the canvas, a row apart, the first drawn as the program
// follows, the others while its main thread is held (its pen and X readers going on): the program
// then finds the pen's samples of them all queued, its leaving too, and the pointer's moves,
// presses and releases after them. Each stroke starts at its own touch, thin, and paints its row,
// the pen's and not the pointer's 12 rows below: nothing joins a stroke to the one before (no ink
// between the rows), none starts at full pressure, none is lost or drawn into another.
TEST_F(StrokeOnScreenTest, PenStrokesThatWaitedEachStartAtTheirOwnTouch)
{
    ASSERT_GE(tablet, 0);
    ASSERT_TRUE(start_zoomed(0)) << "the program's window";
    constexpr int kStrokes = 6, kGap = 60;
    const int left = canvas.left() + 60, right = canvas.right() - 60;
    const auto row = [&](int i) { return canvas.top() + 40 + i * kGap; };
    ASSERT_LT(row(kStrokes), canvas.bottom());
    pen_stroke(left, right, row(0), true);
    {
        held_busy busy(program.processId());
        ASSERT_TRUE(busy.held()) << "the program held busy";
        for (int i = 1; i < kStrokes; ++i)
            pen_stroke(i % 2 ? right : left, i % 2 ? left : right, row(i), false);
    }
    // Once the view shows all the strokes (the same in two screenshots one after the other).
    QImage shot, previous;
    ASSERT_TRUE(wait_until([&] {
        previous = std::exchange(shot, screenshot());
        return !previous.isNull() && shot == previous && painted_columns(shot, left + 20, right - 20, row(kStrokes - 1)) > 0;
    })) << "the last stroke on the screen, the same in two screenshots";
    for (int i = 0; i < kStrokes; ++i) {
        QString missing;
        const int y = row(i), length = right - left - 40;
        EXPECT_GE(painted_columns(shot, left + 20, right - 20, y, &missing), length * 95 / 100)
            << "stroke " << i << " painted along its row; missing:" << missing.toStdString();
        const int start = i % 2 ? right - 3 : left + 3, middle = (left + right) / 2;
        const int at_start = painted_rows(shot, start, y, 20), at_middle = painted_rows(shot, middle, y, 20);
        EXPECT_LT(at_start * 4, at_middle * 3)
            << "stroke " << i << ": rows painted at its start " << at_start << ", in its middle " << at_middle;
        int between = 0;
        for (int x = canvas.left(); x <= canvas.right(); ++x)
            between += painted_rows(shot, x, y + kGap / 2, 8) > 0;
        EXPECT_EQ(between, 0) << "columns with ink between stroke " << i << " and the next";
    }
}

// Quick pen strokes, each begun as soon as the one before ends: in three bands, pairs of a stroke
// rightward and one downward from the same point 0.15 s after its release; then the File menu
// opened and closed by a pen tap on the canvas (the press goes to the menu, the tap's samples to
// the canvas), and three strokes after it. Every stroke lies along its own path whole, the tap
// draws nothing, and no ink lies off the strokes' paths (none drawn from another's samples or
// joined to another).
TEST_F(StrokeOnScreenTest, QuickPenStrokesAndATapThatClosesAMenuEachDrawOnlyTheirOwn)
{
    ASSERT_GE(tablet, 0);
    ASSERT_TRUE(start_zoomed(0)) << "the program's window";
    const int width = canvas.width(), height = canvas.height();
    std::vector<std::pair<QPoint, QPoint>> paths;
    for (int band = 0; band < 3; ++band)
        for (int pair = 0; pair < 2; ++pair) {
            const QPoint at(canvas.left() + 40 + pair * width / 2, canvas.top() + 40 + band * height / 6);
            paths.emplace_back(at, at + QPoint(width / 2 - 100, 0));
            paths.emplace_back(at, at + QPoint(0, height / 6 - 50));
        }
    for (const auto& [a, b] : paths) {
        quick_pen_stroke(a, b);
        QThread::msleep(150);
    }
    const QPoint tap(canvas.left() + width * 3 / 4, canvas.top() + height * 3 / 5);
    run_helper("xdotool", {"key", "alt+f"});
    ASSERT_TRUE(wait_until([&] { return open_popups_of(program) > 0; })) << "the File menu open";
    touch_and_press(tap, 600);
    release_at(tap.x(), tap.y(), true);
    ASSERT_TRUE(wait_until([&] { return open_popups_of(program) == 0; })) << "the File menu closed by the tap";
    const size_t before_menu = paths.size();
    for (int i = 0; i < 3; ++i) {
        const QPoint at(canvas.left() + 40, canvas.top() + height * 11 / 20 + i * height / 10);
        paths.emplace_back(at, at + QPoint(width / 2 - 100, 0));
        quick_pen_stroke(paths.back().first, paths.back().second);
    }
    // The pointer off the canvas, so that the brush's cursor is not taken for ink; then the screen
    // once it shows the last stroke and stays the same in two screenshots one after the other.
    run_helper("xdotool", {"mousemove", "--window", window, "2", "2"});
    QImage shot, previous;
    ASSERT_TRUE(wait_until([&] {
        previous = std::exchange(shot, screenshot());
        return !previous.isNull() && shot == previous && percent_along(shot, paths.back().first, paths.back().second) > 0;
    })) << "the last stroke on the screen, the same in two screenshots";
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_GE(percent_along(shot, paths[i].first, paths[i].second), 90)
            << "stroke " << i << (i >= before_menu ? " after the menu" : "") << " painted along its path";
    EXPECT_EQ(ink_off_paths(shot, canvas.adjusted(2, 2, -2, -2), paths, 10), 0) << "pixels of ink off the strokes' paths";
}

}  // namespace
