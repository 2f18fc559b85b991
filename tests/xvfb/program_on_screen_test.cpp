// The program on a real X display (run under Xvfb), started by ./scripts/run as a person starts
// it: files named on the command line, messages for files it cannot open, closing the window
// ends it with status 0 and leaves the recent files in code page 932, and a read-only program
// folder still starts and ends.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "paint/formats/safe_save.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/cp932.h"
#include "xvfb/x11_close.h"

namespace {

// The output of a command, or empty text when it fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The visible top-level windows titled "Kovral" (the main window and any message box).
QStringList kovral_windows()
{
    const QString out = run("xdotool", {"search", "--onlyvisible", "--name", "^Kovral$"});
    return out.isEmpty() ? QStringList() : out.split('\n');
}

QSize window_size(const QString& id)
{
    const QString out = run("xdotool", {"getwindowgeometry", "--shell", id});
    int w = 0, h = 0;
    for (const QString& line : out.split('\n')) {
        if (line.startsWith("WIDTH="))
            w = line.mid(6).toInt();
        if (line.startsWith("HEIGHT="))
            h = line.mid(7).toInt();
    }
    return {w, h};
}

// Waits until `count` windows show (or the time runs out) and answers them.
QStringList wait_for_windows(int count, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    QStringList windows = kovral_windows();
    while (windows.size() != count && timer.elapsed() < ms) {
        QThread::msleep(100);
        windows = kovral_windows();
    }
    return windows;
}

class ProgramTest : public testing::Test {
protected:
    ProgramTest()
    {
        EXPECT_TRUE(kovral_windows().isEmpty()) << "a program window is left from before";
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

    // ./scripts/run with the arguments, from the test's folder.
    void start(const QStringList& arguments)
    {
        program.setWorkingDirectory(files.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QString(KV_SOURCE_DIR) + "/scripts/run", arguments);
        ASSERT_TRUE(program.waitForStarted());
    }
    // Closes the main window and answers the exit status (-1 when it did not end normally).
    int close_and_wait(const QString& window)
    {
        EXPECT_TRUE(close_x11_window(window.toULong()));
        if (!program.waitForFinished(20000) || program.exitStatus() != QProcess::NormalExit)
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

    QTemporaryDir files;
    QProcess program;
};

TEST_F(ProgramTest, ADamagedFileShowsOneMessageAndAMissingOneNone)
{
    QFile broken(files.filePath("broken.psd"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("8BPS and nothing more");
    broken.close();
    write_png("good.png", Qt::red);
    start({"missing.psd", "broken.psd", "good.png"});
    QStringList windows = wait_for_windows(2);
    ASSERT_EQ(windows.size(), 2) << "the main window and one message box";
    const QString box = window_size(windows[0]).width() < 600 ? windows[0] : windows[1];
    const QString main = box == windows[0] ? windows[1] : windows[0];
    run("xdotool", {"windowfocus", "--sync", box});
    run("xdotool", {"key", "Return"});
    windows = wait_for_windows(1);
    ASSERT_EQ(windows, QStringList{main});
    QThread::msleep(500);
    EXPECT_EQ(kovral_windows().size(), 1) << "no second message";
    EXPECT_EQ(close_and_wait(main), 0);
}

TEST_F(ProgramTest, ClosingEndsWithStatusZeroAndTheRecentFilesInCodePage932)
{
    const std::string name = write_png("絵.png", Qt::blue);
    start({QString::fromStdString(name)});
    const QStringList windows = wait_for_windows(1);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(close_and_wait(windows[0]), 0);
    const QString list = QString(KV_BINARY_DIR) + "/program/config/recent_files.txt";
    const QString text = run("sh", {"-c", "iconv -f CP932 -t UTF-8 '" + list + "'"});
    const QString expected = QString::fromStdString(
        kvplatform::cp932_to_utf8(kvplatform::from_native_path(files.filePath("絵.png").toStdString())));
    EXPECT_TRUE(text.endsWith(expected)) << text.toStdString();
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
