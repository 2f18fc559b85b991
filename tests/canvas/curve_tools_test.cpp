// Node-by-node paths: the automatic handles, the path tool, the curve and polygon tools with
// insert, grab and drag, appending a recorded stroke, and the curve ruler that the brush follows.
#include <cmath>

#include "canvas/canvas_fixture.h"
#include "canvas/path_pictures.h"
#include "paint/canvas/smooth_handles.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"

namespace {

using namespace paint;

constexpr double kHandle = 0.3889;

class CurveToolsTest : public PathToolTest {
protected:
    int undo_count() const { return pic->undo_stacks().undo.size(); }
    // A press with the keys held, as the platform and the tool state see them.
    void click_with(int key, int x, int y)
    {
        hold_key(key);
        click(x, y);
        release_keys();
    }
};

void expect_point(pos2d got, pos2d want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST(SmoothHandlesTest, HandlesFollowTheEdgesAndShortenBelowARightAngle)
{
    const pos2d p0{10, 0}, p1{20, 0}, next{30, 0};
    const double r = std::sqrt(0.5) * 10;
    struct Case {
        const char* name;
        pos2d prev;
        double length;   // of p0's out-handle
    } cases[] = {
        {"straight", {0, 0}, kHandle * 10},
        {"right angle", {10, 10}, kHandle * 10},
        {"45 degrees", {10 + r, r}, kHandle * 10 / 2},
    };
    for (const Case& c : cases) {
        pos2d out0, in1;
        calc_smooth_handles(c.prev, p0, p1, next, out0, in1);
        EXPECT_NEAR(std::hypot(out0.x - p0.x, out0.y - p0.y), c.length, 1e-9) << c.name;
        expect_point(in1, {20 - kHandle * 10, 0}, c.name);
    }
    // Three nodes on a line at equal spacing: both handles of the middle node lie on the line.
    pos2d out0, in1, out1, in2;
    calc_smooth_handles({-10, 0}, {0, 0}, p0, p1, out0, in1);
    calc_smooth_handles({0, 0}, p0, p1, next, out1, in2);
    expect_point(in1, {10 - kHandle * 10, 0}, "in");
    expect_point(out1, {10 + kHandle * 10, 0}, "out");
    // A reversal keeps its length, but the edges cancel: the handle stays on its node.
    calc_smooth_handles({20, 0}, p0, p1, next, out0, in1);
    expect_point(out0, p0, "reversal");
    // Coinciding points give zero directions, never a division by zero.
    calc_smooth_handles(p0, p0, p0, p0, out0, in1);
    expect_point(out0, p0, "coinciding");
    expect_point(in1, p0, "coinciding");
}

TEST(SmoothHandlesTest, TheFirstSegmentGetsSymmetricHandles)
{
    SubPath path;
    path.add_item({0, 0}, {0, 0}, {0, 0}, 1, 2);
    path.add_item({100, 0}, {100, 0}, {100, 0}, 1, 2)->smooth = 1;
    recompute_segment_handles_to(&path, 0, {160, 70});
    const pos2d out = path.item(0)->out, in = path.item(1)->in;
    EXPECT_NEAR(out.x, 100 - in.x, 1e-9);
    EXPECT_NEAR(out.y, in.y, 1e-9);
    EXPECT_GT(std::hypot(out.x, out.y), 1);
    // A segment ending in a node without the smooth flag keeps its handles.
    path.item(1)->smooth = 0;
    path.item(0)->out = {0, 0};
    recompute_segment_handles_to(&path, 0, {160, 70});
    expect_point(path.item(0)->out, {0, 0}, "not smooth");
}

TEST_F(CurveToolsTest, ThePathToolMirrorsTheDraggedHandleAndCtrlStartsANewSubPath)
{
    select_tool(TOOL_PATH);
    press(100, 100);
    move(110, 100);
    release(110, 100);
    SubPath* path = pic->paths->current_subpath;
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->size(), 1);
    ASSERT_NE(pic->paths->current_path, nullptr);
    EXPECT_EQ(pic->paths->current_path->name, "temp");
    const c_path_item& node = *path->item(0);
    expect_point(node.anchor, at(100, 100), "anchor");
    expect_point(node.out, {node.anchor.x + 10, node.anchor.y}, "out");
    expect_point(node.in, {node.anchor.x - 10, node.anchor.y}, "in");
    click(150, 120);
    EXPECT_EQ(path->size(), 2);
    view->send_key_down(VK_CONTROL, 0);
    click(200, 200);
    EXPECT_NE(pic->paths->current_subpath, path);
    EXPECT_EQ(pic->paths->current_path->subpaths.size(), 2);
}

TEST_F(CurveToolsTest, CurveNodesAreSmoothAndShiftInsertsAltGrabsAndDragsMoveThem)
{
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 5;
    // The pointer passes over each next node before the click: the hover bends the last segment.
    for (int x : {100, 200, 300}) {
        move(x, 100);
        click(x, 100);
    }
    ASSERT_NE(work(), nullptr);
    ASSERT_EQ(work()->size(), 3);
    EXPECT_EQ(pic->running_command, 36004);
    // The middle node's handles lie on the line, 0.3889 x the spacing long.
    expect_point(work()->item(1)->in, {at(200, 100).x - kHandle * 100, at(200, 100).y}, "middle in");
    expect_point(work()->item(1)->out, {at(200, 100).x + kHandle * 100, at(200, 100).y}, "middle out");
    // Shift inserts a smooth node into the nearest segment and drags it.
    hold_key(VK_SHIFT);
    press(150, 104);
    ASSERT_EQ(work()->size(), 4);
    EXPECT_EQ(tools().grabbed_node, 1);
    move(150, 140);
    release(150, 140);
    release_keys();
    EXPECT_EQ(tools().grabbed_node, -1);
    expect_point(work()->item(1)->anchor, at(150, 140), "inserted and dragged");
    EXPECT_EQ(work()->item(1)->smooth, 1);
    // The handles of the neighbouring segments follow the moved node.
    EXPECT_GT(work()->item(0)->out.y, at(0, 100).y);
    // Alt grabs the nearest node and moves it to the click.
    click_with(VK_MENU, 290, 60);
    ASSERT_EQ(work()->size(), 4);
    expect_point(work()->item(3)->anchor, at(290, 60), "grabbed");
    // Ctrl commits: shape mode 5 selects.
    click_with(VK_CONTROL, 10, 10);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_EQ(pic->has_selection, 1);
}

TEST_F(CurveToolsTest, HoverBendsTheLastSegmentTowardThePointer)
{
    select_tool(TOOL_BRUSH, 4);
    click(100, 100);
    click(200, 100);
    const pos2d before = work()->item(1)->in;
    move(250, 200);
    const pos2d after = work()->item(1)->in;
    EXPECT_NE(before.y, after.y);
    ASSERT_NE(view->canvas_path, nullptr);
    EXPECT_EQ(view->canvas_path->subpaths.size(), 1);
}

TEST_F(CurveToolsTest, PolygonEdgesStayStraightThroughInsertMoveAndDrag)
{
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 8;
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)})
        click(p.x(), p.y());
    ASSERT_EQ(work()->size(), 4);
    // Shift near the middle of the first edge inserts a node there.
    click_with(VK_SHIFT, 200, 103);
    ASSERT_EQ(work()->size(), 5);
    expect_point(work()->item(1)->anchor, at(200, 103), "inserted");
    // Alt moves the nearest node to the click.
    click_with(VK_MENU, 310, 290);
    expect_point(work()->item(3)->anchor, at(310, 290), "moved");
    // A drag of a grabbed node moves it without recomputing any handle.
    hold_key(VK_MENU);
    press(95, 305);
    move(80, 320);
    release(80, 320);
    release_keys();
    expect_point(work()->item(4)->anchor, at(80, 320), "dragged");
    for (int i = 0; i < work()->size(); ++i) {
        const c_path_item& node = *work()->item(i);
        expect_point(node.in, node.anchor, "in on its anchor");
        expect_point(node.out, node.anchor, "out on its anchor");
    }
    // An alt right press changes nothing; Enter fills in mode 8.
    const int nodes = work()->size();
    tools().poly_right_press(200, 200);
    EXPECT_EQ(work()->size(), nodes);
    view->send_key_down(VK_RETURN, 0);
    EXPECT_EQ(work(), nullptr);
    EXPECT_GT(alpha_at(200, 200), 0);
    EXPECT_EQ(alpha_at(400, 400), 0);
}

TEST_F(CurveToolsTest, CtrlShiftAppendsTheNearestStrokeFromTheEndNearerTheReference)
{
    auto stroke = std::make_unique<c_pen_points>();
    for (int k = 0; k <= 10; ++k)
        stroke->add_point(300 + 10 * k, 400, 1000 + k, 0);
    layer->strokes.push_back(stroke.release());
    select_tool(TOOL_BRUSH, 4);
    const auto appended_xs = [&](int from) {
        std::vector<double> xs;
        for (int i = from; i < work()->size(); ++i)
            xs.push_back(work()->item(i)->anchor.x);
        return xs;
    };
    // A path of two nodes ending near the stroke's last point takes it last to first.
    click(100, 100);
    click(380, 380);
    held_modifiers().ctrl = held_modifiers().shift = true;
    tools().curve_press(310, 390, 0);
    held_modifiers() = modifier_state{};
    ASSERT_EQ(work()->size(), 13);
    EXPECT_EQ(appended_xs(2), (std::vector<double>{400, 390, 380, 370, 360, 350, 340, 330, 320, 310, 300}));
    EXPECT_EQ(work()->item(2)->pressure, 1010);
    pic->new_work_path();
    // Without a segment the stroke's end nearer the click is the reference.
    held_modifiers().ctrl = held_modifiers().shift = true;
    tools().curve_press(290, 410, 0);
    held_modifiers() = modifier_state{};
    ASSERT_EQ(work()->size(), 11);
    EXPECT_EQ(work()->item(0)->anchor.x, 300);
    EXPECT_EQ(work()->item(10)->anchor.x, 400);
}

TEST_F(CurveToolsTest, ReleasingShiftMakesTheCurveRulerThePicturesRulerAndTheBrushFollowsIt)
{
    pic->ruler_shown = 1;
    held_modifiers().shift = true;
    for (QPoint p : {QPoint(100, 200), QPoint(250, 150), QPoint(400, 250)}) {
        tools().ruler_curve_hover(p.x(), p.y());
        tools().ruler_curve_press(p.x(), p.y());
        tools().end_node_drag();
    }
    held_modifiers() = modifier_state{};
    EXPECT_EQ(tools().curve_ruler_editing, 1);
    tools().ruler_curve_hover(450, 300);
    ASSERT_NE(view->temp_path, nullptr);
    EXPECT_EQ(view->temp_path->subpaths.size(), 1);
    // Releasing any other key keeps the ruler in editing.
    for (int key : {VK_CONTROL, VK_MENU, int('A')})
        view->send_key_up(key, 0);
    tools().ruler_curve_key(VK_CONTROL);
    EXPECT_EQ(tools().curve_ruler_editing, 1);
    ASSERT_NE(work(), nullptr);
    EXPECT_EQ(pic->paths->ruler_subpath, nullptr);
    tools().ruler_curve_key(VK_SHIFT);
    EXPECT_EQ(tools().curve_ruler_editing, 0);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(pic->paths->work_path->subpaths.size(), 0);
    EXPECT_EQ(pic->running_command, 0);
    ASSERT_NE(pic->paths->ruler_subpath, nullptr);
    const SubPath& ruler = *pic->paths->ruler_subpath;
    ASSERT_EQ(ruler.size(), 3);
    EXPECT_EQ(undo_count(), 1);   // nothing was painted

    // A brush stroke 3 pixels beside the ruler lands on it.
    (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
    engine->ruler_kind = 5;
    select_tool(TOOL_BRUSH, 1);
    std::vector<QPoint> stroke;
    for (int x = 120; x <= 380; x += 5) {
        const pos2d p = at(x, 0);
        stroke.push_back(QPoint(x, static_cast<int>(sub_path_y_at(ruler, p.x)) + 3));
    }
    drag(stroke);
    EXPECT_EQ(undo_count(), 2);
    // Every painted pixel lies within the brush radius + 1 of the ruler, its square's nearest
    // point measured; the faint anti-aliased fringe of the dabs (alpha 16 and below) aside.
    const double reach = 5 + 1 + std::sqrt(0.5);
    int painted = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (alpha_at(x, y) > 16) {
                ++painted;
                ASSERT_LE(sub_path_distance(ruler, x + 0.5, y + 0.5), reach) << x << "," << y;
            }
    EXPECT_GT(painted, 200);
    pic->ruler_shown = 0;
    engine->ruler_kind = 0;
}

TEST_F(CurveToolsTest, ACurveRulerOfOneNodeMakesNoRulerAndLeavesTheNextPathAPath)
{
    held_modifiers().shift = true;
    tools().ruler_curve_press(100, 100);
    held_modifiers() = modifier_state{};
    tools().ruler_curve_key(VK_SHIFT);
    EXPECT_EQ(pic->paths->ruler_subpath, nullptr);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(tools().curve_command.ruler_mode, 0);
    // The next curve is filled, not taken for a ruler.
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 6;
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(200, 300)}) {
        move(p.x(), p.y());
        click(p.x(), p.y());
    }
    view->send_key_down(VK_RETURN, 0);
    EXPECT_EQ(pic->paths->ruler_subpath, nullptr);
    EXPECT_GT(alpha_at(200, 160), 0);
}

TEST_F(CurveToolsTest, TheVectorCurveToolInsertsIntoAnObjectOnlyWithoutAPath)
{
    select_tool(TOOL_VEC_SHAPE);
    tool_modes::vec_shape = 6;
    hold_key(VK_CONTROL);
    press(100, 100);
    release(100, 100);
    release_keys();
    EXPECT_EQ(work(), nullptr);   // ctrl without a path does nothing
    clear_canvas_call_log();
    held_modifiers().shift = true;
    tools().vec_curve_press(100, 100, 0);
    held_modifiers() = modifier_state{};
    EXPECT_TRUE(canvas_call_logged("vec_object_insert_node"));
    EXPECT_EQ(work(), nullptr);
    click(100, 100);
    click(200, 150);
    ASSERT_NE(work(), nullptr);
    EXPECT_EQ(work()->size(), 2);
    EXPECT_EQ(work()->item(1)->smooth, 1);
}

}  // namespace
