// The vector freehand tool on a view holder's canvas window: a drag is fitted into cubics drawn
// as one brush stroke of constant pressure; a drag too short to fit draws nothing.
#include <algorithm>
#include <cmath>

#include "canvas/canvas_fixture.h"
#include "canvas/recording_doubles.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/tcui.h"

namespace {

using namespace paint;

// Sends real Qt mouse events to a canvas window hosted by a view holder and checks the cubics that
// reach the brush engine. The engine is a recording one, so each test reads the pieces back from
// it, while the canvas call log shows how many strokes were begun and ended. Setup replaces the
// fixture's own view with the holder's, makes that the current view and picks the freehand mode;
// teardown undoes this in an order that leaves no current view pointing into a destroyed holder.
long logged_count(const std::string& name)
{
    const std::vector<std::string>& log = canvas_call_log();
    return std::count(log.begin(), log.end(), name);
}

class VecFreehandWindowTest : public CanvasTest {
protected:
    std::unique_ptr<BrushEngine> make_engine() override { return std::make_unique<recording_engine>(); }
    // The unchecked cast holds because make_engine builds the fixture's engine as this type.
    recording_engine& recorder() { return static_cast<recording_engine&>(*engine); }

    void SetUp() override
    {
        CanvasTest::SetUp();
        close_view();
        holder = std::make_unique<c_view>(pic.get(), 0);
        cv = holder->canvas_view;
        hosted = std::make_unique<TWinHost>(holder->window, host_.get());
        hosted->resize(kSide, kSide);
        hosted->show();
        // The arc test draws about (256, 256) in the window and measures radii about the same
        // point in the picture, so it needs this centred, unturned view at scale 1.
        cv->set_view(kSide / 2.0, kSide / 2.0, 1, 0, false);
        set_current_canvas_view(cv);
        select_tool(TOOL_VEC_SHAPE);
        tool_modes::vec_shape = 7;
        // Cleared last, so that calls made during setup are not counted.
        clear_canvas_call_log();
    }
    void TearDown() override
    {
        set_current_canvas_view(nullptr);
        holder.reset();
        hosted.reset();
        tool_modes::vec_shape = 6;
        CanvasTest::TearDown();
    }
    QWidget* window_widget() const { return kvplatform::widget_for_window(holder->window->window); }
    void drag_through(const std::vector<QPoint>& points)
    {
        QTest::mousePress(window_widget(), Qt::LeftButton, Qt::NoModifier, points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            // Built by hand because QTest::mouseMove takes no button: a move has no causing
            // button, but the left one must be among those held for it to count as a drag.
            QMouseEvent event(QEvent::MouseMove, points[i], window_widget()->mapToGlobal(points[i]), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window_widget(), &event);
        }
        QTest::mouseRelease(window_widget(), Qt::LeftButton, Qt::NoModifier, points.back());
    }

    std::unique_ptr<c_view> holder;
    CanvasView* cv = nullptr;
    std::unique_ptr<TWinHost> hosted;
};

TEST_F(VecFreehandWindowTest, ADragPaintsOneStrokeAlongItAtConstantPressure)
{
    std::vector<QPoint> arc;
    // A quarter circle in 41 points, from (406, 256) to (256, 406).
    for (int i = 0; i <= 40; ++i) {
        const double a = i * kPi / 80;
        arc.emplace_back(static_cast<int>(256 + 150 * std::cos(a)), static_cast<int>(256 + 150 * std::sin(a)));
    }
    drag_through(arc);
    ASSERT_FALSE(recorder().beziers.empty());
    EXPECT_EQ(logged_count("engine_begin_stroke 2"), 1);
    EXPECT_EQ(logged_count("engine_end_stroke"), 1);
    // The press records nothing: the stroke starts at the first move.
    double p[2];
    cv->screen_to_picture(arc[1].x(), arc[1].y(), p);
    EXPECT_NEAR(recorder().beziers.front().p0.x, p[0], 1.0);
    EXPECT_NEAR(recorder().beziers.front().p0.y, p[1], 1.0);
    cv->screen_to_picture(arc.back().x(), arc.back().y(), p);
    EXPECT_NEAR(recorder().beziers.back().p1.x, p[0], 1.0);
    EXPECT_NEAR(recorder().beziers.back().p1.y, p[1], 1.0);
    for (size_t i = 0; i < recorder().beziers.size(); ++i) {
        const bezier_call& b = recorder().beziers[i];
        EXPECT_EQ(b.pressure_a, 512);
        EXPECT_EQ(b.pressure_b, 512);
        if (i > 0) {  // consecutive pieces share their end point
            // Compared exactly: a join has to reuse the same point, or the stroke could show a
            // gap.
            EXPECT_EQ(b.p0.x, recorder().beziers[i - 1].p1.x);
            EXPECT_EQ(b.p0.y, recorder().beziers[i - 1].p1.y);
        }
        // Every piece stays on the arc drawn.
        const double r = std::hypot(b.p1.x - 256, b.p1.y - 256);
        // Cutting the arc's points to whole pixels can already shift each by up to about 1.4
        // pixels, hence the tolerance of 2.
        EXPECT_NEAR(r, 150, 2.0);
    }
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_FALSE(cv->stroke_open);
    EXPECT_TRUE(cv->tools->conv_vec->points.empty());
    EXPECT_TRUE(cv->tools->conv_vec->beziers.empty());
}

TEST_F(VecFreehandWindowTest, APressOneMoveAndAReleasePaintNothing)
{
    // As the press records nothing, the single move leaves too little to fit, and the release must
    // still empty the point list.
    drag_through({QPoint(100, 100), QPoint(140, 120)});
    EXPECT_TRUE(recorder().beziers.empty());
    EXPECT_TRUE(cv->tools->conv_vec->points.empty());
    EXPECT_FALSE(cv->stroke_open);
}

}  // namespace
