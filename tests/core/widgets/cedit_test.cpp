// The program's text editor: the document's items, editing and its undo records, keys, mouse,
// wheel, the input method's composition and the clipboard, offscreen.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <string>

#include "core/cedit/cedit.h"
#include "core/cedit/edit.h"

using namespace kvedit;

namespace {

// Spells out the item list as names joined by "|", so a test can pin how the document was cut.
// Text items also show their content. The order of the checks matters: whatever matches none of
// the earlier ones is reported as "widget".
std::string kinds(const CEdit& e)
{
    std::string out;
    for (const CItem* item : e.items) {
        if (!out.empty())
            out += "|";
        if (auto* t = dynamic_cast<const CTextItem*>(item))
            out += "text " + t->content.toStdString();
        else if (item->is_end_marker())
            out += "eof";
        else if (item->is_line_end())
            out += "line";
        else if (dynamic_cast<const CTabItem*>(item))
            out += "tab";
        else
            out += "widget";
    }
    return out;
}

// Reads the document through range_text, where a line item comes back as "\n", a tab as "\t" and
// an embedded widget as "?".
std::string all_text(CEdit& e)
{
    return range_text(&e, 0, total_length(&e)).toStdString();
}

struct EditorFixture : ::testing::Test {
    EditorFixture() { e.resize(300, 200); }
    // Passes both ends of the current selection, so a test chooses where the text goes by setting
    // caret and anchor first.
    void type(const QString& text) { insert_text(&e, e.caret, e.anchor, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&e, k, m); }
    void ime(const QString& preedit, const QString& commit, QList<QInputMethodEvent::Attribute> attrs = {})
    {
        // The commit string is set only when there is one, so a call with two empty strings is a
        // composition being cancelled.
        QInputMethodEvent event(preedit, attrs);
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QCoreApplication::sendEvent(&e, &event);
    }
    CEdit e;
};

}  // namespace

TEST_F(EditorFixture, InsertTextCutsLineBreaksAndTabsIntoItems)
{
    // "\r\n" makes one line item and so does a lone "\r". Line and tab items take one position
    // each, which gives 4 letters + 2 lines + 1 tab = 7.
    type(QString("a\r\nb\rc\td"));
    EXPECT_EQ(kinds(e), "text a|line|text b|line|text c|tab|text d|eof");
    EXPECT_EQ(total_length(&e), 7);
    EXPECT_EQ(e.caret, 7);
    EXPECT_EQ(all_text(e), "a\nb\nc\td");
    // The ends may come in either order: 5 and 1 give positions 1 to 4, from the first line break
    // through "c".
    EXPECT_EQ(range_text(&e, 5, 1).toStdString(), "\nb\nc");
}

TEST_F(EditorFixture, KeysThatHaveNothingToDoPushNoRecord)
{
    type("ab");
    const size_t records = e.undo_stack.size();
    e.caret = e.anchor = 0;
    key(Qt::Key_Backspace);
    e.caret = e.anchor = 2;
    key(Qt::Key_Delete);
    // A known text goes on the clipboard first, so a cut or copy without a selection that
    // overwrote it would show.
    QGuiApplication::clipboard()->setText("kept");
    key(Qt::Key_X, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(all_text(e), "ab");
    EXPECT_EQ(e.undo_stack.size(), records);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "kept");

    // With a selection they act on it.
    e.caret = 0;
    // The anchor is still at 2 from the steps above, so moving the caret to 0 has selected "ab".
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "ab");
    EXPECT_EQ(all_text(e), "");
}

TEST_F(EditorFixture, TypingInsideATextItemSplitsItAndOneUndoRestoresIt)
{
    type("hello");
    // Position 2 lies inside the single item "hello". The typed letter becomes an item of its own
    // between the two halves and is not merged into either. The undo is checked by text and caret,
    // not by how the items are cut afterwards.
    e.caret = e.anchor = 2;
    QTest::keyClicks(&e, "X");
    EXPECT_EQ(kinds(e), "text he|text X|text llo|eof");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(all_text(e), "hello");
    EXPECT_EQ(e.caret, 2);
    EXPECT_EQ(e.anchor, 2);
}

TEST_F(EditorFixture, TabStopsEvery32Pixels)
{
    auto* box = new QWidget;
    box->resize(40, 20);
    replace_with_item(&e, 0, 0, new CWidgetItem(&e, box));
    replace_with_item(&e, 1, 1, new CTabItem(&e));
    e.layout();
    // The box ends at x = 40 and the next multiple of 32 is 64, so the tab is 64 - 40 = 24 wide.
    // The positions are read after layout(), and the editor has become the parent of the box.
    EXPECT_EQ(e.items[1]->x, 40);
    EXPECT_EQ(e.items[1]->width, 24);
    EXPECT_EQ(box->parent(), &e);
    EXPECT_EQ(range_text(&e, 0, 2).toStdString(), "?\t");
}

TEST_F(EditorFixture, UndoKeepsTheLimitAndANewEditDropsRedo)
{
    for (int i = 0; i < 1002; ++i)
        type("x");
    int undos = 0;
    while (!e.undo_stack.empty()) {
        e.undo();
        ++undos;
    }
    // 1002 inserts leave 1001 records: the oldest was dropped, so the first "x" can no longer be
    // undone. One more undo on the empty stack changes nothing.
    EXPECT_EQ(undos, 1001);
    EXPECT_EQ(all_text(e), "x");
    e.undo();
    EXPECT_EQ(all_text(e), "x");

    // Redo records made before a new edit would replay at positions that no longer hold what
    // they removed.
    CEdit fresh;
    insert_text(&fresh, 0, 0, "abc");
    insert_text(&fresh, 3, 3, "def");
    fresh.undo();
    // "def" was recorded at position 3. After "Z" goes in at the front, position 3 lies between
    // "b" and "c", so a surviving redo record would break up "abc".
    insert_text(&fresh, 0, 0, "Z");
    QTest::keyClick(&fresh, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(all_text(fresh), "Zabc");
    // Undo and redo themselves keep the other stack.
    fresh.undo();
    fresh.redo();
    EXPECT_EQ(all_text(fresh), "Zabc");
}

TEST_F(EditorFixture, VerticalMovementStaysOnTheDocument)
{
    type("abc\ndef");
    // Row one holds positions 0 to 2 with its line break at 3, and row two begins at 4. Up on the
    // first row and Down on the last leave the caret where it is.
    e.caret = e.anchor = 1;
    key(Qt::Key_Up);
    EXPECT_EQ(e.caret, 1);
    key(Qt::Key_Down);
    // Pins the row but not the column that Down lands on.
    EXPECT_GE(e.caret, 4);
    const int on_last = e.caret;
    key(Qt::Key_Down);
    EXPECT_EQ(e.caret, on_last);
    key(Qt::Key_Home);
    EXPECT_EQ(e.caret, 4);
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(e.caret, 7);
    EXPECT_EQ(e.anchor, 4);
}

// Left at the start and Right at the end keep the caret but drop the selection, so the next
// character is inserted, not typed over the selection.
TEST(EditTest, LeftAtTheStartAndRightAtTheEndCollapseTheSelection)
{
    // Each case starts with a selection reaching the document's edge: "abc" for Left, "cdef" for
    // Right. Were it kept, typing X would give "Xdef" and "abX".
    const struct {
        Qt::Key key;
        int caret, anchor, after;
        const char* typed;
    } cases[] = {{Qt::Key_Left, 0, 3, 0, "Xabcdef"}, {Qt::Key_Right, 6, 2, 6, "abcdefX"}};
    for (const auto& c : cases) {
        CEdit fresh;
        insert_text(&fresh, 0, 0, "abcdef");
        fresh.caret = c.caret;
        fresh.anchor = c.anchor;
        QTest::keyClick(&fresh, c.key);
        EXPECT_EQ(fresh.caret, c.after);
        EXPECT_EQ(fresh.anchor, c.after);
        QTest::keyClicks(&fresh, "X");
        EXPECT_EQ(all_text(fresh), c.typed);
    }
}

TEST_F(EditorFixture, AClickPastARowEndingInATabStaysOnThatRow)
{
    type("ab\t\ncd");
    e.layout();
    const std::string before = all_text(e);
    // items[1] is the tab, and the click lands 200 pixels beyond its right edge. The caret must go
    // to 3, after the tab and before the line break; 4 would already be the start of "cd".
    QTest::mouseClick(&e, Qt::LeftButton, Qt::NoModifier, QPoint(e.items[1]->x + e.items[1]->width + 200, 5));
    EXPECT_EQ(e.caret, 3);
    QGuiApplication::clipboard()->setText("xyz");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(all_text(e), "ab\txyz\ncd");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(all_text(e), before);
}

TEST_F(EditorFixture, InputMethodComposesCommitsAndCancels)
{
    type("ab");
    const size_t records = e.undo_stack.size();
    ime(QString::fromUtf8("か"), QString());
    ime(QString(), QString::fromUtf8("火"));
    EXPECT_EQ(kinds(e), "text ab|text 火|eof");
    // The preedit and its commit together cost one undo record, and the committed text is an item
    // of its own.
    EXPECT_EQ(e.undo_stack.size(), records + 1);
    EXPECT_EQ(e.composing, nullptr);

    // A highlighted part of the preedit is selected.
    QTextCharFormat highlight;
    highlight.setBackground(QBrush(Qt::blue, Qt::SolidPattern));
    // "ab火" takes positions 0 to 2, so the preedit begins at 3. The highlight starts 1 into it and
    // is 2 long: caret 3 + 1 = 4, anchor 4 + 2 = 6.
    ime(QString::fromUtf8("かんじ"), QString(), {{QInputMethodEvent::TextFormat, 1, 2, highlight}});
    EXPECT_EQ(e.caret, 4);
    EXPECT_EQ(e.anchor, 6);

    // Cancelling leaves nothing of the composition behind.
    ime(QString(), QString());
    EXPECT_EQ(all_text(e), "ab火");
    EXPECT_EQ(e.composing, nullptr);
    EXPECT_EQ(e.undo_stack.size(), records + 1);
    e.undo();
    EXPECT_EQ(all_text(e), "ab");
}

TEST_F(EditorFixture, MicroFocusIsTheCaretLessTheScrollOffset)
{
    type("abc");
    e.grab();  // a paint stores the caret point
    // Set after the paint, so the stored caret point knows nothing of it and the query has to
    // subtract the 5 itself.
    e.scroll_x = 5;
    e.scroll_y = 0;
    const QRect r = e.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(r.size(), QSize(100, 20));
    EXPECT_EQ(r.x(), static_cast<int>(e.caret_point.x()) - 5);
    EXPECT_EQ(e.inputMethodQuery(Qt::ImFont).value<QFont>(), e.font());
}

TEST(EditTest, OneWheelEventScrollsOnceAndTheBarsFollow)
{
    Edit edit;
    edit.resize(300, 200);
    CEdit* e = edit.editor();
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QString("line %1\n").arg(i);
    insert_text(e, 0, 0, text);
    e->caret = e->anchor = 0;
    e->scroll_y = 0;
    e->tell_scrolled();
    // An angle delta of -360 is three wheel notches of 120 downwards, sent as one event. The upper
    // bound of 40 below keeps that event from scrolling more than once.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(e, &wheel);
    EXPECT_GT(e->scroll_y, 0);
    EXPECT_LT(e->scroll_y, 40);
    EXPECT_EQ(edit.vbar->value(), e->scroll_y);
    // The other direction: moving the bar scrolls the editor.
    edit.vbar->setValue(160);
    EXPECT_EQ(e->scroll_y, 160);
}

TEST(EditTest, RowsFarFromTheViewAreMeasuredWhenTheyComeNear)
{
    Edit edit;
    edit.resize(300, 200);
    CEdit* e = edit.editor();
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QString("row %1 iiiiiiiiii WWWWWWWWWW\n").arg(i);
    insert_text(e, 0, 0, text);
    e->caret = e->anchor = 0;
    edit.vbar->setValue(0);
    e->layout();
    // Each row gives a text item and a line item, so index 400 is the text of row 200, far below
    // the view.
    const auto* far = dynamic_cast<const CTextItem*>(e->items[400]);
    ASSERT_NE(far, nullptr);
    EXPECT_TRUE(far->estimated);
    // Scrolling by the item's y brings its row to the top of the view, which is why the click
    // below at y = 5 hits it. The item object stays the same through layout(), so the pointer can
    // be used again.
    edit.vbar->setValue(far->y);
    e->layout();
    EXPECT_FALSE(far->estimated);
    EXPECT_EQ(far->width, e->metrics().horizontalAdvance(far->content));
    // A click on that row places the caret by the measured text.
    const QString row = far->content;
    // One pixel past the first five characters is nearest to the gap after them, hence start + 5.
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(e->metrics().horizontalAdvance(row.left(5)) + 1, 5));
    EXPECT_EQ(e->caret, far->start + 5);
}
