// The program's text editor with another program's clipboard on a real X display (run under
// Xvfb): xclip reads what Ctrl+C copied, and text xclip placed pastes with Ctrl+V.
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include "core/cedit/cedit.h"
#include "xvfb/clipboard_serving.h"

namespace editor_clipboard_test {

using namespace kvedit;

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, kStateLimitMs));
    insert_text(&editor, 0, 0, "one\ttwo\nthree");
    editor.caret = 1;
    editor.anchor = 9;
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(wait_for_owner(true));
    EXPECT_EQ(run_serving("xclip", {"-selection", "clipboard", "-o"}).toStdString(), "ne\ttwo\nt");

    // xclip keeps serving in the background until another program takes the clipboard.
    run_serving("xclip", {"-selection", "clipboard", "-i"}, "a\r\nb");
    ASSERT_TRUE(wait_for_owner(false));
    insert_text(&editor, 0, total_length(&editor), "");
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(kinds(editor), "text line text eof");
    EXPECT_EQ(range_text(&editor, 0, total_length(&editor)).toStdString(), "a\nb");
}
