// Editing a vector layer through a view holder's canvas window: node and pressure drags, the join
// of a stroke that continues the selected one, the single-key commands, and strokes that undo
// took out of the layer while the view still pointed at them.
#include <cmath>

#include "canvas/window_tool_fixture.h"
#include "paint/layer/image_object.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/color_services.h"
#include "paint/undo/undo_data.h"
#include "paint/undo/undo_stacks.h"

namespace {

using namespace paint;

class VectorEditingTest : public WindowToolTest {
protected:
    void SetUp() override
    {
        WindowToolTest::SetUp();
        layer->vector_flags[0] = layer->vector_flags[1] = 1;
        select_tool(TOOL_BRUSH, 1);
        params::vector_auto_deselect = false;
    }
    void TearDown() override
    {
        kvplatform::set_message_time_stamp(std::nullopt);
        WindowToolTest::TearDown();
    }

    // Nodes at the anchors, each with handles 30 pixels either side along x, pressure 3000.
    static vec::Path* path_through(const std::vector<vec::Point>& anchors)
    {
        auto* path = new vec::Path;
        for (const vec::Point& a : anchors) {
            vec::PathItem item = vec::make_path_item(a);
            item.in = {a.x - 30, a.y};
            item.out = {a.x + 30, a.y};
            std::fill_n(item.pressure, 4, 3000.0);
            path->items.push_back(item);
        }
        return path;
    }
    // A recorded stroke of points every 5 pixels from a to b, as the layer's last stroke (not
    // drawn: the continuation test reads only the points).
    c_pen_points* recorded_line(vec::Point a, vec::Point b)
    {
        auto* stroke = new c_pen_points;
        const int n = std::max(2, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 5));
        for (int i = 0; i <= n; ++i)
            stroke->add_point(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n, 4095, i);
        layer->strokes.push_back(stroke);
        return stroke;
    }
    void key(int k) { cv->send_key_down(k, 0); }
    // The pointer rests at the window point, then the key.
    void key_at(int k, int x, int y)
    {
        wmove(x, y);
        key(k);
    }
    vec::Point picture_at(int x, int y)
    {
        double p[2];
        cv->screen_to_picture(x, y, p);
        return {p[0], p[1]};
    }
    int shown_alpha(int x, int y)
    {
        layer->refresh_object_tiles();
        return alpha_at(x, y);
    }
    void clear_strokes()
    {
        while (layer->strokes.size() > 0)
            pic->delete_vector_stroke(layer, layer->strokes.back());
        cv->select_count = 0;
        cv->selected_stroke = cv->selection_base = nullptr;
    }
};

TEST_F(VectorEditingTest, APressureDragSetsTheNodeAndTheNeighbouringSegmentSamples)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    stroke->path = path_through({picture_at(100, 200), picture_at(250, 200), picture_at(400, 200)});
    stroke->path->items[0].pressure[0] = 1000;
    stroke->path->items[2].pressure[0] = 2000;
    key_at('W', 250, 200);
    ASSERT_EQ(cv->shown_strokes.size(), 1);
    EXPECT_EQ(cv->edit_mode, 2);
    const std::vector<vec::PathItem>& items = stroke->path->items;
    wpress(250, 200);
    EXPECT_EQ(cv->hit_state, 4);
    struct Row {
        int y;
        double pressure;
    };
    for (const Row& row : {Row{250, 3500}, Row{400, 4095}, Row{-150, 0}, Row{230, 3300}}) {
        wmove(250, row.y);
        EXPECT_EQ(items[1].pressure[0], row.pressure) << row.y;
    }
    // The previous node's segment goes from its own 1000 to 3300, this node's to the next 2000.
    EXPECT_EQ(items[0].pressure[1], (3 * 1000 + 3300) / 4.0);
    EXPECT_EQ(items[0].pressure[2], (2 * 1000 + 2 * 3300) / 4.0);
    EXPECT_EQ(items[0].pressure[3], (1000 + 3 * 3300) / 4.0);
    EXPECT_EQ(items[1].pressure[1], (3 * 3300 + 2000) / 4.0);
    EXPECT_EQ(items[1].pressure[3], (3300 + 3 * 2000) / 4.0);
    EXPECT_EQ(items[0].anchor.y, picture_at(100, 200).y);  // positions stay
    wrelease(250, 230);
    EXPECT_EQ(stroke->rerender, 1);
}

TEST_F(VectorEditingTest, AnchorAndHandleDragsFollowTheShiftRules)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    stroke->path = path_through({picture_at(100, 200), picture_at(250, 200), picture_at(400, 200)});
    std::vector<vec::PathItem>& items = stroke->path->items;
    key_at('F', 250, 200);
    const vec::Point anchor = items[1].anchor;
    // Shift on an anchor: the out-handle follows the pointer, the in-handle mirrors it.
    wpress(250, 200);
    EXPECT_EQ(cv->hit_state, 3);
    kvplatform::set_key_down(VK_SHIFT, true);
    wmove(270, 180);
    kvplatform::set_key_down(VK_SHIFT, false);
    const vec::Point p = picture_at(270, 180);
    EXPECT_EQ(items[1].anchor.x, anchor.x);
    EXPECT_EQ(items[1].anchor.y, anchor.y);
    EXPECT_EQ(items[1].out.x, p.x);
    EXPECT_EQ(items[1].out.y, p.y);
    EXPECT_EQ(items[1].in.x, 2 * anchor.x - p.x);
    EXPECT_EQ(items[1].in.y, 2 * anchor.y - p.y);
    wrelease(270, 180);
    EXPECT_EQ(cv->hit_state, 0);
    // Without shift a handle drag keeps the opposite handle on the line, at its length.
    items[1].in = {anchor.x - 30, anchor.y};
    items[1].out = {anchor.x + 30, anchor.y};
    wpress(280, 200);
    ASSERT_EQ(cv->hit_state, 3);
    EXPECT_EQ(cv->hit_part[1], 1);
    wmove(290, 240);
    const vec::Point q = picture_at(290, 240);
    EXPECT_EQ(items[1].out.x, q.x);
    const double ux = q.x - anchor.x, uy = q.y - anchor.y, len = std::hypot(ux, uy);
    EXPECT_NEAR(items[1].in.x, anchor.x - ux / len * 30, 1e-9);
    EXPECT_NEAR(items[1].in.y, anchor.y - uy / len * 30, 1e-9);
    wrelease(290, 240);
    // Without shift an anchor drag moves the node with its handles; the points follow the path.
    wpress(250, 200);
    wmove(250, 260);
    EXPECT_EQ(items[1].anchor.y, picture_at(250, 260).y);
    EXPECT_EQ(items[1].out.y - items[1].anchor.y, q.y - anchor.y);
    wrelease(250, 260);
    double nearest = 1e9;
    for (int i = 0; i < stroke->points.size(); ++i)
        nearest = std::min(nearest, std::hypot(stroke->points[i]->x - 250, stroke->points[i]->y - 260));
    EXPECT_LT(nearest, 3);
}

TEST_F(VectorEditingTest, AMoveStalerThanThePressIsSkipped)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    stroke->path = path_through({picture_at(100, 200), picture_at(250, 200), picture_at(400, 200)});
    key_at('F', 250, 200);
    wpress(250, 200);
    ASSERT_EQ(cv->hit_state, 3);
    const double y = stroke->path->items[1].anchor.y;
    kvplatform::set_message_time_stamp(static_cast<LONG>(now - 150));
    wmove(250, 260);
    EXPECT_EQ(stroke->path->items[1].anchor.y, y);
    kvplatform::set_message_time_stamp(std::nullopt);
    wmove(250, 260);
    EXPECT_NE(stroke->path->items[1].anchor.y, y);
    wrelease(250, 260);
}

// A press that waited behind a busy program: the moves after it are fresher and drag the anchor
// to where the pointer is released; a move that waited 100 ms longer than the press is dropped.
TEST_F(VectorEditingTest, MovesAfterAPressThatWaitedDragTheNode)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    stroke->path = path_through({picture_at(100, 200), picture_at(250, 200), picture_at(400, 200)});
    const std::vector<vec::PathItem>& items = stroke->path->items;
    key_at('F', 250, 200);
    kvplatform::set_message_time_stamp(static_cast<LONG>(now - 300));
    wpress(250, 200);
    ASSERT_EQ(cv->hit_state, 3);
    const struct {
        int lag, y;
    } moves[] = {{40, 240}, {5, 300}, {0, 320}};
    for (const auto& m : moves) {
        kvplatform::set_message_time_stamp(static_cast<LONG>(now - m.lag));
        wmove(250, m.y);
        EXPECT_EQ(items[1].anchor.y, picture_at(250, m.y).y) << "a move " << m.lag << " ms old";
    }
    kvplatform::set_message_time_stamp(static_cast<LONG>(now - 450));
    wmove(250, 150);
    EXPECT_EQ(items[1].anchor.y, picture_at(250, 320).y) << "a move 150 ms older than the press was";
    kvplatform::set_message_time_stamp(std::nullopt);
    wrelease(250, 320);
    EXPECT_EQ(items[1].anchor.x, picture_at(250, 320).x);
    EXPECT_EQ(items[1].anchor.y, picture_at(250, 320).y);
}

// A node, handle or pressure drag ends where the pointer was released, whichever of its messages
// waited: the moves that waited 100 ms longer than the press are dropped, and the release takes
// the drag the rest of the way. A click on a node leaves it where it was.
TEST_F(VectorEditingTest, ANodeDragEndsWhereThePointerWasReleased)
{
    enum Part { Anchor, Handle, Pressure };
    struct Row {
        Part part;
        int press_lag, end_lag;  // how long the press, and the drag's last moves and release, waited
    };
    const Row rows[] = {{Anchor, 0, 150}, {Anchor, 0, 300}, {Anchor, 300, 0},   {Anchor, 300, 450},
                        {Handle, 0, 150}, {Handle, 0, 300}, {Handle, 300, 450}, {Pressure, 0, 150},
                        {Pressure, 0, 300}, {Pressure, 300, 450}};
    auto waited = [this](int lag) { kvplatform::set_message_time_stamp(static_cast<LONG>(now - lag)); };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "part " << row.part << ", press waited " << row.press_lag
                                        << " ms, the drag's end " << row.end_lag << " ms");
        clear_strokes();
        c_pen_points* stroke = line({100, 200}, {400, 200});
        stroke->path = path_through({picture_at(100, 200), picture_at(250, 200), picture_at(400, 200)});
        const std::vector<vec::PathItem>& items = stroke->path->items;
        key_at(row.part == Pressure ? 'W' : 'F', 250, 200);
        const int x0 = row.part == Handle ? 280 : 250;
        waited(row.press_lag);
        wpress(x0, 200);
        ASSERT_NE(cv->hit_state, 0);
        waited(0);
        wmove(x0 + 10, 210);
        waited(row.end_lag);
        wmove(x0 + 20, 220);
        wmove(x0 + 30, 240);
        wrelease(x0 + 30, 240);
        waited(0);
        const vec::Point released = picture_at(x0 + 30, 240);
        if (row.part == Pressure) {
            EXPECT_EQ(items[1].pressure[0], 3000 + 40 * 10);
            continue;
        }
        const vec::Point& moved = row.part == Handle ? items[1].out : items[1].anchor;
        EXPECT_EQ(moved.x, released.x);
        EXPECT_EQ(moved.y, released.y);
        EXPECT_EQ(cv->hit_state, 0);
    }
    for (int k : {'F', 'W'}) {
        clear_strokes();
        c_pen_points* stroke = line({100, 200}, {400, 200});
        stroke->path = path_through({picture_at(100, 200), picture_at(250, 200), picture_at(400, 200)});
        const vec::PathItem before = stroke->path->items[1];
        key_at(k, 252, 201);
        wpress(252, 201);
        ASSERT_NE(cv->hit_state, 0);
        wrelease(252, 201);
        const vec::PathItem& after = stroke->path->items[1];
        EXPECT_EQ(after.anchor.x, before.anchor.x) << char(k);
        EXPECT_EQ(after.anchor.y, before.anchor.y) << char(k);
        EXPECT_EQ(after.pressure[0], before.pressure[0]) << char(k);
    }
}

// G selects a stroke; a stroke drawn on is joined when it continues the selected one: one stroke
// where there were two, painted along both.
TEST_F(VectorEditingTest, AStrokeThatContinuesTheSelectedOneIsJoined)
{
    line({100, 100}, {250, 100});
    key_at('G', 150, 100);
    EXPECT_EQ(cv->select_count, 2);
    wdrag({QPoint(254, 103), QPoint(280, 103), QPoint(310, 103), QPoint(340, 103), QPoint(370, 103), QPoint(400, 103)});
    ASSERT_EQ(layer->strokes.size(), 1);
    c_pen_points* joined = layer->strokes.back();
    EXPECT_EQ(cv->selected_stroke, joined);
    EXPECT_EQ(cv->selection_base, joined);
    EXPECT_EQ(cv->select_count, 3);
    EXPECT_GT(shown_alpha(120, 100), 0);
    EXPECT_GT(shown_alpha(380, 103), 0);
    EXPECT_NE(joined->path, nullptr);
}

// Away from the base the selection follows the strokes drawn, and the continuation test
// decides: by the gap from the selected stroke's end and the change of direction.
TEST_F(VectorEditingTest, TheSelectionFollowsTheStrokesDrawnAwayFromIt)
{
    line({100, 50}, {250, 50});
    key_at('G', 150, 50);
    wdrag({QPoint(100, 300), QPoint(150, 310), QPoint(200, 320), QPoint(250, 330)});
    ASSERT_EQ(layer->strokes.size(), 2);
    EXPECT_EQ(cv->selected_stroke, layer->strokes.back());
    EXPECT_EQ(cv->selection_base, layer->strokes[0]);
    EXPECT_EQ(cv->select_count, 2);
}

TEST_F(VectorEditingTest, TheContinuationTestJoinsByGapAndAngle)
{
    struct Row {
        double gap;
        double degrees;
        bool continues;
    };
    // Strokes that run along a row or a column never count as continued: these slope.
    const double slope = std::atan2(30.0, 150.0);
    const vec::Point end{250, 330};
    for (const Row& row : {Row{5, 0, true}, Row{80, 20, false}, Row{80, 0, true}, Row{30, 100, false}}) {
        clear_strokes();
        cv->selected_stroke = recorded_line({100, 300}, end);
        const double a = slope + row.degrees * M_PI / 180;
        const vec::Point start{end.x + row.gap * std::cos(slope), end.y + row.gap * std::sin(slope)};
        recorded_line(start, {start.x + 150 * std::cos(a), start.y + 150 * std::sin(a)});
        EXPECT_EQ(cv->stroke_continues(), row.continues) << row.gap << " " << row.degrees;
    }
    // The same stroke drawn again over the selected one is no continuation.
    clear_strokes();
    cv->selected_stroke = recorded_line({100, 300}, end);
    recorded_line({101, 301}, {end.x + 2, end.y});
    EXPECT_FALSE(cv->stroke_continues());
}

TEST_F(VectorEditingTest, NodeRemovalRefusesTwoNodesAndRefitsThree)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    stroke->path = path_through({picture_at(100, 200), picture_at(400, 200)});
    key_at('F', 300, 200);
    key_at('R', 400, 200);
    EXPECT_EQ(stroke->path->items.size(), 2u);
    stroke->path = (delete stroke->path, path_through({picture_at(100, 200), picture_at(250, 210),
                                                       picture_at(400, 200)}));
    key_at('R', 252, 210);
    ASSERT_EQ(stroke->path->items.size(), 2u);
    EXPECT_EQ(stroke->path->items[1].anchor.x, picture_at(400, 200).x);
    EXPECT_EQ(stroke->rerender, 1);
}

TEST_F(VectorEditingTest, EraseKeyRemovesTheSelectedStrokeUndoably)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    key_at('G', 200, 200);
    ASSERT_EQ(cv->selected_stroke, stroke);
    command_notes_probe commands(*pic);
    key_at('E', 200, 200);
    EXPECT_EQ(layer->strokes.size(), 0);
    EXPECT_EQ(cv->selected_stroke, nullptr);
    EXPECT_EQ(cv->select_count, 0);
    EXPECT_EQ(commands.ids, (std::vector<int32_t>{36901}));
    EXPECT_EQ(shown_alpha(200, 200), 0);
    EXPECT_EQ(pic->undo(), REDO_VEC_BRUSH);
    ASSERT_EQ(layer->strokes.size(), 1);
    EXPECT_GT(shown_alpha(200, 200), 0);
}

TEST_F(VectorEditingTest, RestyleTakesTheCurrentBrushAndColourAndUndoGivesThePixelsBack)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    const std::vector<uint8_t> before = shown_pixels();
    set_selected_color(Rgb{10, 20, 230});
    (*brushes)->current_brush()->set_size(20, false);
    command_notes_probe commands(*pic);
    key_at('T', 200, 200);
    EXPECT_EQ(commands.ids, (std::vector<int32_t>{36900}));
    EXPECT_EQ(pic->undo_stacks().undo.back()->kind, UNDO_VEC_TRANSFORM3);
    EXPECT_EQ(stroke->color[0], 230 * 256);
    EXPECT_EQ(stroke->color[2], 10 * 256);
    EXPECT_EQ(stroke->brush->size(), 20);
    uint8_t p[4];
    layer->refresh_object_tiles();
    layer->pixel_at(p, 250, 200);
    EXPECT_EQ(p[2], 230);
    EXPECT_GT(shown_alpha(250, 208), 0) << "the wider brush";
    const std::vector<uint8_t> after = shown_pixels();
    EXPECT_EQ(pic->undo(), UNDO_VEC_TRANSFORM3);
    EXPECT_EQ(shown_pixels(), before);
    EXPECT_EQ(stroke->brush->size(), 10);
    EXPECT_EQ(pic->redo(), UNDO_VEC_TRANSFORM3);
    EXPECT_EQ(shown_pixels(), after);
}

TEST_F(VectorEditingTest, KeysDoNothingWhileTheLeftButtonIsHeld)
{
    line({100, 200}, {400, 200});
    wmove(200, 200);
    select_tool(TOOL_HAND);
    wpress(200, 200);
    for (int k : {'G', 'E', 'F'})
        key(k);
    EXPECT_EQ(cv->select_count, 0);
    EXPECT_EQ(layer->strokes.size(), 1);
    EXPECT_EQ(cv->edit_mode, 1);
    wrelease(200, 200);
    key('G');
    EXPECT_EQ(cv->select_count, 2);
}

TEST_F(VectorEditingTest, VInsertsANodeWhereTheStrokeCrossesAnother)
{
    c_pen_points* across = line({100, 200}, {400, 200});
    across->path = path_through({picture_at(100, 200), picture_at(400, 200)});
    c_pen_points* down = line({250, 100}, {250, 300});
    down->path = new vec::Path;
    for (const vec::Point& a : {picture_at(250, 100), picture_at(250, 300)}) {
        vec::PathItem item = vec::make_path_item(a);
        item.in = item.out = a;
        down->path->items.push_back(item);
    }
    key_at('F', 150, 200);
    ASSERT_EQ(cv->shown_strokes.size(), 1);
    ASSERT_EQ(cv->shown_strokes[0], across);
    key_at('V', 243, 201);
    ASSERT_EQ(across->path->items.size(), 3u);
    EXPECT_NEAR(across->path->items[1].anchor.x, picture_at(250, 200).x, 1.0);
    EXPECT_NEAR(across->path->items[1].anchor.y, picture_at(250, 200).y, 1.0);
    // C inserts at the cursor on the stroke nearest to it.
    key_at('C', 180, 200);
    EXPECT_EQ(across->path->items.size(), 4u);
}

// Undo takes a stroke out of its layer into a record, and a new edit frees it with the record:
// the view's lists must not keep it, nor read it.
TEST_F(VectorEditingTest, AStrokeUndoneAndFreedLeavesTheShownListAndTheSelection)
{
    line({100, 200}, {400, 200});
    key_at('G', 200, 200);
    key_at('F', 200, 200);
    ASSERT_EQ(cv->shown_strokes.size(), 1);
    ASSERT_NE(cv->selected_stroke, nullptr);
    EXPECT_EQ(pic->undo(), UNDO_PAINT);  // the stroke leaves the layer into the redo record
    pic->layer_ops->set_opacity(layer, 200);  // the redo stack is cleared: the stroke is freed
    EXPECT_EQ(cv->shown_strokes.size(), 0);
    EXPECT_EQ(cv->edit_mode, 1);
    EXPECT_EQ(cv->selected_stroke, nullptr);
    EXPECT_EQ(cv->selection_base, nullptr);
    cv->repaint();
    for (int k : {'R', 'C', 'V', 'T', 'E'})
        key_at(k, 200, 200);
    wdrag({QPoint(100, 300), QPoint(200, 300)});
    EXPECT_EQ(layer->strokes.size(), 1);
}

// A new stroke frees the undone one as it starts, with no word to the view: every use checks
// the stroke is still the layer's, so repaint, hover and keys only ever reach the layer's strokes.
TEST_F(VectorEditingTest, AStrokeFreedByTheNextStrokeIsNeverReadThroughTheView)
{
    line({100, 200}, {400, 200});
    key_at('G', 200, 200);
    key_at('F', 200, 200);
    EXPECT_EQ(pic->undo(), UNDO_PAINT);
    line({100, 400}, {400, 400});
    cv->repaint();
    wmove(210, 200);
    for (int k : {'R', 'C', 'V', 'E'})
        key_at(k, 200, 200);
    for (int i = 0; i < cv->shown_strokes.size(); ++i)
        EXPECT_TRUE(layer_owns_stroke(layer, cv->shown_strokes[i]));
    EXPECT_TRUE(!cv->selected_stroke || layer_owns_stroke(layer, cv->selected_stroke));
    EXPECT_EQ(layer->strokes.size(), 0);  // E took the one stroke left
}

// The node markers leave out the node being dragged; the pressure variant shows anchors only.
TEST_F(VectorEditingTest, ADraggedNodeIsLeftOutOfTheMarkers)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    stroke->path = path_through({picture_at(100, 200), picture_at(250, 200), picture_at(400, 200)});
    key_at('F', 250, 200);
    c_dib24 display;
    ASSERT_TRUE(display.create(kSide, kSide));
    const auto colour_at = [&](int x, int y) {
        const unsigned char* px = display.pixel_ptr(x, y);
        return std::vector<int>{px[2], px[1], px[0]};
    };
    display.fill_rgb(0, 0, 0);
    cv->draw_overlays(&display);
    EXPECT_EQ(colour_at(253, 197), (std::vector<int>{255, 80, 0}));
    wpress(250, 200);
    display.fill_rgb(0, 0, 0);
    cv->draw_overlays(&display);
    EXPECT_EQ(colour_at(253, 197), (std::vector<int>{0, 0, 0}));
    wrelease(250, 200);
    key_at('W', 250, 200);
    display.fill_rgb(0, 0, 0);
    cv->draw_overlays(&display);
    EXPECT_EQ(colour_at(253, 197), (std::vector<int>{255, 80, 0}));
    EXPECT_EQ(colour_at(281, 200), (std::vector<int>{0, 0, 0}));
}

}  // namespace
