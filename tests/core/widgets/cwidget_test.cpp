// The widget base's mouse dispatch, the check box, the paint functions, the GUI-scale rules of
// the widget families and the menu list.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/cslider.h"
#include "core/cwidget.h"
#include "core/kv_widgets.h"
#include "core/ncheckbox.h"
#include "core/paint_functions.h"

namespace {

// Logs each operation the base class calls as a name with its two numbers, in order, so a case can
// compare the whole sequence with an expected list.
class RecordingWidget : public CWidget {
public:
    void on_left_down_ex(int x, int y, int) override { record("left_down", x, y); }
    void on_left_drag_ex(int x, int y, int) override { record("left_drag", x, y); }
    void on_left_up_ex(int x, int y, int) override { record("left_up", x, y); }
    void on_double_click_ex(int x, int y, int) override { record("double", x, y); }
    void on_hover_ex(int x, int y, int) override { record("hover", x, y); }
    void on_right_down(int x, int y) override { record("right_down", x, y); }
    void on_right_drag(int x, int y) override { record("right_drag", x, y); }
    void on_right_up(int x, int y) override { record("right_up", x, y); }
    void on_resize_ex(int w, int h) override { record("resize", w, h); }

    void record(const char* what, int x, int y)
    {
        calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> calls;
};

void send(QWidget& w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint p,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // button is the one that changed and buttons the state after the event, so a move passes
    // NoButton and a release leaves its button out. sendEvent delivers at once and straight to the
    // widget, so a move arrives even when mouse tracking is off and the widget itself has to drop
    // it.
    QMouseEvent event(type, p, w.mapToGlobal(p), button, buttons, modifiers);
    QApplication::sendEvent(&w, &event);
}

struct DispatchCase {
    const char* name;
    std::vector<std::string> expected;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*drive)(QWidget& w);
};

TEST(CWidgetTest, MouseEventsReachThePerButtonOperations)
{
    const DispatchCase cases[] = {
        {"right drag is never a hover", {"right_down 2,3", "right_drag 5,6", "right_up 5,6"},
         [](QWidget& w) {
             send(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {2, 3});
             send(w, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {5, 6});
             send(w, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {5, 6});
         }},
        {"left drag with both buttons", {"left_down 1,1", "right_down 1,1", "left_drag 4,4"},
         [](QWidget& w) {
             send(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {1, 1});
             send(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, {1, 1});
             // With both buttons held, the left one takes the move and no right drag is reported.
             send(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, {4, 4});
         }},
        {"a move without a button hovers with tracking", {"hover 7,8"},
         [](QWidget& w) {
             w.setMouseTracking(true);
             send(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {7, 8});
         }},
        {"and reaches nothing without", {},
         [](QWidget& w) { send(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {7, 8}); }},
        {"the double click is its own operation", {"left_down 3,3", "left_up 3,3", "double 3,3", "left_up 3,3"},
         [](QWidget& w) {
             send(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {3, 3});
             send(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {3, 3});
             // Qt sends the second press of a double click as its own event type, so there is no
             // second left_down, but the release after it still gives a left_up.
             send(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {3, 3});
             send(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {3, 3});
         }},
        {"a press whose release a form took ends at the next move", {"left_down 1,1", "left_up 4,4", "hover 4,4"},
         [](QWidget& w) {
             w.setMouseTracking(true);
             send(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {1, 1});
             // The move arrives with no button down although the left press never saw its release.
             // The widget first makes up for the left_up at the move's own point, then treats the
             // move as a hover.
             send(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {4, 4});
         }},
        {"a middle press calls nothing", {},
         [](QWidget& w) {
             send(w, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {3, 3}, Qt::ShiftModifier);
         }},
    };
    for (const DispatchCase& c : cases) {
        // A new widget for each case keeps pressed buttons and tracking from leaking into the
        // next. The log is cleared after the resize because resizes are recorded too.
        RecordingWidget w;
        w.resize(20, 20);
        w.calls.clear();
        c.drive(w);
        EXPECT_EQ(w.calls, c.expected) << c.name;
    }
}

TEST(CWidgetTest, AMiddlePressChangesOnlyShift)
{
    RecordingWidget w;
    send(w, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {3, 3}, Qt::ShiftModifier);
    EXPECT_TRUE(w.shift_held);
    EXPECT_FALSE(w.left_pressed);
    EXPECT_FALSE(w.right_pressed);
    // The release carries no modifiers, and shift_held follows it down: the flag is taken from
    // each of these events, even for a button that calls no operation.
    send(w, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {3, 3});
    EXPECT_FALSE(w.shift_held);
    EXPECT_TRUE(w.calls.empty());
}

// Counts notifications and paints apart, so a change that repaints but does not notify can be told
// from a click.
class CountingCheckBox : public NCheckBox {
public:
    CountingCheckBox() : NCheckBox("ruler") {}
    void on_toggled() override { ++toggles; }
    int toggles = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        NCheckBox::paintEvent(event);
    }
};

TEST(NCheckBoxTest, ADoubleClickTogglesTwiceAndSetTickedIsQuiet)
{
    CountingCheckBox box;
    box.show();
    // The first paint has to be over before paints are counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    send(box, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {3, 3});
    send(box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {3, 3});
    // The double click counts as a second press: the box is ticked by the first click and unticked
    // again here, which makes two toggles.
    send(box, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {3, 3});
    send(box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {3, 3});
    EXPECT_FALSE(box.ticked);
    EXPECT_EQ(box.toggles, 2);

    const int paints = box.paints;
    box.set_ticked(false);
    EXPECT_EQ(box.paints, paints) << "the same value repaints nothing";
    // No events are processed between this call and the check, so the repaint has to happen inside
    // set_ticked itself.
    box.set_ticked(true);
    EXPECT_EQ(box.paints, paints + 1);
    EXPECT_EQ(box.toggles, 2) << "set_ticked never notifies";
}

bool dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 64;
}

TEST(NCheckBoxTest, AtScale150TheBoxTickAndTextHaveTheirPlaces)
{
    NCheckBox box("abc");
    box.on_gui_scale(150);
    // Set directly, without set_ticked, since grab() paints the box anyway.
    box.ticked = true;
    box.resize(120, box.height());
    ASSERT_EQ(box.height(), 27);
    const QImage image = box.grab().toImage();
    // Frame at m = 6 with side 15: its outline runs from 6 to 21.
    for (int i = 6; i <= 21; ++i) {
        // Walks the four sides at once: top, left, bottom and right. A side of 15 spans 16 pixels,
        // 6 to 21, because the outline includes both end pixels.
        EXPECT_TRUE(dark(image, i, 6) && dark(image, 6, i) && dark(image, i, 21) && dark(image, 21, i)) << i;
    }
    EXPECT_FALSE(dark(image, 7, 7)) << "white inside the frame";
    EXPECT_FALSE(dark(image, 9, 9));
    // The tick: (10, 10), 6 x 6.
    EXPECT_TRUE(dark(image, 10, 10));
    // Six pixels from 10 end at 15, so 16 must be white again.
    EXPECT_TRUE(dark(image, 15, 15));
    EXPECT_FALSE(dark(image, 16, 16));
    // The text begins at x = 27.
    int first_text = -1;
    // Searches column by column from the first one right of the frame. The limit of 160 also
    // accepts greys that dark() would miss, as at the soft edges of letters. If nothing is found,
    // first_text stays -1 and the lower bound fails.
    for (int x = 22; x < image.width() && first_text < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160) {
                first_text = x;
                break;
            }
    EXPECT_GE(first_text, 27);
    EXPECT_LE(first_text, 30);
}

TEST(PaintFunctionsTest, DrawTextAtPutsTheLineTopAtY)
{
    // Two sizes, so that an offset that fits just one font height cannot pass.
    for (int pixels : {12, 30}) {
        QImage image(200, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(pixels);
        painter.setFont(font);
        painter.setPen(Qt::black);
        draw_text_at(painter, 3, 1, "H");
        const QFontMetrics metrics(font);
        // The line top at y = 1 plus the ascent gives the baseline. The top of the tight rectangle
        // is measured from the baseline and is negative for "H", which leads back up to its first
        // inked row.
        const int expected_ink_top = 1 + metrics.ascent() + metrics.tightBoundingRect("H").top();
        painter.end();
        int ink_top = -1;
        for (int y = 0; y < image.height() && ink_top < 0; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    ink_top = y;
                    break;
                }
        EXPECT_NEAR(ink_top, expected_ink_top, 1) << pixels;
    }
}

TEST(PaintFunctionsTest, EdgesColourOnlyTheRectanglesOutermostPixels)
{
    const QRgb dark = qRgb(20, 20, 20), light = qRgb(240, 240, 240), back = qRgb(0, 0, 255);
    // Covers x 2 to 6 and y 1 to 4, as QRect's right() and bottom() are the last pixels inside.
    // The image is larger on all sides, so a stray pixel outside would be seen.
    const QRect ring(2, 1, 5, 4);
    for (bool sunken : {true, false}) {
        QImage image(9, 7, QImage::Format_RGB32);
        image.fill(back);
        QPainter painter(&image);
        if (sunken)
            draw_sunken_edge(painter, ring);
        else
            draw_raised_edge(painter, ring);
        painter.end();
        const QRgb top_left = sunken ? dark : light, bottom_right = sunken ? light : dark;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QRgb expected = back;
                // Bottom and right are tested first because they own the shared corners: (6, 1)
                // and (2, 4) have the bottom-right colour.
                if (x == ring.right() || y == ring.bottom())
                    expected = bottom_right;
                else if (x == ring.left() || y == ring.top())
                    expected = top_left;
                // Overrides the choice above for pixels outside the rectangle and for its
                // interior, which must keep the background.
                if (!ring.contains(x, y) || ring.adjusted(1, 1, -1, -1).contains(x, y))
                    expected = back;
                EXPECT_EQ(image.pixel(x, y), expected) << sunken << " " << x << "," << y;
            }
    }
}

TEST(GuiScaleTest, At150PercentEachFamilyTakesItsHeightAndFont)
{
    NCheckBox ncheck("n");
    KVCheckBox check("c");
    KVComboBox combo;
    KVLabel label("l");
    KVMenuList menu;
    KVSlider slider;
    ncheck.on_gui_scale(150);
    check.on_gui_scale(150);
    combo.on_gui_scale(150);
    label.on_gui_scale(150);
    menu.on_gui_scale(150);
    slider.on_gui_scale(150);
    // 27 and 30 are one and a half times 18 and 20, and a font of 18 is one and a half times 12.
    EXPECT_EQ(ncheck.height(), 27);
    EXPECT_EQ(ncheck.font().pixelSize(), 18);
    EXPECT_EQ(check.height(), 27);
    EXPECT_EQ(check.font().pixelSize(), 18);
    for (QWidget* w : std::vector<QWidget*>{&combo, &label, &menu}) {
        EXPECT_EQ(w->height(), 30);
        EXPECT_EQ(w->font().pixelSize(), 18);
    }
    EXPECT_EQ(slider.height(), 30);
    // The slider is checked through its own font_point_size, not through the widget font as the
    // others are.
    EXPECT_EQ(slider.font_point_size, 15);
}

class RecordingMenuList : public CMenuList {
public:
    void on_select(int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

TEST(CMenuListTest, ChoicesAreReportedOnlyWhenReadyAndInsideTheList)
{
    RecordingMenuList list;
    list.add_item("normal", 1);
    list.add_item("letter", 4);
    list.add_item("p1", 10);
    list.setCurrentIndex(1);
    EXPECT_TRUE(list.ids.empty()) << "not ready yet";
    // Adding items and choosing index 1 before this point reported nothing. From here on a change
    // of the current item is passed on by its id, not its index: index 2 reports 10, while -1 is
    // no item and stays silent.
    list.ready = true;
    list.setCurrentIndex(2);
    list.setCurrentIndex(-1);
    // Selecting by id notifies like a choice by the user, unlike the check box's set_ticked.
    list.select_id(4);
    EXPECT_EQ(list.ids, (std::vector<int>{10, 4}));
    list.select_id(77);
    EXPECT_EQ(list.currentIndex(), 1) << "an id no item has changes nothing";
    EXPECT_EQ(list.ids.size(), 2u);
}

}  // namespace
