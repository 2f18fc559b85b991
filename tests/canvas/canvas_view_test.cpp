// The canvas view: presses, drags and releases routed by tool through the canvas window's mouse
// input, the refusals, the script capture, the wheel, the packet feed and the display flags.
#include <algorithm>

#include <QWheelEvent>

#include "canvas/canvas_fixture.h"
#include "canvas/recording_doubles.h"
#include "paint/canvas/app_commands.h"
#include "paint/layer/image_object.h"
#include "paint/seams/script_services.h"
#include "paint/settings/config_file.h"

namespace {

using namespace paint;

bool logged(const std::string& name) { return canvas_call_logged(name); }

// The tests send input through the press, move and release helpers or straight to the view, then
// read the view's fields, the undo stacks and the canvas call log. The log keeps growing between
// inputs, so a test that looks for a name clears it just before the input it examines.
class CanvasViewTest : public CanvasTest {
protected:
    // One press at (100, 100), a drag to (120, 130) and the release there.
    void gesture()
    {
        press(100, 100);
        move(120, 130);
        release(120, 130);
    }
};

TEST_F(CanvasViewTest, EveryToolReachesItsPressDragAndReleaseOperations)
{
    struct Row {
        int tool;
        int mode;  // the stroke mode for brush-type tools, else the shape or vector-shape mode
        // An empty name here, in drag or in release means that the step is not checked, not that
        // nothing may be logged.
        const char* press;
        const char* drag;
        const char* release;
    };
    const Row rows[] = {
        {TOOL_SPUIT, 0, "eyedropper", "", ""},
        {TOOL_VEC_SHAPE, 20, "vec_object_insert_node", "", ""},
        {TOOL_PICK_LAYER, 0, "", "", ""},
        {TOOL_PICK_LAYER_NESTED, 0, "", "", ""},
        {TOOL_PICK_POINT, 0, "", "", ""},
        {TOOL_RULER_MOVE, 0, "", "", ""},
        {TOOL_STROKE_ERASER, 0, "erase_nearest_stroke", "", ""},
    };
    for (const Row& row : rows) {
        const bool brush = is_brush_tool(row.tool);
        // For a brush tool the row's mode goes in as the second argument. Other tools get 1 there,
        // and the row's mode matters to them through the two tool_modes fields below.
        select_tool(row.tool, brush ? row.mode : 1);
        // Both modes are written for every row, with 3 and 6 as fallbacks, so a mode set by one
        // row cannot carry over into the next. The row with mode 20 runs with vec_shape 20 and
        // shape 3.
        tool_modes::shape = row.tool == TOOL_SHAPE ? row.mode : 3;
        tool_modes::vec_shape = row.tool == TOOL_VEC_SHAPE ? row.mode : 6;
        clear_canvas_call_log();
        press(100, 100);
        // The three results are stored and checked together after the release, so a failing row
        // still completes its gesture. The message ends in three digits: 011 means that the press
        // was the step that missed its operation.
        const bool pressed = !*row.press || logged(row.press);
        move(120, 130);
        const bool dragged = !*row.drag || logged(row.drag);
        release(120, 130);
        const bool released = !*row.release || logged(row.release);
        EXPECT_TRUE(pressed && dragged && released) << "tool " << row.tool << " mode " << row.mode << ": "
                                                    << pressed << dragged << released;
        // A release has to clear press_tool, or the next row would start with a gesture still
        // under way.
        EXPECT_EQ(view->press_tool, 0);
    }
    // The ruler-move tool keeps the press point for its drag.
    select_tool(TOOL_RULER_MOVE);
    press(33, 44);
    EXPECT_EQ(view->right_start[0], 33);
    EXPECT_EQ(view->right_start[1], 44);
    release(33, 44);
}

TEST_F(CanvasViewTest, RefusedPressesLeaveTheGestureDoingNothing)
{
    // The bucket on a hidden layer.
    select_tool(TOOL_BUCKET);
    // The layer is hidden before the press and shown again after the release, so the drag and the
    // release also run against the refused state.
    layer->visible = 0;
    press(100, 100);
    EXPECT_EQ(view->press_tool, 0);
    move(120, 130);
    release(120, 130);
    layer->visible = 1;
    EXPECT_EQ(pic->undo_stacks().undo.size(), 1);  // only the bottom marker
    // The brush on a hidden layer: no stroke opens.
    select_tool(TOOL_BRUSH, 1);
    layer->visible = 0;
    press(100, 100);
    EXPECT_FALSE(view->stroke_open);
    EXPECT_EQ(view->press_tool, 0);
    release(100, 100);
    layer->visible = 1;
    // The move tool on a pass-through folder.
    Layer* folder = pic->new_folder(1);
    folder->pass_through = 1;
    // The baseline is taken after the folder is made, so any record its creation adds is already
    // counted. Both the move gesture and the brush press below are measured against it.
    const int records = pic->undo_stacks().undo.size();
    pic->set_current_layer(folder);
    select_tool(TOOL_MOVE);
    clear_canvas_call_log();
    gesture();
    // A move that was accepted would have left a floating object here.
    EXPECT_EQ(pic->float_object, nullptr);
    // The brush on a folder.
    select_tool(TOOL_BRUSH, 1);
    press(100, 100);
    EXPECT_FALSE(view->stroke_open);
    release(100, 100);
    EXPECT_EQ(pic->undo_stacks().undo.size(), records);
}

TEST_F(CanvasViewTest, ShapeModeElevenSelectsNoObjectAndDrawsNothing)
{
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 11;
    clear_canvas_call_log();
    press(100, 100);
    // With no current object, the drag and the release that follow have nothing to act on.
    EXPECT_EQ(view->tools->current, nullptr);
    move(150, 150);
    release(150, 150);
    // The log was cleared before the press and is read after the release, so these names must be
    // absent from the whole gesture.
    for (const char* name : {"ellipse_press", "rect_press", "curve_press", "poly_press", "stroke_trace_press"})
        EXPECT_FALSE(logged(name)) << name;
    EXPECT_EQ(pic->undo_stacks().undo.size(), 1);
}

TEST_F(CanvasViewTest, PressesWhileAStrokeIsOpenAreRefusedWithTheDebugLine)
{
    // The flag is set by hand with no real stroke behind it, so no release will clear it and the
    // test resets it at the end.
    view->stroke_open = true;
    for (int button : {0, 1}) {
        // Cleared for each button, so the line found for button 1 cannot be the one that button 0
        // produced.
        kvplatform::clear_trace_buffer();
        view->mouse_down(button, 50, 50);
        EXPECT_NE(kvplatform::trace_buffer().find("error mousedown drawing"), std::string::npos) << button;
        // A refused press must not mark a button as held, or later moves would be taken for a
        // drag.
        EXPECT_FALSE(view->left_held);
        EXPECT_FALSE(view->right_held);
    }
    view->stroke_open = false;
}

// The script's resumer notes the capture status it finds.
int status_at_resume = -1;
// Reading the status from inside the resumer is what shows the order. A check made after the input
// has ended would pass even if the status were set too late.
void note_status() { status_at_resume = get_current_canvas_view()->mouse_input_status; }

// The status is set before the script resumes, so that the script reads how this input ended
// (not the one before it).
TEST_F(CanvasViewTest, TheCaptureStatusIsSetBeforeTheScriptResumes)
{
    // The call returns the resumer it replaces, which is put back at the end of the test.
    const script_resumer previous = set_script_resumer(note_status);
    view->mouse_input_mode = 1;
    // 7 is neither of the results expected below (0 for the key, 1 for the click), so a status
    // that was left untouched shows up.
    view->mouse_input_status = 7;
    view->mouse_input_text = "click";
    // Key 27 is Escape. It ends the capture with status 0 and also clears the mode and the text.
    view->send_key_down(27, 0);
    EXPECT_EQ(status_at_resume, 0);
    EXPECT_EQ(view->mouse_input_status, 0);
    EXPECT_EQ(view->mouse_input_mode, 0);
    EXPECT_TRUE(view->mouse_input_text.empty());
    // The capture has to be armed again, because ending it set the mode back to 0.
    view->mouse_input_mode = 1;
    view->mouse_input_status = 7;
    // The brush is chosen because its press would open a stroke if the capture let it through.
    select_tool(TOOL_BRUSH, 1);
    press(40, 60);
    EXPECT_FALSE(view->stroke_open);  // the capture takes the press
    EXPECT_EQ(view->mouse_input_point[0], 40);
    EXPECT_EQ(view->mouse_input_point[1], 60);
    release(40, 60);
    EXPECT_EQ(status_at_resume, 1);
    EXPECT_EQ(view->mouse_input_status, 1);
    set_script_resumer(previous);
}

TEST_F(CanvasViewTest, TheWheelStepsTheZoomAndDeltaZeroZoomsOut)
{
    // A delta of zero counts as a step out and gives 0.75. Two steps in then reach 2 and one step
    // out gives 1, so the steps are not equal amounts.
    view->wheel(10, 10, 0);
    EXPECT_EQ(view->zoom, 0.75);
    view->wheel(10, 10, 120);
    view->wheel(10, 10, 120);
    EXPECT_EQ(view->zoom, 2);
    view->wheel(10, 10, -120);
    EXPECT_EQ(view->zoom, 1);
    EXPECT_EQ(view->centre_x, kSide / 2.0);
}

TEST_F(CanvasViewTest, TheWindowsWheelReachesTheView)
{
    const QPoint pos(40, 50);
    // The vertical angle delta of 120 is one wheel notch. The event goes to the widget, so this
    // covers the path from the window to the view, which the direct wheel calls skip.
    QWheelEvent up(pos, canvas_widget()->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas_widget(), &up);
    EXPECT_EQ(view->zoom, 2);
    QWheelEvent down(pos, canvas_widget()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas_widget(), &down);
    EXPECT_EQ(view->zoom, 1);
}

TEST_F(CanvasViewTest, TheCorrectionIntervalFollowsZoomBrushAndOption)
{
    c_tablet* tablet = view->get_tablet();
    tablet->correction_window = 16;
    // The feed is run as if a stroke were open. No packets are queued, since what matters here is
    // the interval it computes.
    view->stroke_open = true;
    view->set_view(kSide / 2.0, kSide / 2.0, 0.5, 0, false);
    c_brush* brush = (*brushes)->current_brush();
    struct Case {
        int param44;
        bool option;
        int want;
    } cases[] = {{0, true, 16}, {10, true, 0}, {5, true, 8}, {0, false, 0}};
    for (const Case& c : cases) {
        (*brushes)->set_param(brush, 44, c.param44);
        params::canvas_tablet_option_10504 = c.option;
        view->feed_tablet_packets();
        EXPECT_EQ(tablet->redo_interval, c.want) << c.param44 << " " << c.option;
    }
    view->stroke_open = false;
}

class FeedOrderTest : public CanvasViewTest {
protected:
    // Replaces the fixture's engine with one whose calls appear in the call log and whose moves
    // can be read back, so the tests can check order and coordinates instead of pixels.
    std::unique_ptr<BrushEngine> make_engine() override
    {
        auto e = std::make_unique<recording_engine>();
        e->forward = false;
        return e;
    }
};

TEST_F(FeedOrderTest, CorrectionPassesCallTheEngineAndTabletInOrder)
{
    auto* tablet = new recording_tablet();
    // The recording tablet has to be in place before any packet is added, because the wanted log
    // includes the tablet's own calls.
    view->tablet = tablet;
    tablet->correction_window = 4;  // N = 2 at zoom 1
    params::canvas_tablet_option_10504 = true;
    (*brushes)->set_param((*brushes)->current_brush(), 34, 1);
    view->stroke_open = true;
    for (int i = 0; i < 3; ++i)
        tablet->add_point(10 + i, 10, 4095);
    // Cleared after the first packets are queued, so the log starts with the first feed.
    clear_canvas_call_log();
    view->feed_tablet_packets();  // counter 1: raw packets, provisionally
    tablet->add_point(13, 10, 4095);
    view->feed_tablet_packets();  // counter 2: the new raw packet
    view->feed_tablet_packets();  // counter 3 > 2: the full pass
    // The first feed saves and then sends three moves, and the second does the same for the one
    // new packet. The third starts with a restore and a rebuild, then sends four moves again:
    // three before its save and the last between that save and the closing restore.
    const std::vector<std::string> want{
        "tablet_advance", "engine_save", "engine_pen_move", "engine_pen_move", "engine_pen_move", "engine_refresh",
        "tablet_advance", "engine_save", "engine_pen_move", "engine_refresh",
        "engine_restore", "engine_flush", "tablet_rebuild", "engine_pen_move", "engine_pen_move", "engine_pen_move",
        "engine_save", "engine_pen_move", "engine_restore", "engine_refresh"};
    EXPECT_EQ(canvas_call_log(), want);
    // Four packets were queued, three before the first feed and one before the second, and the
    // full pass has gone through them all.
    EXPECT_EQ(g_fed_index, 4);
    // The full pass resets the counter, so the count towards the next one starts again from zero.
    EXPECT_EQ(g_packet_counter, 0);
    view->stroke_open = false;
}

TEST_F(CanvasViewTest, TheDisplayFlagsAreWrittenBackAndReadAgain)
{
    view->smoothing = 0;
    view->quick_supersampling = 1;
    view->high_quality_pass = 0;
    // Closing the view is what writes the flags to the configuration, so the values must be set
    // before it and read after it.
    close_view();
    // The default of 9 is not a value that was written, so a missing key fails the check instead
    // of passing as 0 or 1.
    EXPECT_EQ(get_main_config()->get_int("n30006", 9), 0);
    EXPECT_EQ(get_main_config()->get_int("n30007", 9), 1);
    EXPECT_EQ(get_main_config()->get_int("n30008", 9), 0);
    open_view();
    EXPECT_EQ(view->smoothing, 0);
    EXPECT_EQ(view->quick_supersampling, 1);
    EXPECT_EQ(view->high_quality_pass, 0);
    EXPECT_EQ(view->mirror_mode.axis_anchor[0], kSide / 2);
}

TEST_F(CanvasViewTest, APenLogKeepsAtMost1001Records)
{
    for (int i = 0; i < 1100; ++i)
        view->log_pen_event(i, i * 2);
    // An assertion, because the lines below index up to 1000. Of 1100 events the oldest 99 are
    // dropped, so the first one left has x 99 and the last is event 1099 with value 2198.
    ASSERT_EQ(view->pen_log.size(), 1001);
    EXPECT_EQ(view->pen_log[0]->x, 99);
    EXPECT_EQ(view->pen_log[1000]->value, 2198);
}

TEST_F(CanvasViewTest, AKeyBoundToTheSizeSliderShowsItUntilAKeyIsReleased)
{
    set_key_binding_command(13, false, false, false, 0x8C01);
    select_tool(TOOL_BRUSH, 3);  // Enter is the polyline's own key as well
    view->send_key_down(13, 0);
    EXPECT_EQ(view->key_held_control, &view->size_slider_control);
    view->send_key_up(13, 0);
    EXPECT_EQ(view->key_held_control, nullptr);
    // The binding is set through a free function and not on the view, so the test changes it again
    // itself before it ends.
    set_key_binding_command(13, false, false, false, 0x8000);
}

TEST_F(CanvasViewTest, TheRightButtonFollowsTheExactModifiers)
{
    struct Case {
        const char* keys;
        bool ruler;
        int press_tool;
        // An empty name skips the check on the press. An empty logged_on_drag is stricter: the
        // drag must then not log the eyedropper.
        const char* logged_on_press;
        const char* logged_on_drag;
    } cases[] = {
        {"", false, 0, "eyedropper", "eyedropper"},
        {"alt", false, 0, "", "eyedropper"},  // the drag without ctrl picks colours
        {"alt", true, 23, "", ""},
        {"space", true, 24, "", ""},
        {"ctrl", true, 25, "", ""},
        {"ctrl", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        pic->ruler_shown = c.ruler ? 1 : 0;
        // Everything is released first, so that at most one modifier is held in each case and none
        // is left from the case before.
        held_modifiers() = modifier_state{};
        held_modifiers().alt = std::string(c.keys) == "alt";
        held_modifiers().space = std::string(c.keys) == "space";
        held_modifiers().ctrl = std::string(c.keys) == "ctrl";
        clear_canvas_call_log();
        view->mouse_down(1, 70, 80);
        EXPECT_TRUE(view->right_held);
        EXPECT_EQ(view->press_tool, c.press_tool) << c.keys << c.ruler;
        if (*c.logged_on_press) {
            EXPECT_TRUE(logged(c.logged_on_press)) << c.keys << c.ruler;
        }
        // The start point is checked for the cases where the press begins a gesture of its own,
        // which here are the ones with the ruler shown.
        if (c.press_tool) {
            EXPECT_EQ(view->right_start[0], 70);
        }
        // Cleared again, so an eyedropper call made by the press cannot count as one made by the
        // drag.
        clear_canvas_call_log();
        view->mouse_move(90, 95);
        if (*c.logged_on_drag) {
            EXPECT_TRUE(logged(c.logged_on_drag)) << c.keys << c.ruler;
        } else {
            EXPECT_FALSE(logged("eyedropper")) << c.keys << c.ruler;
        }
        view->mouse_up(1, 90, 95);
        EXPECT_FALSE(view->right_held);
        EXPECT_EQ(view->press_tool, 0);
    }
    // The modifiers are shared state outside the view, so they are reset for the tests that
    // follow.
    held_modifiers() = modifier_state{};
    pic->ruler_shown = 0;
}

TEST_F(CanvasViewTest, FinishingTheToolOperationCommitsTheCurveObjectsPath)
{
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 6;
    press(100, 100);
    release(100, 100);
    // Finishing acts on the current object, so the test stops here if mode 6 did not select the
    // curve tool.
    ASSERT_EQ(view->tools->current, view->tools->curve_tool.get());
    pic->new_work_subpath();
    // The path is put into the picture directly instead of being clicked. It is a triangle that
    // ends on its first point.
    for (pos2d p : {pos2d{100, 100}, pos2d{200, 100}, pos2d{200, 200}, pos2d{100, 100}})
        pic->paths->work_subpath->add_item(p, p, p, 0.5, 2.0);
    view->finish_tool_operation();
    EXPECT_EQ(pic->paths->work_subpath, nullptr);
    // (180, 130) lies inside the triangle, 20 pixels from its nearest edge, so the paint found
    // there comes from filling the path.
    EXPECT_GT(alpha_at(180, 130), 0);
}

TEST_F(CanvasViewTest, TheToolStateAndTheEngineReachTheCurrentView)
{
    begin_temp_view_tool(nullptr, kTempHandKey);
    EXPECT_TRUE(view->navigating && view->held_navigation);
    // The tool was begun with the hand key and is ended with the rotate key. Navigation stops all
    // the same.
    end_temp_view_tool(nullptr, kTempRotateKey);
    EXPECT_FALSE(view->navigating || view->held_navigation);
    // A null view stands for the current one in these calls.
    EXPECT_EQ(get_view_canvas(nullptr), control->canvas);
    EXPECT_EQ(get_view_dib(nullptr), view->render_buffer.get());
    EXPECT_EQ(canvas_view_picture(view.get()), pic.get());
    double axis[2];
    current_mirror_axis_point(axis);
    EXPECT_EQ(axis[0], kSide / 2);
    EXPECT_EQ(axis[1], 0);
    press(10, 10);
    EXPECT_TRUE(current_view_is_drawing());
    release(10, 10);
    EXPECT_FALSE(current_view_is_drawing());
}

TEST_F(CanvasViewTest, MovingTheFloatingObjectLiftsTheSelectionFirst)
{
    pic->select_all();
    // There is no floating object yet, so this call has to lift the selection before it moves it.
    // The next call moves the same object on: 5 - 1 = 4.
    view->move_floating_by(5, 3);
    ASSERT_NE(pic->float_object, nullptr);
    EXPECT_EQ(pic->float_object->x, 5);
    EXPECT_EQ(pic->float_object->y, 3);
    view->move_floating_by(-1, 1);
    EXPECT_EQ(pic->float_object->x, 4);
    // The move must not leave a command marked as running.
    EXPECT_EQ(pic->running_command, 0);
}

TEST_F(CanvasViewTest, TheCommandStandInDeselectsAndUndoes)
{
    select_tool(TOOL_BRUSH, 1);
    (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
    drag({{100, 100}, {120, 100}, {140, 100}, {160, 100}});
    // An assertion, because without paint here the final check for an alpha of 0 would pass
    // without any undo.
    ASSERT_GT(alpha_at(125, 100), 0);
    pic->select_all();
    paint::run_command(kDeselectAllCommand);
    EXPECT_EQ(pic->selection_mask()->row(10)[10], 0);
    // The undos run in reverse order of the three steps, so the stroke goes last.
    paint::run_command(kUndoCommand);  // the deselection
    paint::run_command(kUndoCommand);  // the selection
    paint::run_command(kUndoCommand);  // the stroke
    EXPECT_EQ(alpha_at(125, 100), 0);
}

TEST_F(CanvasViewTest, ThePickedLayersLabelFadesAQuarterSecondAfterTheRelease)
{
    select_tool(TOOL_BRUSH, 1);
    // This short stroke crosses (100, 100), so the layer has paint where the pick tool is pressed
    // below.
    press(95, 100);
    move(105, 100);
    release(105, 100);
    layer->make_thumbnail();
    select_tool(TOOL_PICK_LAYER);
    press(100, 100);
    EXPECT_EQ(view->layer_label.shown, 1);
    EXPECT_EQ(view->layer_label.held, 1);
    release(100, 100);
    EXPECT_EQ(view->layer_label.held, 0);
    int budget = 40;
    bool done = true;
    view->timed_update(&budget, &done);
    EXPECT_EQ(view->layer_label.shown, 1);
    // Every reading of the test clock moves it on by one.
    now += 200;
    view->timed_update(&budget, &done);
    EXPECT_EQ(view->layer_label.shown, 1);
    // 200 plus a few clock readings was still under the quarter second of 250. Another 60 takes
    // the total past it.
    now += 60;
    view->timed_update(&budget, &done);
    EXPECT_EQ(view->layer_label.shown, 0);
    EXPECT_EQ(view->rubber_band_shown, 0);
}

TEST_F(FeedOrderTest, APenInRangeFeedsTheTabletsPacketsAndNoMousePositions)
{
    // The cast relies on this fixture's make_engine, which builds a recording_engine.
    auto& engine_calls = static_cast<recording_engine&>(*engine);
    (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
    (*brushes)->set_param((*brushes)->current_brush(), 16, 1);  // no packet held back
    select_tool(TOOL_BRUSH, 1);
    // Set before the press, so that the press itself already queues no mouse position.
    view->pen_in_range = true;
    press(100, 100);
    ASSERT_TRUE(view->stroke_open);
    c_tablet* tablet = view->get_tablet();
    EXPECT_EQ(tablet->packet_count(), 0);  // the pen's packets come from the device
    // Tablet packets are in screen coordinates, so the window's client origin is added. The engine
    // is expected to receive 120, 130 and 140 without it.
    const POINT origin = control->client_origin_to_screen();
    tablet->add_point(origin.x + 110, origin.y + 100, 0);  // no pressure: skipped
    tablet->add_point(origin.x + 120, origin.y + 100, 1000);
    tablet->add_point(origin.x + 130, origin.y + 100, 2000);
    tablet->add_point(origin.x + 140, origin.y + 100, 3001);
    // The mouse move is what makes the view feed the waiting packets to the engine.
    move(300, 300);  // the mouse position itself is not queued
    // An even straight ramp stays in place under the smoothing; the pressures are truncated.
    ASSERT_EQ(engine_calls.moves.size(), 3u);
    EXPECT_NEAR(engine_calls.moves[0][0], 120, 1e-9);
    EXPECT_EQ(engine_calls.moves[0][2], 1000);
    EXPECT_NEAR(engine_calls.moves[1][0], 130, 1e-9);
    EXPECT_EQ(engine_calls.moves[1][2], 2000);
    // The last point is compared exactly, while the two before it allow for rounding in the
    // smoothing.
    EXPECT_EQ(engine_calls.moves[2][0], 140);
    EXPECT_EQ(engine_calls.moves[2][2], 3001);
    release(300, 300);
    EXPECT_FALSE(view->stroke_open);
    // The release ends the stroke without sending the engine another move, even though the mouse
    // is at (300, 300).
    EXPECT_EQ(engine_calls.moves.size(), 3u);
    view->pen_in_range = false;
}

}  // namespace
