// The plug-in host in the running program on a real X display: the fixture library copied into
// a program folder as kv_devu_qt.so (its docks, a click reaching it, its popup closing when
// another X client takes the focus or another window of the program is activated, and staying
// open while the activation goes into it), and the real plug-in beside the program in a program
// folder of the test's own (a screenshot of its docks, a click on colour+'s ring changing the
// program's colour). The program's debug trace (KOVRAL_DEBUG) is read from its standard error.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "xvfb/kovral_windows.h"
#include "xvfb/other_program_window.h"
#include "xvfb/program_folder.h"
#include "xvfb/x11_close.h"

namespace {

// The program with its trace on standard error, which the test collects.
class RunningProgram {
public:
    explicit RunningProgram(const QString& program, const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("KOVRAL_DEBUG", "1");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(files.path());
        process.start(program, arguments);
    }
    ~RunningProgram()
    {
        process.kill();
        process.waitForFinished();
    }
    // Waits until the trace holds a line matching the pattern; its captures.
    QRegularExpressionMatch wait_for(const QString& pattern, int ms = kStateLimitMs)
    {
        const QRegularExpression expression(pattern, QRegularExpression::MultilineOption);
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            process.waitForReadyRead(100);
            trace += QString::fromUtf8(process.readAllStandardError());
            const QRegularExpressionMatch match = expression.match(trace);
            if (match.hasMatch() || timer.elapsed() > ms)
                return match;
        }
    }
    bool traced_after(int from, const QString& text)
    {
        wait_for("^$", 300);
        return trace.indexOf(text, from) >= 0;
    }

    QTemporaryDir files;
    QProcess process;
    QString trace;
};

void click_at(int x, int y, int button = 1)
{
    run_helper("xdotool",
               {"mousemove", "--sync", QString::number(x), QString::number(y), "click", QString::number(button)});
}

TEST(PluginHostOnScreenTest, TheFixturesDocksClicksAndPopup)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(QString(KV_BINARY_DIR) + "/program/kovral", folder.filePath("kovral")));
    ASSERT_TRUE(QFile::copy(QString(KV_PLUGIN_FIXTURES) + "/fixture_v1.so", folder.filePath("kv_devu_qt.so")));
    RunningProgram program(folder.filePath("kovral"));
    ASSERT_TRUE(program.process.waitForStarted());

    // One dock per panel, named and titled by the library and the panel's title.
    EXPECT_TRUE(program.wait_for("kvp_dock_widget : kv_devu_qt_alpha,kv_devu_qt alpha").hasMatch());
    EXPECT_TRUE(program.wait_for("kvp_dock_widget : kv_devu_qt_beta,kv_devu_qt beta").hasMatch());
    const QRegularExpressionMatch origin = program.wait_for("fx origin 0 (-?\\d+) (-?\\d+)");
    ASSERT_TRUE(origin.hasMatch()) << program.trace.toStdString();
    const int x = origin.captured(1).toInt();
    const int y = origin.captured(2).toInt();
    const QString window = kovral_windows().value(0);
    ASSERT_FALSE(window.isEmpty());

    // A click in the panel reaches the fixture at window coordinates.
    click_at(x + 6, y + 4);
    EXPECT_TRUE(program.wait_for("fx left_down 0 6 4 ").hasMatch());

    // A right click opens the fixture's popup below the pointer.
    click_at(x + 10, y + 8, 3);
    ASSERT_TRUE(program.wait_for("fx popup_created").hasMatch());
    ASSERT_TRUE(program.wait_for("fx origin -2 ").hasMatch());
    // A click into the popup goes to it and keeps it open, also when the popup is activated.
    int from = program.trace.size();
    click_at(x + 10 + 20, y + 8 + 20);
    EXPECT_TRUE(program.wait_for("fx left_down -2 20 20 ").hasMatch());
    const QString popup =
        program_output("xdotool", {"getmouselocation", "--shell"}).section("WINDOW=", 1).section('\n', 0, 0);
    run_helper("xdotool", {"windowfocus", "--sync", popup});
    EXPECT_FALSE(program.traced_after(from, "fx popup_closed"));

    // Another X client takes the input focus: the popup closes and the fixture is told.
    {
        const OtherProgramWindow other(600, 500);
        ASSERT_FALSE(other.id.isEmpty());
        run_helper("xdotool", {"windowfocus", "--sync", window});
        from = program.trace.size();
        other.take_focus();
        EXPECT_TRUE(program.wait_for("fx popup_closed -2").hasMatch());
    }

    // Open again; activating another window of the program closes it too.
    run_helper("xdotool", {"windowfocus", "--sync", window});
    click_at(x + 10, y + 8, 3);
    ASSERT_TRUE(program.wait_for("fx right_down 0 10 8 ").hasMatch());
    // The popup shows again once the press has been handled: the focus can go only to a window
    // on the screen.
    ASSERT_TRUE(wait_until([&] { return program_output("xwininfo", {"-id", popup}).contains("IsViewable"); }))
        << "the popup did not show again";
    const int closed_before = program.trace.count("fx popup_closed");
    run_helper("xdotool", {"windowfocus", "--sync", popup});
    run_helper("xdotool", {"windowfocus", "--sync", window});
    QElapsedTimer timer;
    timer.start();
    while (program.trace.count("fx popup_closed") == closed_before && timer.elapsed() < kStateLimitMs)
        program.wait_for("^$", 200);
    EXPECT_EQ(program.trace.count("fx popup_closed"), closed_before + 1);
    EXPECT_FALSE(program.trace.contains("fx reserved"));
}

// The settings the program keeps in its folder's "kv.cfg" (key=value lines).
std::map<QString, QString> program_settings(const ProgramFolder& folder)
{
    std::map<QString, QString> settings;
    QFile file(folder.path("config/kv.cfg"));
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.contains('='))
            settings[QString::fromLatin1(line.left(line.indexOf('=')))] = QString::fromLatin1(line.mid(line.indexOf('=') + 1)).trimmed();
    return settings;
}

int hue_distance(int a, int b)
{
    const int d = std::abs(a - b) % 360;
    return d > 180 ? 360 - d : d;
}

TEST(PluginHostOnScreenTest, ClickingColourPlusRingSetsTheProgramsColour)
{
    const ProgramFolder folder;
    ASSERT_TRUE(folder.ok);
    std::map<QString, QString> before = program_settings(folder);
    const QString slot = before.count("color_index") ? before["color_index"] : "0";
    const int hue_before = before.count("color[" + slot + "].h") ? before["color[" + slot + "].h"].toInt() : 0;

    RunningProgram program(folder.program());
    ASSERT_TRUE(program.process.waitForStarted());
    const QString window = wait_for_windows(1).value(0);
    ASSERT_FALSE(window.isEmpty());
    run_helper("xdotool", {"windowsize", "--sync", window, "1000", "740"});
    run_helper("xdotool", {"windowmove", "--sync", window, "0", "0"});

    // The screenshot shows the plug-in's docks on the left; colour+'s hue ring is the saturated
    // colour in their lower part.
    const QString shot = program.files.filePath("screen.png");
    QPoint target;
    int target_hue = -1;
    int best = 30;  // the ring pixel whose hue lies farthest from the colour before, 30 at least
    QElapsedTimer waited;
    waited.start();
    while (target_hue < 0 && waited.elapsed() < kStateLimitMs) {
        QThread::msleep(200);
        run_helper("import", {"-window", "root", shot});
        const QImage image(shot);
        // A pixel inside the ring's width: saturated four pixels above and below too.
        auto saturated = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return c.hsvSaturation() > 220 && c.value() > 220;
        };
        for (int y = 404; y < std::min(image.height(), 730); ++y)
            for (int x = 0; x < 200; ++x) {
                const int hue = image.pixelColor(x, y).hsvHue();
                if (saturated(x, y) && saturated(x, y - 4) && saturated(x, y + 4) &&
                    hue_distance(hue, hue_before) > best) {
                    best = hue_distance(hue, hue_before);
                    target = {x, y};
                    target_hue = hue;
                }
            }
    }
    ASSERT_GE(target_hue, 0) << "no hue ring in the screenshot";
    click_at(target.x(), target.y());
    QThread::msleep(300);
    EXPECT_TRUE(close_x11_window(window.toULong()));
    ASSERT_TRUE(program.process.waitForFinished(kStateLimitMs));

    std::map<QString, QString> after = program_settings(folder);
    const QString now = after["color_index"];
    // The ring sets the hue (saturation and value stay as they were).
    EXPECT_LE(hue_distance(after["color[" + now + "].h"].toInt(), target_hue), 15)
        << "ring at " << target.x() << "," << target.y() << " hue " << target_hue;
}

}  // namespace
