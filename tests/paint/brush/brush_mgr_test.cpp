/*
 * Drives the brush manager both directly and through the free functions that act on the current
 * brush, and reads the results from the brush and from a recording listener. The listener ui keeps
 * parameter numbers in codes and brush switches in switches, so a test can tell a silent change
 * from an announced one. The last two tests run without the fixture, to cover the case of no
 * manager and that of a destroyed one.
 */
#include "paint/brush/brush_mgr.h"

#include "paint/brush/brush_set.h"
#include "paint/brush/brush_test_support.h"
#include "paint/seams/app_listener.h"

#include <gtest/gtest.h>

namespace {

using namespace paint;

using BrushMgrTest = BrushMgrFixture;

TEST_F(BrushMgrTest, InitMakesEightToolBrushesAndTheEraserDiffers) {
    ASSERT_EQ(mgr.tool_brushes.size(), 8);
    EXPECT_EQ(mgr.current_brush(), mgr.tool_brushes[0]);
    EXPECT_EQ(current_brush(), mgr.tool_brushes[0]);
    const c_brush* eraser = mgr.tool_brush(tool_eraser);
    EXPECT_EQ(eraser, mgr.tool_brushes[1]);
    EXPECT_EQ(eraser->size(), 20.0);
    EXPECT_EQ(eraser->param(2).as_unsigned, 50u);
    EXPECT_EQ(eraser->param(34).as_int, 0);
    EXPECT_EQ(eraser->param(16).as_int, 1);
    EXPECT_EQ(mgr.tool_brush(tool_bucket), mgr.tool_brushes[7]);
    EXPECT_EQ(mgr.tool_brush(tool_lasso_fill), mgr.tool_brushes[5]);
    EXPECT_EQ(mgr.tool_brush(9), nullptr);
    EXPECT_EQ(mgr.param_infos.size(), 51);
    EXPECT_EQ(mgr.param_infos_s.size(), 5);
}

// Each tool keeps its own brush, so the size 42 set on the pen is still there after the trip to
// the eraser. Four changes are requested but two recorded, as (new, old): selecting the tool
// already chosen and the unknown tool 9 do nothing.
TEST_F(BrushMgrTest, ToolChangesSwitchTheCurrentBrush) {
    c_brush* pen = brush();
    pen->set_size(42.0, false);
    notify_app_tool_changed(tool_eraser);
    c_brush* eraser = brush();
    mgr.select_tool_brush(tool_brush);
    mgr.select_tool_brush(tool_brush);
    mgr.select_tool_brush(9);
    ASSERT_EQ(ui.switches.size(), 2u);
    EXPECT_EQ(ui.switches[0], std::make_pair(eraser, pen));
    EXPECT_EQ(ui.switches[1], std::make_pair(pen, eraser));
    EXPECT_EQ(brush()->size(), 42.0);
}

// Null and the brush already current are ignored even with notification on, and the switch to
// other is silent, so only the final call is counted. That call also takes the manager off the
// local brush before it goes out of scope.
TEST_F(BrushMgrTest, SetCurrentBrushNotifiesOnlyWhenAsked) {
    c_brush other;
    mgr.set_current_brush(nullptr, true);
    mgr.set_current_brush(brush(), true);
    mgr.set_current_brush(&other, false);
    EXPECT_EQ(brush(), &other);
    EXPECT_TRUE(ui.switches.empty());
    mgr.set_current_brush(mgr.tool_brushes[0], true);
    EXPECT_EQ(ui.switches.size(), 1u);
}

TEST_F(BrushMgrTest, GetParamByNumber) {
    c_brush* b = brush();
    mgr.set_param(b, 99, 0);
    mgr.set_param(b, 98, 1);
    EXPECT_EQ(mgr.get_param(b, 99, -1), 0.0);
    // Flag 98 was set to 1 but reads back as 2, so a caller should test for nonzero.
    EXPECT_EQ(mgr.get_param(b, 98, -1), 2.0);
    EXPECT_EQ(mgr.get_param(b, 1, -1), 5.0);
    EXPECT_EQ(mgr.get_param(b, 11, -1), 1.0);
    EXPECT_EQ(mgr.get_param(b, 15, -1), 1.0);
    EXPECT_EQ(mgr.get_param(b, 2, -1), 32.0);
    EXPECT_EQ(mgr.get_param(b, 3, -1), 20.0);
    EXPECT_EQ(mgr.get_param(b, 7, -1), -1.0);
    EXPECT_EQ(mgr.get_param(nullptr, 2, -1), -1.0);
    EXPECT_EQ(current_brush_param(38, -1), 140.0);
}

TEST_F(BrushMgrTest, PressureSwitchesAreSilent) {
    mgr.set_param(brush(), 98, 1);
    mgr.set_param(brush(), 99, 0);
    set_current_brush_flag(98, false);
    EXPECT_TRUE(ui.codes.empty());
    EXPECT_EQ(brush()->prs_flags(), 0u);
}

// The clamped value is what gets stored, and each call is still announced under its number.
TEST_F(BrushMgrTest, SetParamClampsToTheRangeAndTellsTheNumber) {
    c_brush* b = brush();
    mgr.set_param(b, 2, 300);
    EXPECT_EQ(b->param(2).as_unsigned, 256u);
    mgr.set_param(b, 1, 0.01);
    EXPECT_EQ(b->size(), 0.1);
    set_current_brush_param(16, -4);
    EXPECT_EQ(b->param(16).as_int, 1);
    set_current_brush_param(36, 3);
    EXPECT_EQ(b->param(36).as_double, 1.0);
    EXPECT_EQ(ui.codes, (std::vector<int>{2, 1, 16, 36}));
    EXPECT_EQ(ui.changed.front(), b);
}

TEST_F(BrushMgrTest, SetParamOfTheNamedFields) {
    c_brush* b = brush();
    mgr.set_param(b, 1, 33.5);
    mgr.set_param(b, 11, 0);
    mgr.set_param(b, 15, 5);
    b->set_blend("screen", false);
    EXPECT_EQ(b->size(), 33.5);
    EXPECT_EQ(b->param(1).as_double, 33.5);
    EXPECT_FALSE(b->aa());
    EXPECT_EQ(b->mix_mode(), 5);
    EXPECT_EQ(b->param(15).as_int, 5);
    EXPECT_EQ(b->mix_kernel(), brush_px_mix_screen);
    // Number 62, a negative number and a null brush are dropped without a code; 7 is stored and
    // announced, although get_param gives the fallback for it.
    mgr.set_param(b, 62, 1);
    mgr.set_param(b, -1, 1);
    mgr.set_param(nullptr, 2, 1);
    mgr.set_param(b, 7, 9);
    EXPECT_EQ(b->param(7).as_int, 9);
    EXPECT_EQ(ui.codes, (std::vector<int>{1, 11, 15, 7}));
}

TEST_F(BrushMgrTest, StringParamsThroughTheManager) {
    set_current_brush_string_param(201, "0 0 2048 3000 4096 4096");
    EXPECT_EQ(current_brush_string_param(201), "0 0 2048 3000 4096 4096");
    EXPECT_EQ(brush_string_param(nullptr, 201), "");
    EXPECT_EQ(ui.codes, (std::vector<int>{201}));
}

// Registering one listener twice delivers each change twice: code 5 arrives as two entries, and
// after two unregistrations code 6 adds none.
TEST_F(BrushMgrTest, ListenersRegisterAndUnregister) {
    RecordingBrushUi twice;
    register_brush_ui(&twice);
    register_brush_ui(&twice);
    mgr.notify_brush_changed(brush(), 5);
    EXPECT_EQ(twice.codes.size(), 2u);
    unregister_brush_ui(&twice);
    unregister_brush_ui(&twice);
    mgr.notify_brush_changed(brush(), 6);
    EXPECT_EQ(twice.codes.size(), 2u);
    EXPECT_EQ(ui.codes, (std::vector<int>{5, 6}));
}

TEST_F(BrushMgrTest, PanelWidgetsUnregisterWhenDestroyed) {
    {
        // The inner scope destroys the widget without an explicit unregister, so the list falling
        // from 2 to 1 is the destructor's work.
        q_brush_ui widget;
        register_brush_ui(&widget);
        EXPECT_EQ(mgr.listeners.size(), 2);
    }
    EXPECT_EQ(mgr.listeners.size(), 1);
    mgr.notify_brush_changed(brush(), 2);
    EXPECT_EQ(ui.codes, (std::vector<int>{2}));
}

class RecordingSetUi : public c_brush_set_ui {
public:
    void brush_sets_reordered() override { ++calls; }
    int calls = 0;
};

TEST_F(BrushMgrTest, BrushSetsMoveRelativeToAnother) {
    ASSERT_GE(mgr.brush_sets.size(), 4);
    c_brush_set* sets[4];
    for (int i = 0; i < 4; ++i) sets[i] = mgr.brush_sets[i];
    RecordingSetUi set_ui;
    mgr.set_uis.push_back(&set_ui);
    mgr.move_brush_set_after(sets[0], sets[2]);  // 1 2 0 3
    mgr.move_brush_set_before(sets[3], sets[1]);  // 3 1 2 0
    // Moving a set next to itself changes nothing and isn't reported, so the count stays at 2.
    mgr.move_brush_set_after(sets[1], sets[1]);
    const c_brush_set* expected[] = {sets[3], sets[1], sets[2], sets[0]};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mgr.brush_sets[i], expected[i]) << i;
    EXPECT_EQ(set_ui.calls, 2);
}

// A plain TEST, so no fixture publishes a manager: setters do nothing and getters return the
// fallback, null or an empty string.
TEST(BrushMgrFreeFunctionsTest, WithoutAManagerNothingHappens) {
    RecordingBrushUi listener;
    register_brush_ui(&listener);
    unregister_brush_ui(&listener);
    set_current_brush_param(2, 10);
    set_current_brush_string_param(201, "0 0 1 1");
    EXPECT_EQ(current_brush(), nullptr);
    EXPECT_EQ(current_brush_param(2, 7.5), 7.5);
    EXPECT_EQ(current_brush_string_param(8), "");
}

// There is no expectation to check; the test passes by getting through the notification.
TEST(BrushMgrLifeTest, DestroyingTheManagerStopsFollowingTools) {
    SettingsFolder folder;
    { PublishedBrushMgr mgr; }
    notify_app_tool_changed(tool_eraser);  // must not reach the destroyed manager
}

}  // namespace
