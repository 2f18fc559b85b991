// The value slider: positions to values (linear, exponential, Shift at one eighth), typed
// values in the shown units, the bar's length, the range and the value text.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/cslider.h"

namespace {

// Counts the notifications, so a test can tell a quiet change of the value from a reported one.
class CountingSlider : public CSlider {
public:
    void on_value_changed() override { ++changes; }
    int changes = 0;
};

// A press that Qt sees with the modifiers, so that the keyboard state follows it.
void press(CSlider& slider, int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(&slider, Qt::LeftButton, modifiers, QPoint(x, 10));
}

TEST(CSliderTest, LinearPressAndAShiftDragAtOneEighth)
{
    CountingSlider slider;
    slider.resize(200, 20);
    slider.show();
    press(slider, 50);
    // x = 50 of a width of 200 is a quarter of the way, and the value is 25.
    EXPECT_DOUBLE_EQ(slider.value, 25.0);
    EXPECT_EQ(format_value(slider.shown_max * slider.value / slider.maximum, true), "25");
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));

    press(slider, 50, Qt::ShiftModifier);
    EXPECT_TRUE(slider.shift_anchored);
    // With Shift the drag counts one eighth from the anchor at 50: (130 - 50) / 8 = 10, so the
    // value is the one for x = 60.
    slider.on_left_drag(130, 10);
    EXPECT_DOUBLE_EQ(slider.value, 30.0) << "the value for x = 60";
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::ShiftModifier, QPoint(130, 10));
    EXPECT_FALSE(slider.dragging);
}

TEST(CSliderTest, ExponentialBarIsBuiltByRepeatedMultiplication)
{
    CSlider slider;
    slider.mode = 1;
    slider.base = 1.015;
    slider.resize(100, 20);
    slider.show();
    press(slider, 50);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    // (1.015^50 - 1) / (1.015^100 - 1) is about 0.322 of the range. The bar of 51 pixels covers
    // columns 0 to 50, so column 51 is the first in the background colour.
    EXPECT_NEAR(slider.value, 32.2, 0.05);
    EXPECT_EQ(slider.bar_length(), 51);
    const QImage image = slider.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(50, 19)), QColor(180, 180, 255));
    EXPECT_EQ(QColor(image.pixel(51, 19)), QColor(230, 230, 230));
}

TEST(CSliderTest, TypedDigitsSetTheValueInTheShownUnits)
{
    CountingSlider zoom;
    zoom.mode = 1;
    zoom.base = 1.035;
    zoom.set_range(0.0625, 16);
    zoom.shown_max = 1600;
    zoom.resize(100, 20);
    zoom.show();
    press(zoom, 10);
    std::vector<double> values;
    for (const char* key : {"2", "0", "0"}) {
        // The key code is Key_0 throughout, so the digit has to come from the event's text. Typed
        // numbers are in shown units: 2 is 2 * 16 / 1600 = 0.02, raised to the minimum 0.0625; 20
        // is 0.2 and 200 is 2.0. The digits go on collecting although the first value was clamped.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, key);
        QApplication::sendEvent(&zoom, &event);
        values.push_back(zoom.value);
    }
    EXPECT_EQ(values, (std::vector<double>{0.0625, 0.2, 2.0}));
    EXPECT_EQ(format_value(zoom.shown_max * zoom.value / zoom.maximum, true), "200");
    const int changes = zoom.changes;
    // The release at x = 90 must not set the value by position: the typed number wins.
    QTest::mouseRelease(&zoom, Qt::LeftButton, Qt::NoModifier, QPoint(90, 10));
    EXPECT_EQ(zoom.changes, changes + 1) << "the release applies the typed value again";
    EXPECT_DOUBLE_EQ(zoom.value, 2.0);
}

TEST(CSliderTest, TheRangeClampsQuietlyAndAnEmptyRangeDrawsNothing)
{
    CountingSlider slider;
    slider.set_value(5);
    EXPECT_DOUBLE_EQ(slider.value, 5);
    // Moves the value from 5 up to the new minimum without a notification.
    slider.set_range(10, 40);
    EXPECT_DOUBLE_EQ(slider.value, 10);
    EXPECT_EQ(slider.changes, 0);

    // Minimum equals maximum, so there is no span to place a value in.
    slider.set_range(10, 10);
    slider.resize(60, 20);
    const QImage image = slider.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(QColor(image.pixel(x, y)), QColor(230, 230, 230)) << x << "," << y;
}

TEST(CSliderTest, ValueTexts)
{
    // Digits are cut off, not rounded: 12.9 gives "12" and -0.55 gives "-0.5". A decimal of zero
    // is dropped, but the sign stays, so -0.05 becomes "-0".
    const struct {
        double x;
        bool one_decimal;
        const char* text;
    } cases[] = {
        {12.34, true, "12.3"}, {12.0, true, "12"}, {-0.55, true, "-0.5"},
        {-0.05, true, "-0"},   {12.9, false, "12"}, {25.0, true, "25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_value(c.x, c.one_decimal), c.text) << c.x;
}

TEST(CSliderTest, AnUnknownModeThrows)
{
    CSlider slider;
    slider.mode = 2;
    EXPECT_THROW(slider.set_value_at(10), const char*);
}

}  // namespace
