// The key-held temporary tools chosen from the modifier-key table.
#include <vector>

#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/settings/settings_folder.h"
#include "tools/tool_state_fixture.h"

using namespace paint;

// Other tests in this file pick rows by index, such as key_data[4] for ctrl with alt, so a change
// of order breaks them as well. Messages number the rows from 1: key_data[10] is row 11.
TEST_F(ToolStateTest, TheDefaultTableHasItsTwentySevenRowsInOrder)
{
    struct row {
        bool alt, shift, ctrl, space, muhenkan;
        e_tool_type tool;
        int32_t sub;
        e_tool_type temp;
        int subtract, pending;
    };
    const row expected[] = {
        {1, 0, 0, 0, 0, 15, 0, 0, 1, 0},   {1, 0, 0, 0, 0, 13, 0, 0, 1, 0},   {1, 0, 0, 0, 0, 33, 0, 0, 1, 0},
        {1, 0, 1, 1, 0, 0, 0, 39, 0, 0},   {1, 0, 1, 0, 0, 0, 0, 37, 0, 0},   {0, 0, 1, 1, 0, 0, 0, 38, 0, 0},
        {1, 0, 0, 1, 0, 0, 0, 10, 0, 0},   {0, 0, 0, 1, 0, 0, 0, 1, 0, 0},    {0, 0, 1, 0, 0, 1000, 7, 0, 0, 1},
        {0, 0, 1, 0, 0, 1000, 4, 0, 0, 1}, {0, 0, 1, 0, 0, 1000, 3, 0, 0, 1}, {0, 0, 1, 0, 0, 15, 5, 0, 0, 1},
        {0, 0, 1, 0, 0, 15, 6, 0, 0, 1},   {0, 0, 1, 0, 0, 12, 0, 0, 0, 0},   {0, 0, 1, 0, 0, 0, 0, 3, 0, 0},
        {1, 0, 0, 0, 0, 1001, 0, 1002, 0, 0}, {1, 0, 0, 0, 0, 7, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 11, 0, 0},
        {1, 0, 0, 0, 0, 1000, 4, 0, 0, 1}, {1, 0, 0, 0, 0, 15, 5, 0, 0, 1},   {1, 0, 0, 0, 0, 15, 6, 0, 0, 1},
        {1, 0, 0, 0, 0, 15, 7, 0, 0, 1},   {1, 0, 0, 0, 0, 15, 8, 0, 0, 1},   {0, 1, 0, 0, 0, 1000, 4, 0, 0, 1},
        {0, 1, 0, 0, 0, 15, 5, 0, 0, 1},   {0, 1, 0, 0, 0, 15, 6, 0, 0, 1},   {0, 0, 0, 0, 1, 0, 0, 38, 0, 0},
    };
    ASSERT_EQ(data.key_data.size(), 27);
    for (int i = 0; i < 27; ++i) {
        const c_key_data& r = *data.key_data[i];
        const row& e = expected[i];
        // All columns go into one vector so that a mismatch prints the whole row. henkan is
        // expected to be 0 in each, as no default row uses that key.
        EXPECT_EQ((std::vector<int>{r.alt, r.shift, r.ctrl, r.space, r.muhenkan, r.henkan, r.tool, r.sub_mode,
                                    r.temp_tool, r.subtract, r.needs_pending_command}),
                  (std::vector<int>{e.alt, e.shift, e.ctrl, e.space, e.muhenkan, 0, e.tool, e.sub, e.temp,
                                    e.subtract, e.pending}))
            << "row " << i + 1;
    }
}

TEST_F(ToolStateTest, HeldKeyCombinationsGiveTheirTemporaryTools)
{
    // space_scrolling is the tool expected with space_scroll_option on; it differs from plain only
    // for space alone and for alt with space.
    const struct {
        std::initializer_list<int> keys;
        e_tool_type plain, space_scrolling;
    } cases[] = {
        {{VK_SPACE}, TOOL_HAND, TOOL_TEMP_HAND},
        {{VK_MENU, VK_SPACE}, TOOL_ROTATE, TOOL_TEMP_ROTATE},
        {{VK_CONTROL, VK_SPACE}, TOOL_ZOOM_IN, TOOL_ZOOM_IN},
        {{VK_CONTROL, VK_MENU, VK_SPACE}, TOOL_ZOOM_OUT, TOOL_ZOOM_OUT},
        {{VK_CONTROL, VK_MENU}, TOOL_PICK_POINT, TOOL_PICK_POINT},
        {{VK_CONTROL}, TOOL_ERASE, TOOL_ERASE},
        {{VK_MENU}, TOOL_SPUIT, TOOL_SPUIT},
        {{VK_NONCONVERT}, TOOL_ZOOM_IN, TOOL_ZOOM_IN},
    };
    for (bool scrolling : {false, true}) {
        space_scroll_option = scrolling;
        for (const auto& c : cases) {
            hold(c.keys);
            EXPECT_EQ(get_current_tool(), scrolling ? c.space_scrolling : c.plain) << *c.keys.begin();
            for (int key : c.keys) release(key);
            EXPECT_EQ(data.temp_tool, TOOL_NONE);
            EXPECT_EQ(get_current_tool(), TOOL_BRUSH);
        }
    }
}

// The tool is chosen afresh from the keys still down at each release: ctrl, alt and space zoom
// out, ctrl and space zoom in, ctrl alone erases.
TEST_F(ToolStateTest, ReleasingOneKeyOfACombinationFallsBackToTheRest)
{
    hold({VK_CONTROL, VK_MENU, VK_SPACE});
    EXPECT_EQ(get_current_tool(), TOOL_ZOOM_OUT);
    release(VK_MENU);
    EXPECT_EQ(get_current_tool(), TOOL_ZOOM_IN);
    release(VK_SPACE);
    EXPECT_EQ(get_current_tool(), TOOL_ERASE);
    release(VK_CONTROL);
    EXPECT_EQ(get_current_tool(), TOOL_BRUSH);
}

TEST_F(ToolStateTest, CtrlDuringAPolylineStaysWithTheToolOnlyWhileAPathIsPending)
{
    // Stroke mode 3 is the sub mode asked for by row 11, which also wants a pending command. While
    // one is pending it wins over row 15, the plain ctrl row, and gives no temporary tool.
    data.stroke_mode = 3;
    PendingPath path;
    pic.command_recorder = &path;
    hold({VK_CONTROL});
    EXPECT_EQ(data.temp_tool, TOOL_NONE) << "row 11: ctrl commits the path";
    release(VK_CONTROL);
    // Ends the pending state, and also drops the pointer to path, a local object that must not be
    // used past this function.
    pic.command_recorder = nullptr;
    hold({VK_CONTROL});
    EXPECT_EQ(data.temp_tool, TOOL_ERASE) << "row 15";
}

TEST_F(ToolStateTest, AltWithTheLassoSubtractsAndShowsTheMinusCursor)
{
    data.set_tool(TOOL_LASSO);
    hold({VK_MENU});
    // With the lasso, alt sets a subtract flag in place of a temporary tool, so the lasso remains
    // current and the change shows in its cursor.
    EXPECT_EQ(data.temp_tool, TOOL_NONE);
    EXPECT_EQ(tool_modes::subtract, 1);
    EXPECT_EQ(tool_cursor_id(get_current_tool()), CURSOR_LASSO_MINUS);
    // Switched while alt is still held: the cursor depends on the lasso mode and the subtract flag
    // together, and so follows at once.
    data.set_lasso_mode(1);
    EXPECT_EQ(tool_cursor_id(get_current_tool()), CURSOR_LASSO_FILL_MINUS);
    release(VK_MENU);
    EXPECT_EQ(tool_modes::subtract, 0);
    EXPECT_EQ(tool_cursor_id(get_current_tool()), CURSOR_LASSO_FILL);
}

TEST_F(ToolStateTest, ShiftGivesTheLineEraserOnlyForFreehandWithTheOptionAndNeverForGuides)
{
    // Against the first row, the second turns off the option, the third leaves freehand and the
    // fourth selects a guide; each of these alone is enough to lose the eraser.
    const struct {
        e_tool_type tool;
        int32_t stroke_mode;
        bool line_eraser;
        e_tool_type temp;
    } cases[] = {
        {TOOL_BRUSH, 1, true, TOOL_ERASE},  {TOOL_BRUSH, 1, false, TOOL_NONE},
        {TOOL_BRUSH, 2, true, TOOL_NONE},   {TOOL_KOMA_GUIDE, 1, true, TOOL_NONE},
        {TOOL_LASSO, 1, true, TOOL_ERASE},  {TOOL_SELECT_BRUSH, 1, true, TOOL_ERASE},
    };
    for (const auto& c : cases) {
        data.set_tool(c.tool);
        data.stroke_mode = c.stroke_mode;
        params::stroke_eraser = c.line_eraser;
        hold({VK_SHIFT});
        EXPECT_EQ(data.temp_tool, c.temp) << c.tool << " mode " << c.stroke_mode << " option " << c.line_eraser;
        release(VK_SHIFT);
    }
}

TEST_F(ToolStateTest, AHeldBindingWithPriorityLeavesOnlyTheLineEraser)
{
    // Priority blocks the temporary tool that space would give, but the line eraser gets past it.
    set_key_binding_priority(1);
    hold({VK_SPACE});
    EXPECT_EQ(data.temp_tool, TOOL_NONE);
    release(VK_SPACE);
    hold({VK_SHIFT});
    EXPECT_EQ(data.temp_tool, TOOL_ERASE);
    // shift is still held here; match_modifier_keys answers false for it during priority and true
    // again afterwards, so a false does not mean that the key is up.
    EXPECT_FALSE(match_modifier_keys("shift"));
    set_key_binding_priority(0);
    EXPECT_TRUE(match_modifier_keys("shift"));
}

TEST_F(ToolStateTest, AltWithTheBrushOnARecordingRasterLayerErasesStrokes)
{
    Layer* layer = pic.layers.insert_new_layer(0);
    pic.rebuild_tree();
    pic.set_current_layer(layer);
    const struct {
        uint8_t vector_layer, records;
        e_tool_type temp;
    } cases[] = {{0, 1, TOOL_STROKE_ERASER}, {1, 1, TOOL_SPUIT}, {0, 0, TOOL_SPUIT}};
    for (const auto& c : cases) {
        // The first flag marks a vector layer and the second a layer that records strokes. Only
        // the pair 0, 1 gives TOOL_STROKE_ERASER; the other two pairs fall back to the ordinary
        // alt tool, TOOL_SPUIT.
        layer->vector_flags[0] = c.vector_layer;
        layer->vector_flags[1] = c.records;
        hold({VK_MENU});
        EXPECT_EQ(data.temp_tool, c.temp) << int(c.vector_layer) << int(c.records);
        release(VK_MENU);
    }
}

TEST_F(ToolStateTest, TheEraseKindFollowsTheSelectedTool)
{
    // find_key_data returns the stored row itself, so this edits the table in place and the next
    // press of ctrl uses the new value.
    data.find_key_data("ctrl", TOOL_NONE, 0)->temp_tool = TOOL_ERASE_KIND;
    hold({VK_CONTROL});
    EXPECT_EQ(get_current_tool(), TOOL_ERASE);
    release(VK_CONTROL);
    data.set_tool(TOOL_SELECT_BRUSH);
    hold({VK_CONTROL});
    // temp_tool keeps the general kind, and get_current_tool turns it into the eraser that suits
    // the selected tool: TOOL_ERASE for the brush, TOOL_SELECT_ERASE for the selection brush.
    EXPECT_EQ(data.temp_tool, TOOL_ERASE_KIND);
    EXPECT_EQ(get_current_tool(), TOOL_SELECT_ERASE);
}

// The lookup compares the stored columns literally: a row for TOOL_NONE does not answer for
// TOOL_BRUSH, nor one for sub mode 3 for 5. A miss gives a null pointer.
TEST_F(ToolStateTest, FindKeyDataMatchesRowsExactly)
{
    EXPECT_EQ(data.find_key_data("ctrl alt", TOOL_NONE, 0), data.key_data[4]);
    EXPECT_EQ(data.find_key_data("ctrl alt", TOOL_BRUSH, 0), nullptr);
    EXPECT_EQ(data.find_key_data("muhenkan", TOOL_NONE, 0), data.key_data[26]);
    EXPECT_EQ(data.find_key_data("ctrl", TOOL_ANY_BRUSH, 3), data.key_data[10]);
    EXPECT_EQ(data.find_key_data("ctrl", TOOL_ANY_BRUSH, 5), nullptr);
}

TEST_F(ToolStateTest, KeyTextsNameFlagsBySubstring)
{
    // "muhenkan" contains "henkan", so the other key is spelt with a trailing underscore to keep a
    // plain substring search from setting both flags.
    const c_key_data muhenkan("muhenkan", TOOL_NONE, 0, TOOL_NONE, 0, 0);
    EXPECT_EQ(muhenkan.muhenkan, 1);
    EXPECT_EQ(muhenkan.henkan, 0) << "henkan needs its underscore";
    const c_key_data henkan("henkan_ shiftctrl", TOOL_NONE, 0, TOOL_NONE, 0, 0);
    EXPECT_EQ((std::vector<int>{henkan.henkan, henkan.shift, henkan.ctrl, henkan.alt}),
              (std::vector<int>{1, 1, 1, 0}));
    hold({VK_CONVERT});
    // keys_match judges the state it is given: only the convert key is down here, while the state
    // also has shift and ctrl.
    EXPECT_TRUE(henkan.keys_match(modifier_state{false, true, true, false, false, true}));
    EXPECT_TRUE(held_modifiers().henkan);
    release(VK_CONVERT);
    EXPECT_FALSE(held_modifiers().henkan);
}

TEST_F(ToolStateTest, PollingStoresTheKeysOnlyWhenOneChanged)
{
    kvplatform::set_key_down(VK_SPACE, true);
    data.poll_modifier_keys();
    EXPECT_EQ(data.temp_tool, TOOL_HAND);
    // The count is what shows that the second poll stored nothing; the temporary tool would look
    // the same either way.
    const int32_t changes = data.change_count;
    data.poll_modifier_keys();
    EXPECT_EQ(data.change_count, changes);
    kvplatform::set_key_down(VK_SPACE, false);
    data.poll_modifier_keys();
    EXPECT_EQ(data.temp_tool, TOOL_NONE);
    EXPECT_EQ(data.change_count, changes + 1);
}

namespace {

// The hook lambdas capture nothing, so they reach the test's local log through this pointer. It is
// set only while that test runs and goes back to null at its end.
std::vector<std::pair<char, int>>* g_view_calls = nullptr;

}  // namespace

TEST_F(ToolStateTest, TemporaryToolsEndAndBeginOnTheCurrentViewInThatOrder)
{
    std::vector<std::pair<char, int>> calls;
    g_view_calls = &calls;
    canvas_view_hooks().begin_temp_tool = [](CanvasView*, int key) { g_view_calls->push_back({'b', key}); };
    canvas_view_hooks().end_temp_tool = [](CanvasView*, int key) { g_view_calls->push_back({'e', key}); };
    int view_stand_in = 0;
    set_current_canvas_view(reinterpret_cast<CanvasView*>(&view_stand_in));
    space_scroll_option = true;
    const int32_t changes = data.change_count;
    hold({VK_SPACE});
    hold({VK_MENU});
    release(VK_MENU);
    release(VK_SPACE);
    // The old tool ends before the new one begins. Space begins 101; adding alt ends 101 and
    // begins 102; releasing alt reverses that; releasing space ends 101. Four key changes make six
    // calls.
    const std::vector<std::pair<char, int>> expected{{'b', 101}, {'e', 101}, {'b', 102},
                                                     {'e', 102}, {'b', 101}, {'e', 101}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(data.change_count, changes + 4);
    g_view_calls = nullptr;
}

TEST_F(ToolStateTest, StrokeModeChangesAreBroadcastAndReachTheEngine)
{
    struct Listener : AppListener {
        void on_tool_mode_changed(int tool, int kind) override { seen.push_back({tool, kind}); }
        std::vector<std::pair<int, int>> seen;
    } listener;
    add_app_listener(&listener);
    c_tool_data::select_stroke_mode(3);
    data.set_lasso_mode(1);
    data.set_shape_mode(8);
    data.set_gradation_shape(2);
    remove_app_listener(&listener);
    // Each pair is 2 followed by the kind of change: 0 stroke mode, 1 lasso mode, 2 shape mode and
    // 3 gradation shape, in the order of the calls above.
    EXPECT_EQ(listener.seen, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(get_stroke_mode(), 3);
    EXPECT_EQ((std::vector<int>{data.lasso_mode(), data.shape_mode(), data.gradation_shape()}),
              (std::vector<int>{1, 8, 2}));
    // With no tool data the getters fall back to stroke mode 1 and no tool, and a selection is
    // ignored: once data is set again its mode is still 3, not 5.
    set_tool_data(nullptr);
    EXPECT_EQ(get_stroke_mode(), 1);
    EXPECT_EQ(get_current_tool(), TOOL_NONE);
    c_tool_data::select_stroke_mode(5);  // no tool data: nothing
    set_tool_data(&data);
    EXPECT_EQ(get_stroke_mode(), 3);
}

TEST_F(ToolStateTest, TheEffectiveToolsOwnBrushBecomesCurrent)
{
    SettingsFolder folder;
    PublishedBrushMgr brushes;
    hold({VK_CONTROL});
    EXPECT_EQ(current_brush(), brushes->tool_brush(TOOL_ERASE));
    release(VK_CONTROL);
    EXPECT_EQ(current_brush(), brushes->tool_brush(TOOL_BRUSH));
}

TEST_F(ToolStateTest, CurrentViewFunctionsAnswerThroughTheViewsHooks)
{
    // Starting from 7 shows that the function writes zeros when there is no view and does not
    // leave the caller's values alone.
    double at[2] = {7, 7};
    get_view_cursor_pos(nullptr, at);
    EXPECT_EQ((std::vector<double>{at[0], at[1]}), (std::vector<double>{0, 0}));
    EXPECT_FALSE(current_view_is_drawing());
    int view_stand_in = 0;
    CanvasView* view = reinterpret_cast<CanvasView*>(&view_stand_in);
    set_current_canvas_view(view);
    EXPECT_EQ(get_view_dib(nullptr), nullptr) << "no hooks: as without a view";
    // A null view means the current one: the hook reads the int behind the view it gets, so the
    // expected 9 proves that the current view was passed on.
    canvas_view_hooks().cursor_pos = [](CanvasView* v, double out[2]) {
        out[0] = 3, out[1] = *reinterpret_cast<int*>(v);
    };
    canvas_view_hooks().left_held = [](CanvasView*) { return true; };
    view_stand_in = 9;
    get_view_cursor_pos(nullptr, at);
    EXPECT_EQ((std::vector<double>{at[0], at[1]}), (std::vector<double>{3, 9}));
    EXPECT_TRUE(current_view_is_drawing());
}

// 0x8000 is the answer for a key without a binding, and binding a key to it reads the same as
// never binding it. The modifiers count as part of the key: 'B' with the first one set stays
// separate from plain 'B'.
TEST_F(ToolStateTest, KeyBindingsAnswerTheUnboundCommandUntilBound)
{
    EXPECT_EQ(key_binding_command('B', true, false, false), 0x8000);
    set_key_binding_command('B', true, false, false, 0x8C01);
    EXPECT_EQ(key_binding_command('B', true, false, false), 0x8C01);
    EXPECT_EQ(key_binding_command('B', false, false, false), 0x8000);
    set_key_binding_command('B', true, false, false, 0x8000);
    EXPECT_EQ(key_binding_command('B', true, false, false), 0x8000);
}
