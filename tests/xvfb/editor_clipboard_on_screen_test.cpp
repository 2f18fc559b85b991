// The program's text editor with another program's clipboard on a real X display (run under
// Xvfb): xclip reads what Ctrl+C copied, and text xclip placed pastes with Ctrl+V.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/cedit/cedit.h"

namespace editor_clipboard_test {

using namespace kvedit;

// Runs xclip while this process keeps serving the clipboard; its standard output.
QByteArray editor_run_xclip(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess xclip;
    xclip.start("xclip", arguments);
    if (!input.isEmpty()) {
        xclip.write(input);
        xclip.closeWriteChannel();
    }
    QElapsedTimer clock;
    clock.start();
    while (!xclip.waitForFinished(5) && clock.elapsed() < 20000)
        QApplication::processEvents();
    return xclip.readAllStandardOutput();
}

bool editor_wait_for_owner(bool ours)
{
    QElapsedTimer clock;
    clock.start();
    while (QApplication::clipboard()->ownsClipboard() != ours && clock.elapsed() < 5000)
        QApplication::processEvents();
    return QApplication::clipboard()->ownsClipboard() == ours;
}

std::string kinds(const CEdit& e)
{
    std::string out;
    for (const CItem* item : e.items)
        out += dynamic_cast<const CTextItem*>(item) ? "text " : item->is_end_marker() ? "eof" : "line ";
    return out;
}

}  // namespace editor_clipboard_test

using namespace editor_clipboard_test;

TEST(EditorClipboardOnScreenTest, CopiesReachXclipAndItsTextPastes)
{
    CEdit editor;
    editor.resize(300, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    insert_text(&editor, 0, 0, "one\ttwo\nthree");
    editor.caret = 1;
    editor.anchor = 9;
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(editor_wait_for_owner(true));
    EXPECT_EQ(editor_run_xclip({"-selection", "clipboard", "-o"}).toStdString(), "ne\ttwo\nt");

    // xclip keeps serving in the background until another program takes the clipboard.
    editor_run_xclip({"-selection", "clipboard", "-i"}, "a\r\nb");
    ASSERT_TRUE(editor_wait_for_owner(false));
    insert_text(&editor, 0, total_length(&editor), "");
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(kinds(editor), "text line text eof");
    EXPECT_EQ(range_text(&editor, 0, total_length(&editor)).toStdString(), "a\nb");
}
