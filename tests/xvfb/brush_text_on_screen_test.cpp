// Brush text through the clipboard with other programs on a real X display (run under Xvfb):
// the copy command's text reads back with xclip as UTF-8 that iconv turns into the program's
// code page 932 bytes, and brush text that xclip places sets the brush's parameters.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/waiting.h"
#include <string>

#include "app/app_fixture.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/command_handlers.h"
#include "app/window/window_manager.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_text.h"
#include "platform/win32_clipboard.h"
#include "xvfb/clipboard_serving.h"

namespace brush_text_on_screen_test {

using namespace paint;


class BrushTextOnScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.start();
        fixture.app->ui_mgr->new_main_form(-1);
        fixture.app->new_picture(100, 80, 72, "a");
        // Qt takes the X selection with the server time of the last event it handled: events
        // from the new window bring that time past the moment a previous test's xclip took it.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 200)
            QApplication::processEvents();
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    AppFixture fixture;
};

TEST_F(BrushTextOnScreenTest, CopiedBrushTextReadsBackAsTheSameCodePage932Bytes)
{
    run_command(0x8902);
    run_command(0x9093);
    ASSERT_TRUE(process_until([] { return QApplication::clipboard()->ownsClipboard(); }));
    const QByteArray utf8 = run_serving("xclip", {"-selection", "clipboard", "-o"});
    ASSERT_FALSE(utf8.isEmpty());
    EXPECT_TRUE(utf8.contains("b.n16=8")) << utf8.toStdString();
    EXPECT_TRUE(utf8.contains("b.n8=\xe9\x80\x9a\xe5\xb8\xb8")) << utf8.toStdString();   // "通常"
    const QByteArray cp932 = run_serving("iconv", {"-f", "UTF-8", "-t", "CP932"}, utf8);
    EXPECT_EQ(cp932.toStdString(), current_brush_to_text());
}

TEST_F(BrushTextOnScreenTest, BrushTextPlacedByAnotherProgramSetsTheBrush)
{
    run_command(0x8901);
    ASSERT_EQ(current_brush()->param(16).as_int, 3);
    const QByteArray utf8 = run_serving("iconv", {"-f", "CP932", "-t", "UTF-8"}, sample_brush_text(0x8902));
    ASSERT_TRUE(utf8.contains("\xe9\x80\x9a\xe5\xb8\xb8"));   // "通常"
    QTemporaryDir dir;
    const QString file = dir.filePath("brush.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(utf8);
    out.close();
    // xclip keeps serving in the background until another program takes the clipboard.
    run_serving("xclip", {"-selection", "clipboard", "-i", file});
    ASSERT_TRUE(process_until([] { return !QApplication::clipboard()->ownsClipboard() && is_command_enabled(0x9092); }));
    run_command(0x9092);
    EXPECT_EQ(current_brush()->param(16).as_int, 8);
    EXPECT_EQ(current_brush()->param(45).as_int, 7);
}

TEST_F(BrushTextOnScreenTest, PasteIsDisabledWithoutText)
{
    run_command(0x9093);
    ASSERT_TRUE(QApplication::clipboard()->ownsClipboard());
    ASSERT_TRUE(is_command_enabled(0x9092));
    // The program's own clipboard, emptied: it offers nothing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(is_command_enabled(0x9092));
}

}  // namespace brush_text_on_screen_test
