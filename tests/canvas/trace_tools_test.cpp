// The traces: the image trace's fit to dark lines of the picture, its snapping and its commit
// with darkness pressures; the stroke trace's clicks, runs along recorded strokes, snapshots,
// selection and fill, and its safety when a followed stroke is undone and freed.
#include <cmath>
#include <cstring>
#include <functional>

#include "canvas/canvas_fixture.h"
#include "canvas/path_pictures.h"
#include "canvas/recording_doubles.h"
#include "paint/canvas/trace_fit.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

class TraceToolsTest : public PathToolTest {
protected:
    void SetUp() override
    {
        PathToolTest::SetUp();
        (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
        refresh_composite();
    }
    std::unique_ptr<BrushEngine> make_engine() override { return std::make_unique<recording_engine>(); }
    recording_engine& recorder() { return static_cast<recording_engine&>(*engine); }
    // A press at the node and a drag of its handle to (hx, hy).
    void node(int x, int y, int hx, int hy)
    {
        press(x, y);
        move(hx, hy);
        release(hx, hy);
    }
    void refresh_composite()
    {
        pic->invalidate_layer(layer);
        pic->update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
    }
    void paint_grey(Layer* target, const std::function<int(int, int)>& level) { ::paint_grey(*pic, target, level); }
    void key(int code) { view->send_key_down(code, 0); }
    static int alpha_of(const Layer* target, int x, int y)
    {
        uint8_t p[4];
        target->pixel_at(p, x, y);
        return p[3];
    }
};

// The mean distance of the path's samples to the circle.
double mean_circle_distance(const SubPath& path, pos2d centre, double radius)
{
    double sum = 0;
    int count = 0;
    for (int i = 0; i + 1 < path.size(); ++i)
        for (int s = 0; s <= 50; ++s) {
            const pos2d p = cubic_point(*path.item(i), *path.item(i + 1), s / 50.0);
            sum += std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius);
            ++count;
        }
    return sum / count;
}

TEST_F(TraceToolsTest, OnAWhiteCanvasNothingIsFittedAndTheUsersHandlesStay)
{
    select_tool(TOOL_BRUSH, 8);
    node(100, 200, 130, 170);
    node(250, 200, 280, 230);
    ASSERT_NE(work(), nullptr);
    ASSERT_EQ(work()->size(), 2);
    EXPECT_EQ(work()->item(0)->out.x, at(130, 170).x);
    EXPECT_EQ(work()->item(0)->out.y, at(130, 170).y);
    EXPECT_EQ(work()->item(1)->in.x, at(220, 170).x);
    EXPECT_EQ(pic->running_command, 36007);
    // Every white sample counts -51, and at each level a sum below -200 loses 200 and then one
    // below -100 loses 100: no candidate comes near 0.
    int expected = -51;
    for (int level = 1; level <= kTraceScoreLevels; ++level) {
        expected *= 2;
        if (expected < -200)
            expected -= 200;
        if (expected < -100)
            expected -= 100;
    }
    const trace_darkness source(*pic);
    const m_bezier candidate(source, at(100, 200), at(130, 170), at(220, 170), at(250, 200));
    EXPECT_EQ(candidate.score, expected);
    EXPECT_EQ(candidate.fixed.x1, static_cast<int32_t>(at(130, 170).x * 256));
}

TEST_F(TraceToolsTest, ATraceNeverDraggedCommitsStraightSegmentsBetweenTheClicks)
{
    paint_grey(layer, [](int x, int y) { return std::abs(y - 150) <= 1 && x > 50 && x < 450 ? 0 : -1; });
    Layer* top = pic->new_layer(1);
    pic->set_current_layer(top);
    select_tool(TOOL_BRUSH, 8);
    const QPoint clicks[] = {{100, 150}, {250, 180}, {400, 150}};
    for (QPoint p : clicks)
        click(p.x(), p.y());
    key(VK_RETURN);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(tools().trace_subpath, nullptr);
    ASSERT_EQ(recorder().beziers.size(), 32u);   // two segments of 16 pieces
    for (size_t i = 0; i < recorder().beziers.size(); ++i) {
        const bezier_call& b = recorder().beziers[i];
        const pos2d a = at(clicks[i / 16].x(), clicks[i / 16].y());
        const pos2d c = at(clicks[i / 16 + 1].x(), clicks[i / 16 + 1].y());
        for (pos2d p : {b.p0, b.c1, b.c2, b.p1}) {
            const double cross = (c.x - a.x) * (p.y - a.y) - (c.y - a.y) * (p.x - a.x);
            EXPECT_NEAR(cross / std::hypot(c.x - a.x, c.y - a.y), 0, 1e-6) << i;
        }
    }
    EXPECT_GT(alpha_of(top, 175, 165), 0);   // painted on the current layer
}

TEST_F(TraceToolsTest, ANodeOverBlackGetsHalfAndOneOverWhiteAFifthOfThePressure)
{
    paint_grey(layer, [](int x, int y) { return x >= 200 && x < 240 && y >= 200 && y < 240 ? 0 : -1; });
    ASSERT_EQ(params::shape_pressure, 50);
    EXPECT_DOUBLE_EQ(tools().darkness_at({220, 220}), 0.5);
    EXPECT_DOUBLE_EQ(tools().darkness_at({100, 100}), 0.2);
    // A box outside the picture holds no pixel.
    EXPECT_DOUBLE_EQ(tools().darkness_at({-100, -100}), 1.0);
}

TEST_F(TraceToolsTest, WhileAChannelIsEditedTheTraceReadsItsAlphaNotTheComposite)
{
    // The layer is black on the left; the channel holds alpha on the right only.
    paint_grey(layer, [](int x, int) { return x < 256 ? 0 : -1; });
    Layer* channel = pic->new_layer(1);
    paint_grey(channel, [](int x, int) { return x >= 256 ? 255 : -1; });
    pic->set_current_layer(layer);
    pic->set_current_channel(channel);
    ASSERT_EQ(pic->current_channel_layer(), channel);
    EXPECT_DOUBLE_EQ(tools().darkness_at({400, 100}), 0.5);
    EXPECT_DOUBLE_EQ(tools().darkness_at({100, 100}), 0.2);
    const trace_darkness source(*pic);
    EXPECT_EQ(source.sample_score(400, 300), 50);   // alpha 255 counts 50
    EXPECT_EQ(source.sample_score(100, 300), -1);   // alpha 0 counts -1
    EXPECT_EQ(source.sample_score(-1, 300), 0);     // outside the picture
    pic->set_current_channel(nullptr);
    EXPECT_EQ(trace_darkness(*pic).sample_score(100, 300), 100);   // black composite: 255 counts 100
    EXPECT_EQ(trace_darkness(*pic).sample_score(400, 300), -51);   // white
}

TEST_F(TraceToolsTest, AClickNearAnEarlierTracePointLandsExactlyOnIt)
{
    select_tool(TOOL_BRUSH, 8);
    click(100, 100);
    click(200, 100);
    click(203, 98);   // within 5 screen pixels
    ASSERT_EQ(work()->size(), 3);
    EXPECT_EQ(work()->item(2)->anchor.x, work()->item(1)->anchor.x);
    EXPECT_EQ(work()->item(2)->anchor.y, work()->item(1)->anchor.y);
    key(VK_RETURN);
    // A later trace snaps onto the points of the committed one, but not from 6 pixels away.
    click(97, 103);
    EXPECT_EQ(work()->item(0)->anchor.x, at(100, 100).x);
    EXPECT_EQ(work()->item(0)->anchor.y, at(100, 100).y);
    click(206, 100);
    EXPECT_EQ(work()->item(1)->anchor.x, at(206, 100).x);
    // Only exactly ctrl commits.
    hold_key(VK_CONTROL);
    click(300, 300);
    release_keys();
    EXPECT_EQ(work(), nullptr);
}

TEST_F(TraceToolsTest, ATraceAlongADarkArcIsFittedToItAndThickerWhereItIsDarker)
{
    // A dark arc of radius 100, black on the left half and mid grey on the right.
    const pos2d centre{256, 320};
    const double radius = 100;
    paint_grey(layer, [&](int x, int y) {
        const double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) - radius;
        if (std::fabs(d) > 1.5 || y > centre.y)
            return -1;
        return x < centre.x ? 0 : 150;
    });
    Layer* top = pic->new_layer(1);
    pic->set_current_layer(top);
    select_tool(TOOL_BRUSH, 8);
    // Nodes on the arc at 200, 270 and 340 degrees, their handles pulled roughly along the arc.
    const auto on_arc = [&](double degrees, double reach) {
        const double t = degrees * M_PI / 180;
        const double x = centre.x + radius * std::cos(t) - reach * std::sin(t);
        const double y = centre.y + radius * std::sin(t) + reach * std::cos(t);
        return QPoint(int(std::lround(x)), int(std::lround(y)));
    };
    SubPath user;
    for (double degrees : {200.0, 270.0, 340.0}) {
        const QPoint n = on_arc(degrees, 0), h = on_arc(degrees, 10);
        node(n.x(), n.y(), h.x(), h.y());
        const pos2d a = at(n.x(), n.y()), out = at(h.x(), h.y());
        user.add_item({2 * a.x - out.x, 2 * a.y - out.y}, a, out, 1, 2);
    }
    ASSERT_EQ(work()->size(), 3);
    const pos2d c = at(int(centre.x), int(centre.y));
    const double fitted = mean_circle_distance(*work(), c, radius);
    const double rough = mean_circle_distance(user, c, radius);
    EXPECT_LT(fitted, rough);
    EXPECT_LT(fitted, 3.0);
    // The commit's pressures follow the darkness: higher over the black half.
    key(VK_RETURN);
    const std::vector<bezier_call>& pieces = recorder().beziers;
    ASSERT_EQ(pieces.size(), 32u);
    double left = 0, right = 0;
    for (int i = 2; i < 14; ++i)
        left += pieces[i].pressure_a;
    for (int i = 18; i < 30; ++i)
        right += pieces[i].pressure_a;
    EXPECT_GT(left, right * 1.5);
    // And so does the stroke's width: measured across the arc at 225 and 315 degrees.
    const auto width_at = [&](double degrees) {
        int painted = 0;
        const double t = degrees * M_PI / 180;
        for (double r = radius - 20; r <= radius + 20; r += 0.25) {
            const int x = int(centre.x + r * std::cos(t)), y = int(centre.y + r * std::sin(t));
            painted += alpha_of(top, x, y) > 0 ? 1 : 0;
        }
        return painted;
    };
    const int dark = width_at(225), light = width_at(315);
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, light);
}

class StrokeTraceTest : public TraceToolsTest {
protected:
    void SetUp() override
    {
        TraceToolsTest::SetUp();
        params::stroke_eraser = false;   // shift stays with the shape tool
        select_tool(TOOL_SHAPE);
        tool_modes::shape = 9;
    }
    // A recorded stroke of the layer through the points, every 5 pixels.
    c_pen_points* add_stroke(pos2d from, pos2d to)
    {
        auto stroke = std::make_unique<c_pen_points>();
        const int steps = int(std::hypot(to.x - from.x, to.y - from.y) / 5);
        for (int k = 0; k <= steps; ++k)
            stroke->add_point(from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps, 4000, 0);
        layer->strokes.push_back(stroke.get());
        return stroke.release();
    }
    // A click well after the last one, so that it does not count as a double click.
    void later_click(int x, int y)
    {
        now += 1000;
        click(x, y);
    }
    // The pointer over the point without shift (the highlight follows it), then a shift-click.
    void shift_click_on(int x, int y)
    {
        move(x, y);
        hold_key(VK_SHIFT);
        later_click(x, y);
        release_keys();
    }
};

TEST_F(StrokeTraceTest, TwoClicksWithin350MsEndTheShapeAndEscStepsBackAClick)
{
    tool_modes::shape = 10;
    later_click(100, 100);
    later_click(300, 100);
    later_click(300, 300);
    ASSERT_EQ(work()->size(), 3);
    EXPECT_EQ(tools().trace_snapshots.size(), 2);
    key(VK_ESCAPE);
    ASSERT_NE(work(), nullptr);
    ASSERT_EQ(work()->size(), 2);   // the path of the second click
    EXPECT_EQ(work()->item(1)->anchor.x, at(300, 100).x);
    EXPECT_EQ(work()->item(1)->pressure, 4095);
    key(VK_DELETE);
    EXPECT_EQ(work()->size(), 1);
    later_click(300, 100);
    later_click(300, 300);
    later_click(100, 300);
    now += 300;
    click(100, 300);   // 300 ms later: the shape ends and is filled
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(tools().trace_snapshots.size(), 0);
    EXPECT_GT(alpha_at(200, 200), 0);
    EXPECT_EQ(alpha_at(50, 50), 0);
}

TEST_F(StrokeTraceTest, ACommitOfASingleNodeStillEndsTheTraceAndItsSnapshots)
{
    later_click(100, 100);
    hold_key(VK_SHIFT);
    later_click(200, 200);   // no stroke under the pointer: a snapshot, nothing appended
    release_keys();
    ASSERT_EQ(work()->size(), 1);
    ASSERT_EQ(tools().trace_snapshots.size(), 1);
    key(VK_RETURN);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(tools().trace_snapshots.size(), 0);
    // Esc in the next shape has nothing of the last one to step back to.
    later_click(300, 300);
    key(VK_ESCAPE);
    ASSERT_NE(work(), nullptr);
    EXPECT_EQ(work()->size(), 1);
    EXPECT_EQ(work()->item(0)->anchor.x, at(300, 300).x);
}

TEST_F(StrokeTraceTest, AnAreaBoundedByTwoStrokesIsSelectedInMode9AndFilledInMode10)
{
    add_stroke(at(100, 100), at(300, 100));
    add_stroke(at(300, 300), at(100, 300));
    for (int mode : {9, 10}) {
        tool_modes::shape = mode;
        shift_click_on(100, 100);   // starts on the first stroke
        shift_click_on(300, 100);   // follows it to its end
        EXPECT_EQ(view->trace_highlight, layer->strokes[0]);
        ASSERT_NE(work(), nullptr);
        EXPECT_EQ(work()->size(), 1 + 41);
        EXPECT_EQ(work()->item(1)->anchor_flag, 1);
        EXPECT_EQ(work()->item(2)->anchor_flag, 0);
        EXPECT_EQ(tools().trace.run_start, 0);
        EXPECT_EQ(tools().trace.run_end, 40);
        shift_click_on(300, 300);   // another stroke: only starts from it
        EXPECT_EQ(work()->size(), 42);
        shift_click_on(100, 300);
        EXPECT_EQ(work()->size(), 42 + 41);
        key(VK_RETURN);
        EXPECT_EQ(work(), nullptr);
        EXPECT_EQ(tools().trace.followed, nullptr);
        const bool inside_selected = pic->selection_mask()->row(200)[200] > 63;
        EXPECT_EQ(inside_selected, mode == 9) << mode;
        EXPECT_EQ(alpha_at(200, 200) != 0, mode == 10) << mode;
        EXPECT_EQ(alpha_at(50, 200), 0);
        EXPECT_EQ(pic->selection_mask()->row(200)[50], 0);
        pic->deselect();
    }
}

TEST_F(StrokeTraceTest, AShiftDragFollowsTheStrokeAndAPlainDragAddsNodes)
{
    add_stroke(at(100, 100), at(300, 100));
    move(100, 100);
    hold_key(VK_SHIFT);
    now += 1000;
    press(100, 100);
    move(200, 100);
    release(200, 100);
    release_keys();
    ASSERT_NE(work(), nullptr);
    EXPECT_EQ(work()->size(), 1 + 21);
    EXPECT_EQ(tools().trace.point, 20);
    EXPECT_EQ(tools().trace_button_down, 0);
    now += 1000;
    press(250, 250);
    move(260, 260);
    release(260, 260);
    EXPECT_EQ(work()->size(), 24);
    move(270, 270);   // no button: nothing more
    EXPECT_EQ(work()->size(), 24);
}

TEST_F(StrokeTraceTest, AFollowedStrokeUndoneAndFreedIsForgottenAndNothingIsAppended)
{
    // A real stroke with its undo record, on a layer that records its strokes.
    layer->vector_flags[1] = 1;
    select_tool(TOOL_BRUSH, 1);
    drag({{100, 100}, {150, 100}, {200, 100}, {250, 100}, {300, 100}});
    ASSERT_EQ(layer->strokes.size(), 1);
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 9;
    shift_click_on(110, 100);
    move(200, 100);
    hold_key(VK_SHIFT);
    later_click(200, 100);
    ASSERT_NE(view->trace_highlight, nullptr);
    const int nodes = work()->size();
    EXPECT_GT(nodes, 2);
    // Undo takes the stroke out of its layer; clearing the redo stack frees it. Shift is still
    // held, so the view keeps its highlight until it finds the stroke gone.
    EXPECT_NE(pic->undo(), 0);
    EXPECT_EQ(layer->strokes.size(), 0);
    pic->clear_redo();
    later_click(250, 100);
    EXPECT_EQ(work()->size(), nodes);
    EXPECT_EQ(view->trace_highlight, nullptr);
    EXPECT_EQ(tools().trace.followed, nullptr);
    move(260, 100);
    EXPECT_EQ(view->trace_highlight, nullptr);
    release_keys();
    // The trace goes on: a plain click adds a node, Esc steps back over the snapshots.
    later_click(250, 250);
    EXPECT_EQ(work()->size(), nodes + 1);
    key(VK_ESCAPE);
    key(VK_ESCAPE);
    EXPECT_EQ(work()->size(), nodes);
    hold_key(VK_SHIFT);
    later_click(200, 100);
    release_keys();
    EXPECT_EQ(work()->size(), nodes);
}

}  // namespace
