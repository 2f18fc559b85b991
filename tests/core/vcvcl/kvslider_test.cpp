/*
 * Drives slider controls with window messages and direct calls, then checks value, state,
 * notifications and painted pixels. The fixture hosts one slider with a range of 1 to 100, and its
 * helpers send left-button messages at a fixed height, so only x matters. Tests that need easy
 * arithmetic build a plain linear slider beside it. Settings such as range, steps or display
 * maximum must be in place before the gesture they are meant to affect.
 */
#include <cmath>
#include <map>

#include "core/vcvcl/kvslider.h"
#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/toolkit_fixture.h"

class SliderTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Creates the slider's own window, which the three message helpers below need as their
        // target.
        slider_.set_parent_window(host());
        slider_.set_range(1, 100);
    }
    void press(int x) { SendMessageA(slider_.window, WM_LBUTTONDOWN, MK_LBUTTON, at(x, 10)); }
    void drag(int x) { SendMessageA(slider_.window, WM_MOUSEMOVE, MK_LBUTTON, at(x, 10)); }
    void release(int x) { SendMessageA(slider_.window, WM_LBUTTONUP, 0, at(x, 10)); }

    TKVSlider2 slider_;
};

TEST_F(SliderTest, TheCurveMapsPositionsBothWays) {
    ASSERT_EQ(slider_.table.size(), 720u);
    // The track runs from x = 5 to x = 95, so 50 is its middle: entry 360 of 720, exponent 360 *
    // 100 / 720 = 50. Dividing by the term for the last entry, 719, makes the curve end exactly at
    // 100; here 1 + 99 * 6.11 / 49.23 = 13.28.
    const double expected = 1 + 99 * (std::pow(1.04, 50) - 1) / (std::pow(1.04, 719 * 100.0 / 720) - 1);
    EXPECT_NEAR(slider_.position_to_value(50, 0), expected, 1e-9);
    EXPECT_NEAR(expected, 13.28, 0.01);
    for (double x : {95.0, 99.0, 500.0}) EXPECT_EQ(slider_.position_to_value(x, 0), 100);
    for (double x : {5.0, 0.0, -40.0}) EXPECT_EQ(slider_.position_to_value(x, 0), 1);
    // 94 and not 95, in line with the maximum sitting in entry 719: 5 + 90 * 719 / 720 = 94.875,
    // cut to 94.
    EXPECT_EQ(slider_.value_to_position(100), 94);
    EXPECT_EQ(slider_.value_to_position(1), 5);
    press(50);
    EXPECT_NEAR(slider_.value, expected, 1e-9);
}

TEST_F(SliderTest, ALinearSliderMapsStraight) {
    TKVSlider linear;
    linear.set_range(0, 90);
    EXPECT_EQ(linear.position_to_value(50, 0), 45);
    EXPECT_EQ(linear.value_to_position(90), 95);
    linear.button_area = true;  // the track loses a square of the height
    EXPECT_EQ(linear.track_width(), 80);
    // With 80 pixels of track and 5 off each end, 75 is the far end and gives the full 90.
    EXPECT_EQ(linear.position_to_value(75, 0), 90);
}

TEST_F(SliderTest, StepsCutDragsButNotRanges) {
    slider_.steps = 1;
    press(40);
    for (int x = 41; x < 90; x += 3) {
        drag(x);
        EXPECT_EQ(slider_.value, std::trunc(slider_.value)) << x;
    }
    release(90);
    EXPECT_EQ(slider_.state, 0);
    // Written straight to the field to get a value off the step grid; set_range may clamp it but
    // must not round it.
    slider_.value = 7.5;
    slider_.set_range(2, 50);
    EXPECT_EQ(slider_.value, 7.5);
    slider_.set_range(10, 50);
    EXPECT_EQ(slider_.value, 10);
}

TEST_F(SliderTest, ShiftDragsAnEighthAsFastFromWhereShiftWasSeen) {
    // A range of 90 over 90 usable pixels makes the value simply x - 5, so each expected number
    // can be read off the pointer.
    TKVSlider linear;
    linear.set_parent_window(host());
    linear.set_range(0, 90);
    SendMessageA(linear.window, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 10));
    EXPECT_EQ(linear.value, 15);
    held_modifiers().shift = true;
    SendMessageA(linear.window, WM_MOUSEMOVE, MK_LBUTTON, at(30, 10));  // anchored here
    EXPECT_EQ(linear.value, 25);
    SendMessageA(linear.window, WM_MOUSEMOVE, MK_LBUTTON, at(70, 10));  // 30 + 40 / 8 = 35
    EXPECT_EQ(linear.value, 30);
    held_modifiers().shift = false;
    SendMessageA(linear.window, WM_MOUSEMOVE, MK_LBUTTON, at(70, 10));  // back to the pointer
    EXPECT_EQ(linear.value, 65);
    SendMessageA(linear.window, WM_LBUTTONUP, 0, at(70, 10));
}

TEST_F(SliderTest, ChangesReachTheParameterAndTheCallback) {
    // Static because the lambdas become plain function pointers and cannot capture; cleared since
    // statics outlive a repeated run.
    static std::map<int, double> params;
    static int calls;
    params.clear();
    calls = 0;
    slider_.change_callback = [](void*, TKVSlider*) { ++calls; };
    slider_.callback_object = &params;
    press(50);  // no store and no tag: only the callback
    EXPECT_EQ(calls, 1);
    toolkit_config().set_number_param = [](int id, double v) { params[id] = v; };
    slider_.tag = 30520;
    drag(60);
    EXPECT_EQ(params[30520], slider_.value);
    EXPECT_EQ(calls, 2);
    release(60);  // the release tells the callback once more
    EXPECT_EQ(calls, 3);
    // A slider without tag and callback changes only itself.
    TKVSlider plain;
    plain.set_range(0, 10);
    plain.set_value(4);
    plain.notify_changed();
    // The store is still installed, so only the missing tag keeps the plain slider out of the map.
    EXPECT_EQ(params.size(), 1u);
}

TEST_F(SliderTest, TextEntryShowsTheMinimumUntilTheReleaseCommits) {
    slider_.set_value(30);
    SendMessageA(slider_.window, WM_RBUTTONDOWN, MK_RBUTTON, at(50, 10));
    EXPECT_EQ(slider_.state, 2);
    // A right press opens the entry, but it is the left-button release that commits it.
    release(50);  // nothing typed: unchanged
    EXPECT_EQ(slider_.value, 30);
    EXPECT_EQ(slider_.state, 0);
    slider_.display_maximum = 50;  // typed in display units
    SendMessageA(slider_.window, WM_RBUTTONDOWN, MK_RBUTTON, at(50, 10));
    slider_.typed_text = "20";
    release(50);
    // Scaled from display units to the real maximum: 20 * 100 / 50 = 40.
    EXPECT_EQ(slider_.value, 40);
    SendMessageA(slider_.window, WM_RBUTTONDOWN, MK_RBUTTON, at(50, 10));
    slider_.typed_text = "2x";
    release(50);  // not a number: the toolkit reports it, nothing changes
    EXPECT_EQ(slider_.value, 40);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"error|error"}));
}

TEST(SliderFormat, OneDecimalCutTowardZero) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{12.34, "12.3"}, {5.0, "5"}, {0.05, "0"}, {0.5, "0.5"}, {-2.75, "-2.7"}, {100, "100"}};
    for (const auto& c : cases) EXPECT_EQ(TKVSlider::format_value(c.v), c.text) << c.v;
}

TEST_F(SliderTest, ANarrowSliderMapsLinearlyAndPaints) {
    // Eight pixels are fewer than the two 5-pixel ends, so no usable track is left to build a
    // curve for.
    slider_.set_bounds(0, 0, 8, 20);
    EXPECT_TRUE(slider_.table.empty());
    for (double x : {-3.0, 0.0, 4.0, 8.0, 20.0}) {
        const double v = slider_.position_to_value(x, 0);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 100);
    }
    EXPECT_EQ(slider_.value_to_position(1), 5);
    press(4);
    drag(7);
    release(7);
    InvalidateRect(slider_.window, nullptr, FALSE);
    UpdateWindow(slider_.window);
    slider_.set_bounds(0, 0, 100, 20);  // and the table comes back
    EXPECT_EQ(slider_.table.size(), 720u);
}

TEST_F(SliderTest, PaintDrawsTheFaceGrooveKnobAndText) {
    // At the maximum the knob is far right, leaving the groove at x = 30 uncovered.
    slider_.set_value(100);
    slider_.caption = "size";
    InvalidateRect(slider_.window, nullptr, FALSE);
    UpdateWindow(slider_.window);
    HDC dc = GetDC(slider_.window);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(GetPixel(dc, 30, 14), RGB(20, 20, 20));    // the groove's top edge (q = 5)
    EXPECT_EQ(GetPixel(dc, 30, 15), RGB(240, 240, 240)); // its bottom edge
    EXPECT_EQ(GetPixel(dc, 91, 12), RGB(240, 240, 240)); // the knob's raised left edge at 94 - 3
    EXPECT_EQ(GetPixel(dc, 96, 15), RGB(20, 20, 20));    // and its right edge
    EXPECT_EQ(GetPixel(dc, 50, 19), face);
    int text = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // Addition binds tighter than the comparison, so this adds 1 for each dark pixel, not
            // its brightness.
            text += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
        }
    EXPECT_GT(text, 10);
    ReleaseDC(slider_.window, dc);
}
