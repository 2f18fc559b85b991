// Buttons, check boxes and sliders driven through the control manager, drawn into the recording
// back end: auto-repeat that pauses off the button, the disabled and icon looks, slider values
// from the pointer with stale moves dropped, the value text, and the check box's order of calls.
#include "common/fake_clock.h"
#include "kv_devu_qt/toolkit/lbutton.h"
#include "kv_devu_qt/toolkit/lcheck_box.h"
#include "kv_devu_qt/toolkit/lslider.h"
#include "kv_devu_qt/toolkit/ltimer.h"
#include "platform/test_hooks.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

using Op = RecordingGraphics::Op;
using Strings = std::vector<std::string>;

// Writes its virtual release hook into the same log as the callbacks, so the tests can compare the
// order of hook and callbacks in one list.
class LoggingButton : public LButton {
public:
    using LButton::LButton;
    void on_released() override { log->push_back("released"); }
    // Not owned, and on_released uses it without a check, so a test must set it before the first
    // release.
    Strings* log = nullptr;
};

class LoggingCheckBox : public LCheckBox {
public:
    using LCheckBox::LCheckBox;
    // Reads checked at the time of the call, so the entry also shows that the state had already
    // changed when the hook ran.
    void on_toggled() override { log.push_back(checked ? "toggled on" : "toggled off"); }
    Strings log;
};

struct ControlsTest : ::testing::Test {
    // Declared first, so it is built before the window and the controls and destroyed after them.
    // Static queries such as is_hovered answer from this instance.
    LControlManager manager;
    LTimerManager timers;
    TestWindow window;
    std::shared_ptr<LRootControl> root = window.make_root(400, 300);
    std::shared_ptr<RecordingGraphics> back = std::make_shared<RecordingGraphics>();
    // Shares back with the fixture, so whatever is painted through it can be read from
    // back->calls.
    LGraphics graphics{back};

    // Builds a control under the root at r. Pointer positions in the tests are in the root's
    // coordinates, so a press at 60,60 on a control at 10,50 is its local 50,10.
    template <class C, class... Args>
    std::shared_ptr<C> add(LRect r, Args&&... args) {
        auto c = std::make_shared<C>(std::forward<Args>(args)...);
        c->dock = 0;
        root->add_child(c);
        c->set_rect(r);
        return c;
    }
    void left_down(float x, float y) {
        KvpMouseRecord r = window.mouse(x, y);
        manager.on_left_down(&r);
    }
    void left_up(float x, float y) {
        KvpMouseRecord r = window.mouse(x, y);
        manager.on_left_up(&r);
    }
    void move(float x, float y) {
        KvpMouseRecord r = window.mouse(x, y);
        manager.on_mouse_move(&r);
    }
    // Hands the timer's id straight to the timer procedure, as a WM_TIMER message would, so a test
    // can step a timer without waiting for real time to pass.
    void tick(const LTimer& t) { timer_proc(nullptr, WM_TIMER, static_cast<UINT_PTR>(t.id), 0); }
    // The calls a control's own painting makes.
    std::vector<RecordingGraphics::Call> painted(LControl& c) {
        // Emptied first and returned by value, so a result holds one painting and stays unchanged
        // when the control is painted again.
        back->calls.clear();
        c.on_paint(&graphics);
        return back->calls;
    }
};

TEST_F(ControlsTest, AHeldButtonRepeatsWhileThePointerIsOnItAndClicksOnlyThere) {
    Strings log;
    auto button = add<LoggingButton>({10, 10, 100, 20}, "step");
    button->log = &log;
    button->repeat_interval = 100;
    button->repeat_on_press = true;
    button->set_on_repeat([&] { log.push_back("repeat"); });
    button->set_on_press([&](LMouseEvent*) { log.push_back("press"); });
    button->on_click = [&] { log.push_back("click"); };
    button->on_release = [&](LMouseEvent*) { log.push_back("release"); };

    left_down(20, 20);
    // The press itself makes the first step, before the press callback and without waiting for the
    // timer.
    EXPECT_EQ(log, Strings({"repeat", "press"}));
    ASSERT_NE(button->repeat_timer, nullptr);
    EXPECT_EQ(button->repeat_timer->interval_ms, 100);
    EXPECT_TRUE(button->repeat_timer->running);
    // Kept in screen coordinates: the test window puts its origin at 500,300, so 20,20 becomes
    // 520,320.
    EXPECT_EQ(button->pointer_position, (LPoint{520, 320}));
    tick(*button->repeat_timer);
    tick(*button->repeat_timer);
    // Two entries from the press and one for each tick.
    EXPECT_EQ(log.size(), 4u);

    move(200, 100);  // off the button: normal look, no steps
    EXPECT_FALSE(button->pressed);
    // A tick that arrives while the pointer is off the button adds nothing; the button is still
    // held, so stepping can resume.
    tick(*button->repeat_timer);
    EXPECT_EQ(log.size(), 4u);
    const auto normal = painted(*button);
    ASSERT_FALSE(normal.empty());
    EXPECT_EQ(normal[0].color, button->normal_color);

    move(30, 15);  // back: pressed and stepping again
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(painted(*button)[0].color, button->pressed_color);
    tick(*button->repeat_timer);
    EXPECT_EQ(log.size(), 5u);

    move(200, 100);
    // A release off the button still runs the hook and the release callback, but not the click.
    left_up(200, 100);
    // The timer object outlives the release and is merely stopped.
    EXPECT_FALSE(button->repeat_timer->running);
    // The first five entries belong to the press and its three counted ticks.
    EXPECT_EQ(Strings(log.begin() + 5, log.end()), Strings({"released", "release"}));

    log.clear();
    left_down(20, 20);
    left_up(20, 20);
    // The whole order on the button: the click falls between the virtual hook and the release
    // callback.
    EXPECT_EQ(log, Strings({"repeat", "press", "released", "click", "release"}));
}

TEST_F(ControlsTest, ADisabledButtonIsPlainGetsNoPressAndAnIconMovesTheLabel) {
    auto button = add<LButton>({10, 10, 100, 20}, "label");
    button->icon = std::make_shared<LBitmap>(std::make_shared<MemoryBitmap>(16, 16));
    const auto enabled = painted(*button);
    ASSERT_EQ(enabled.size(), 4u);  // background, frame, label, icon
    EXPECT_EQ(enabled[1].op, Op::draw_rect);
    // The label starts after 10 reserved units plus the icon's width, 10 + 16 = 26, and gets the
    // rest of the width, 100 - 26 = 74.
    EXPECT_EQ(enabled[2].rect, (LRect{26, 0, 74, 20}));  // centred right of x 26
    EXPECT_EQ(enabled[2].align, 1);
    EXPECT_EQ(enabled[3].rect, (LRect{2, 1, 16, 16}));
    EXPECT_EQ(enabled[3].opacity, 1);

    button->pressed = true;
    const auto pressed = painted(*button);
    ASSERT_EQ(pressed.size(), 3u);  // no frame
    // Pressing shifts the label by 1,1 and the icon by -1,-1. Without the frame, both sit one
    // index earlier than in the enabled painting.
    EXPECT_EQ(pressed[1].rect, (LRect{27, 1, 74, 20}));
    EXPECT_EQ(pressed[2].rect, (LRect{1, 0, 16, 16}));
    // The field was written directly, with no press behind it, so no release will reset it.
    button->pressed = false;

    button->icon = std::make_shared<LBitmap>();  // set but not loaded: 10 reserved
    EXPECT_EQ(painted(*button)[2].rect.x, 10);

    // The hover set here lasts to the disabled painting below, so the tint missing there is due to
    // input_enabled and not to the pointer.
    move(20, 20);
    ASSERT_TRUE(LControlManager::is_hovered(button.get()));
    EXPECT_EQ(painted(*button)[0].color, (LColor{0, 0, 1, 0.2f}));  // the hover tint first
    button->input_enabled = false;
    // A loaded icon again, so there is an icon call whose opacity can be checked.
    button->icon = std::make_shared<LBitmap>(std::make_shared<MemoryBitmap>(16, 16));
    const auto disabled = painted(*button);
    ASSERT_EQ(disabled.size(), 3u);  // no hover tint, no frame
    EXPECT_EQ(disabled[0].color, button->normal_color);
    EXPECT_EQ(disabled[1].color, (LColor{0, 0, 0, 0.3f}));
    EXPECT_EQ(disabled[2].opacity, 0.3f);
    bool pressed_at_all = false;
    button->on_press = [&](LMouseEvent*) { pressed_at_all = true; };
    left_down(20, 20);
    left_up(20, 20);
    EXPECT_FALSE(pressed_at_all);
    EXPECT_FALSE(button->pressed);
}

TEST_F(ControlsTest, ASliderTakesThePressAsADragAndTheReleaseAsACommit) {
    auto slider = add<LSlider>({10, 50, 200, 20});
    Strings log;
    slider->on_drag = [&](LSlider* s) { log.push_back("drag " + format_tenths(s->value)); };
    slider->on_change = [&](LSlider* s) { log.push_back("change " + format_tenths(s->value)); };
    // The results below fit a range of 0 to 100 over a width of 200, so one unit of width is worth
    // half a unit of value.
    EXPECT_EQ(slider->value, 20);

    fake_clock_now = 1000;
    fake_clock_step = 0;
    // The former source is put back after the release; otherwise later tests in the process would
    // run on the fake clock. The checks in between are EXPECTs, which do not leave the test early.
    const kvplatform::time_source before = kvplatform::set_time_source(fake_clock);
    // Marks the time of the message, from which the age of a move is measured: at 1099 it is 99 ms
    // old and still counts.
    kvplatform::stamp_message_time();
    left_down(60, 60);  // local x 50
    EXPECT_EQ(slider->value, 25);
    fake_clock_now = 1099;
    move(110, 60);
    EXPECT_EQ(slider->value, 50);
    fake_clock_now = 1100;  // the move waited 100 ms: dropped
    move(160, 60);
    EXPECT_EQ(slider->value, 50);
    fake_clock_now = 0xFFFFFFF0u;  // the clock wraps between message and move
    kvplatform::stamp_message_time();
    // The unsigned difference 0x10 - 0xFFFFFFF0 is 0x20, so the move is 32 ms old and accepted:
    // local x 150 of 200 gives 75.
    fake_clock_now = 0x10;
    move(160, 60);
    EXPECT_EQ(slider->value, 75);
    left_up(260, 60);  // local x 250: clamped
    kvplatform::set_time_source(before);
    EXPECT_EQ(slider->value, 100);
    EXPECT_FALSE(slider->dragging);
    // The dropped move left no entry, and the release reports through on_change without a last
    // on_drag.
    EXPECT_EQ(log, Strings({"drag 25", "drag 50", "drag 75", "change 100"}));

    window.updates.clear();
    log.clear();
    // Setting the value from code repaints but runs no callback, and it does not hold the value to
    // the range.
    slider->set_value(300);
    EXPECT_EQ(slider->value, 300);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(window.updates.empty());
    slider->set_minimum(10);
    // Changing a bound is what pulls the value into the range: 300 becomes 50.
    slider->set_maximum(50);
    EXPECT_EQ(slider->value, 50);
    slider->set_value(5);
    // The minimum is 10 already, yet setting it again still lifts the stored 5 to 10.
    slider->set_minimum(10);
    EXPECT_EQ(slider->value, 10);
}

TEST_F(ControlsTest, SliderTextsCutTheirTenthsAndTheBarFollowsTheValue) {
    LSlider slider;
    slider.value = 12.99;
    // Tenths are cut, not rounded, since rounding 12.99 would show 13. A whole value such as 12 is
    // shown without a decimal.
    EXPECT_EQ(slider.value_text(), "12.9");
    slider.value = 12;
    EXPECT_EQ(slider.value_text(), "12");
    slider.value = 12.39;
    EXPECT_EQ(slider.value_text(), "12.3");
    slider.scaled_display = true;
    slider.display_max = 100;
    slider.maximum = 255;
    slider.value = 255;
    EXPECT_EQ(slider.value_text(), "100");
    slider.value = 128;
    // The scaled text shows value / maximum * display_max: 128 / 255 * 100 is 50.19, cut to 50.1.
    EXPECT_EQ(slider.value_text(), "50.1");

    slider.set_rect({0, 0, 200, 20});
    slider.scaled_display = false;
    slider.maximum = 100;
    slider.value = 150;  // unclamped fraction
    slider.label = "size";
    const auto calls = painted(slider);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].color, slider.track_color);
    // 150 of 100 is a fraction of 1.5, so the bar is 1.5 * 200 = 300 wide and runs past the
    // control.
    EXPECT_EQ(calls[1].rect, (LRect{0, 0, 300, 20}));
    EXPECT_EQ(calls[2].text, "size");
    EXPECT_EQ(calls[2].align, 0);
    EXPECT_EQ(calls[3].text, "150");
    EXPECT_EQ(calls[3].align, 2);

    slider.input_enabled = false;
    const auto disabled = painted(slider);
    EXPECT_EQ(disabled[0].color, (LColor{190 / 255.0f, 190 / 255.0f, 190 / 255.0f, 1}));
    EXPECT_EQ(disabled[1].color, (LColor{180 / 255.0f, 180 / 255.0f, 180 / 255.0f, 1}));
    // An empty range has no fraction to draw, since it would mean dividing by zero, so not even
    // the track is painted.
    slider.minimum = slider.maximum;
    EXPECT_TRUE(painted(slider).empty());
}

TEST_F(ControlsTest, ACheckBoxTogglesRepaintsThenTellsItselfAndItsOwner) {
    auto box = add<LoggingCheckBox>({10, 100, 100, 20}, "check");
    // Looks at the window's updates from inside the callback, so the entry tells whether the
    // repaint had been requested before the owner was told.
    box->on_change = [&] { box->log.push_back(window.updates.empty() ? "change unpainted" : "change"); };
    window.updates.clear();
    left_down(20, 110);
    // The box toggles on the press; the release below changes nothing more.
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(box->log, Strings({"toggled on", "change"}));
    left_up(20, 110);
    left_down(20, 110);
    EXPECT_FALSE(box->checked);

    box->log.clear();
    window.updates.clear();
    // A change from code repaints but calls neither the hook nor the owner, and setting the same
    // state again does not even repaint.
    box->set_checked(true);
    EXPECT_TRUE(box->checked);
    EXPECT_FALSE(window.updates.empty());
    window.updates.clear();
    box->set_checked(true);
    EXPECT_TRUE(window.updates.empty());
    EXPECT_TRUE(box->log.empty());

    // Recorded rectangles include the origin, so a zero origin makes them local to the box.
    graphics.origin = {};
    const auto calls = painted(*box);  // the style's look: box, frame, tick, label
    ASSERT_EQ(calls.size(), 4u);
    // Centred in the height of 20: 7 above, 6 for the tick and 7 below.
    EXPECT_EQ(calls[2].rect, (LRect{7, 7, 6, 6}));
    EXPECT_EQ(calls[3].text, "check");
}

}  // namespace
}  // namespace kvdevu_test
