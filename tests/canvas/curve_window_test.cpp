// Node-by-node paths and traces in the canvas window of a view holder: the polygon's insert, move
// and fill, the curve ruler committed by the window's shift release and followed by a stroke,
// the image trace fitted to a dark arc, and the stroke trace stepping back and surviving a
// followed stroke that undo took away and freed.
#include <cmath>
#include <cstring>

#include "canvas/canvas_fixture.h"
#include "canvas/path_pictures.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/tcui.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic_tiles.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

// The fixture's canvas view replaced by a kind-0 view holder whose window is hosted in the
// test's widget; mouse input goes to that window with the keys held.
class CurveWindowTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        close_view();
        host_->resize(kSide + 40, kSide + 40);
        holder = std::make_unique<c_view>(pic.get(), 0);
        cv = holder->canvas_view;
        hosted = std::make_unique<TWinHost>(holder->window, host_.get());
        hosted->move(20, 20);
        hosted->resize(kSide, kSide);
        hosted->show();
        cv->set_view(kSide / 2.0, kSide / 2.0, 1, 0, false);
        set_current_canvas_view(cv);
        (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
        pic->update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
    }
    void TearDown() override
    {
        set_current_canvas_view(nullptr);
        holder.reset();
        hosted.reset();
        params::canvas_option_30501 = 0;
        CanvasTest::TearDown();
    }

    QWidget* window_widget() const { return kvplatform::widget_for_window(holder->window->window); }
    SubPath* work() const { return pic->paths->work_subpath; }
    pos2d at(int x, int y)
    {
        double p[2];
        cv->screen_to_picture(x, y, p);
        return {p[0], p[1]};
    }
    void win_press(int x, int y) { QTest::mousePress(window_widget(), Qt::LeftButton, keys(), QPoint(x, y)); }
    void win_release(int x, int y) { QTest::mouseRelease(window_widget(), Qt::LeftButton, keys(), QPoint(x, y)); }
    void win_move(int x, int y, bool held)
    {
        const QPoint p(x, y);
        QMouseEvent event(QEvent::MouseMove, p, window_widget()->mapToGlobal(p), Qt::NoButton,
                          held ? Qt::LeftButton : Qt::NoButton, keys());
        QApplication::sendEvent(window_widget(), &event);
    }
    void win_click(int x, int y)
    {
        win_press(x, y);
        win_release(x, y);
    }
    void win_click_with(int key, int x, int y)
    {
        hold_key(key);
        win_click(x, y);
        release_keys();
    }
    void paint_grey(Layer* target, const std::function<int(int, int)>& level) { ::paint_grey(*pic, target, level); }
    static int alpha_of(const Layer* target, int x, int y)
    {
        uint8_t p[4];
        target->pixel_at(p, x, y);
        return p[3];
    }

    std::unique_ptr<c_view> holder;
    CanvasView* cv = nullptr;
    std::unique_ptr<TWinHost> hosted;
};

TEST_F(CurveWindowTest, APolygonTakesAnInsertedAndAMovedNodeAndEnterFillsIt)
{
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 8;
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)})
        win_click(p.x(), p.y());
    ASSERT_NE(work(), nullptr);
    win_click_with(VK_SHIFT, 200, 102);
    ASSERT_EQ(work()->size(), 5);
    EXPECT_EQ(work()->item(1)->anchor.x, at(200, 102).x);
    win_click_with(VK_MENU, 330, 330);
    EXPECT_EQ(work()->item(3)->anchor.x, at(330, 330).x);
    EXPECT_EQ(work()->item(3)->out.x, work()->item(3)->anchor.x);
    cv->send_key_down(VK_RETURN, 0);
    EXPECT_EQ(work(), nullptr);
    EXPECT_GT(alpha_at(200, 200), 0);
    EXPECT_GT(alpha_at(310, 310), 0);   // inside only because the corner moved out
    EXPECT_EQ(alpha_at(50, 50), 0);
}

TEST_F(CurveWindowTest, TheWindowsShiftReleaseMakesTheCurveRulerTheOneTheBrushFollows)
{
    pic->ruler_shown = 1;
    params::canvas_option_30501 = 5;
    engine->ruler_kind = 5;
    hold_key(VK_SHIFT);
    for (QPoint p : {QPoint(100, 300), QPoint(256, 200), QPoint(420, 300)}) {
        cv->tools->ruler_curve_hover(p.x(), p.y());
        cv->tools->ruler_curve_press(p.x(), p.y());
        cv->tools->end_node_drag();
    }
    // A drag of a node grabbed with alt moves it with its neighbours' handles.
    held_modifiers().alt = true;
    cv->tools->ruler_curve_press(256, 205);
    held_modifiers().alt = false;
    cv->tools->ruler_curve_drag(256, 180);
    cv->tools->end_node_drag();
    EXPECT_EQ(work()->item(1)->anchor.y, at(256, 180).y);
    cv->send_key_up(VK_CONTROL, 0);
    EXPECT_EQ(cv->tools->curve_ruler_editing, 1);
    kvplatform::set_key_down(VK_SHIFT, false);
    cv->send_key_up(VK_SHIFT, 0);
    release_keys();
    EXPECT_EQ(cv->tools->curve_ruler_editing, 0);
    EXPECT_EQ(work(), nullptr);
    ASSERT_NE(pic->paths->ruler_subpath, nullptr);
    const SubPath& ruler = *pic->paths->ruler_subpath;
    // A stroke drawn 3 pixels below the ruler lands on it.
    select_tool(TOOL_BRUSH, 1);
    const auto on_ruler_y = [&](double x) { return sub_path_y_at(ruler, x); };
    const auto ruler_distance = [&](double x, double y) { return sub_path_distance(ruler, x, y); };
    win_press(130, int(on_ruler_y(130)) + 3);
    for (int x = 135; x <= 390; x += 5)
        win_move(x, int(on_ruler_y(x)) + 3, true);
    win_release(390, int(on_ruler_y(390)) + 3);
    // Every painted pixel within the brush radius + 1 of the ruler (its square's nearest point);
    // the faint anti-aliased fringe of the dabs, where the brush's own smoothing bends the path
    // between snapped samples, aside.
    int painted = 0, off = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (alpha_at(x, y) > 32) {
                ++painted;
                off += ruler_distance(x + 0.5, y + 0.5) > 5 + 1 + std::sqrt(0.5) ? 1 : 0;
            }
    EXPECT_GT(painted, 200);
    EXPECT_EQ(off, 0);
    pic->ruler_shown = 0;
    engine->ruler_kind = 0;
}

TEST_F(CurveWindowTest, AnImageTraceAlongADarkArcIsFittedAndCommittedThickerWhereDarker)
{
    const pos2d centre{256, 330};
    const double radius = 100;
    paint_grey(layer, [&](int x, int y) {
        const double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) - radius;
        return std::fabs(d) > 1.5 || y > centre.y ? -1 : x < centre.x ? 0 : 150;
    });
    Layer* top = pic->new_layer(1);
    pic->set_current_layer(top);
    select_tool(TOOL_BRUSH, 8);
    const auto on_arc = [&](double degrees, double reach) {
        const double t = degrees * M_PI / 180;
        return QPoint(int(std::lround(centre.x + radius * std::cos(t) - reach * std::sin(t))),
                      int(std::lround(centre.y + radius * std::sin(t) + reach * std::cos(t))));
    };
    for (double degrees : {200.0, 270.0, 340.0}) {
        const QPoint n = on_arc(degrees, 0), h = on_arc(degrees, 12);
        win_press(n.x(), n.y());
        win_move(h.x(), h.y(), true);
        win_release(h.x(), h.y());
    }
    ASSERT_EQ(work()->size(), 3);
    // The first handle of each segment was lengthened toward the arc.
    const pos2d a = work()->item(0)->anchor, h = work()->item(0)->out;
    EXPECT_GT(std::hypot(h.x - a.x, h.y - a.y), 20);
    ASSERT_NE(cv->canvas_path, nullptr);
    cv->send_key_down(VK_RETURN, 0);
    EXPECT_EQ(work(), nullptr);
    const auto width_at = [&](double degrees) {
        int painted = 0;
        const double t = degrees * M_PI / 180;
        for (double r = radius - 20; r <= radius + 20; r += 0.25)
            painted += alpha_of(top, int(centre.x + r * std::cos(t)), int(centre.y + r * std::sin(t))) > 0 ? 1 : 0;
        return painted;
    };
    EXPECT_GT(width_at(315), 0);
    EXPECT_GT(width_at(225), width_at(315));
}

TEST_F(CurveWindowTest, TheStrokeTraceStepsBackWithEscAndSurvivesItsStrokeBeingFreed)
{
    params::stroke_eraser = false;
    layer->vector_flags[1] = 1;
    select_tool(TOOL_BRUSH, 1);
    win_press(100, 100);
    for (int x = 110; x <= 300; x += 10)
        win_move(x, 100, true);
    win_release(300, 100);
    ASSERT_EQ(layer->strokes.size(), 1);
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 9;
    const auto later_click = [&](int x, int y) {
        now += 1000;
        win_click(x, y);
    };
    later_click(100, 200);
    later_click(200, 250);
    later_click(300, 200);
    cv->send_key_down(VK_ESCAPE, 0);
    ASSERT_EQ(work()->size(), 2);
    // Shift-clicks along the recorded stroke follow it.
    win_move(300, 100, false);
    hold_key(VK_SHIFT);
    later_click(300, 100);
    later_click(150, 100);
    const int nodes = work()->size();
    EXPECT_GT(nodes, 5);
    // Undo takes the stroke out of its layer; clearing the redo stack frees it. Shift is still
    // held, so the view still points at it until it finds it gone.
    pic->undo();
    pic->clear_redo();
    later_click(120, 100);
    release_keys();
    EXPECT_EQ(work()->size(), nodes);
    EXPECT_EQ(cv->trace_highlight, nullptr);
    cv->send_key_down(VK_RETURN, 0);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(pic->has_selection, 1);
}

}  // namespace
