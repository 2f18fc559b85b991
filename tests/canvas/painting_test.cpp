// Painting through the canvas window's mouse input: freehand strokes, the shift connection, the
// straight line, the polyline and the bucket.
#include <cmath>

#include "canvas/canvas_fixture.h"
#include "paint/layer/pen_points.h"
#include "paint/layer/path.h"

namespace {

using namespace paint;

// The distance from (x, y) to the segment a-b.
double segment_distance(double x, double y, QPoint a, QPoint b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.x()) * dx + (y - a.y()) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(x - (a.x() + t * dx), y - (a.y() + t * dy));
}

class PaintingTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
        select_tool(TOOL_BRUSH, 1);
    }
};

TEST_F(PaintingTest, AFreehandDragPaintsAlongThePathOnlyAndUndoGivesTheLayerBack)
{
    const std::vector<uint8_t> before = layer_pixels();
    const std::vector<QPoint> path{{100, 200}, {140, 200}, {180, 200}, {240, 200}, {300, 200}};
    drag(path);
    EXPECT_FALSE(view->stroke_open);
    EXPECT_EQ(pic->undo_stacks().undo.size(), 2);  // the bottom marker and the stroke
    for (int x : {110, 160, 220, 290})
        EXPECT_GT(alpha_at(x, 200), 0) << x;
    const double reach = 5 + 1;  // brush radius + 1
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (alpha_at(x, y) != 0) {
                ASSERT_LE(segment_distance(x + 0.5, y + 0.5, path.front(), path.back()), reach) << x << "," << y;
            }
        }
    pic->undo();
    EXPECT_EQ(layer_pixels(), before);
}

TEST_F(PaintingTest, TheMouseRecordsPressure0ThenFullMinusOneThen0)
{
    layer->vector_flags[1] = 1;
    drag({{100, 100}, {120, 110}, {140, 120}, {160, 130}});
    ASSERT_EQ(layer->strokes.size(), 1);
    const ptrvector<c_pen_point>& points = layer->strokes[0]->recorded;
    ASSERT_GE(points.size(), 3);
    EXPECT_EQ(points[0]->pressure, 0);
    for (int i = 1; i + 1 < points.size(); ++i)
        EXPECT_EQ(points[i]->pressure, 4095) << i;
    EXPECT_EQ(points[points.size() - 1]->pressure, 0);
}

}  // namespace
