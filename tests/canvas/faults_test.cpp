// A pending path is committed by the tool that built it, whichever tool's press commits it; a
// stroke whose end fails leaves the view taking the next press.
#include "canvas/canvas_fixture.h"
#include "canvas/recording_doubles.h"

namespace {

using namespace paint;

class FaultsTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
    }
    std::unique_ptr<BrushEngine> make_engine() override { return std::make_unique<recording_engine>(); }
    recording_engine& recorder() { return static_cast<recording_engine&>(*engine); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // The position of the first log line with the text, or -1.
    static int position(const std::string& text)
    {
        const std::vector<std::string>& log = canvas_call_log();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == text)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(FaultsTest, APolylineBuiltWithTheBrushIsPaintedBeforeALassoStarts)
{
    select_tool(TOOL_BRUSH, 3);
    // Three nodes: a path of two tapers to almost nothing along its whole length.
    click(100, 100);
    click(250, 100);
    click(250, 250);
    clear_canvas_call_log();
    select_tool(TOOL_LASSO);
    press(300, 300);
    const int stroke = position("engine_begin_stroke 2");
    ASSERT_GE(stroke, 0);
    EXPECT_LT(stroke, position("engine_bezier"));
    // The lasso's press found the polyline painted and its path dropped, and began its own.
    EXPECT_GE(position("engine_end_stroke"), 0);
    ASSERT_NE(pic->paths->work_subpath, nullptr);
    EXPECT_EQ(pic->paths->work_subpath->size(), 1);
    release(300, 300);
    EXPECT_GT(alpha_at(250, 110), 0);
    EXPECT_EQ(pic->paths->work_subpath, nullptr);
}

TEST_F(FaultsTest, ABezierBuiltWithTheBrushIsPaintedNotErasedByTheErasersPress)
{
    select_tool(TOOL_BRUSH, 7);
    click(100, 200);
    click(300, 200);
    click(300, 350);
    select_tool(TOOL_ERASE, 1);
    clear_canvas_call_log();
    press(400, 400);
    EXPECT_GE(position("engine_begin_stroke 2"), 0);
    EXPECT_LT(position("engine_begin_stroke 2"), position("engine_begin_stroke 3"));
    release(400, 400);
    for (int y : {220, 250, 280})
        EXPECT_GT(alpha_at(300, y), 0) << y;
}

TEST_F(FaultsTest, AStrokeWhoseEndRunsOutOfMemoryLeavesTheViewTakingTheNextPress)
{
    select_tool(TOOL_BRUSH, 1);
    recorder().failing_ends = 1;
    drag({{50, 50}, {80, 60}, {110, 70}});
    EXPECT_FALSE(view->stroke_open);
    EXPECT_EQ(view->press_tool, 0);
    EXPECT_FALSE(view->get_tablet()->pen_down);
    EXPECT_EQ(engine->picture, nullptr);
    EXPECT_EQ(pic->paint_kind, 0);
    kvplatform::clear_trace_buffer();
    drag({{100, 300}, {150, 300}, {200, 300}});
    EXPECT_EQ(kvplatform::trace_buffer().find("error mousedown drawing"), std::string::npos);
    EXPECT_FALSE(view->stroke_open);
    EXPECT_GT(alpha_at(150, 300), 0);
}

}  // namespace
