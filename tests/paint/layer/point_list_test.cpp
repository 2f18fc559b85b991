// The join's working polyline: merging points into segments, the head and tail treatment of the
// joined strokes, the seam smoothing and the bounds of a recorded stroke.
#include <gtest/gtest.h>

#include <memory>

#include "paint/layer/pen_points.h"
#include "paint/layer/point_list.h"

namespace {

using paint::c_pen_points;
using paint::c_points;

c_points::c_point* list_point(double x, double y, double pressure = 100)
{
    auto* p = new c_points::c_point;
    p->x = x, p->y = y, p->pressure = pressure;
    return p;
}

TEST(PointListTest, TheSecondPointIsDroppedUnderTwoScreenPixelsFromTheFirst)
{
    c_points list;
    list.merge_point(list_point(0, 0), 100, 2.0);
    // The last argument is the zoom: the distance is multiplied by it before it is compared with
    // 2.
    list.merge_point(list_point(0.9, 0), 100, 2.0);  // 1.8 screen pixels
    EXPECT_EQ(list.points.size(), 1);
    list.merge_point(list_point(1.1, 0), 100, 2.0);  // 2.2 screen pixels
    EXPECT_EQ(list.points.size(), 2);
}

TEST(PointListTest, APointNearTheMiddleOfASegmentIsBlendedIntoItsFirstPoint)
{
    c_points list;
    list.merge_point(list_point(0, 0, 100), 1000, 1.0);
    list.merge_point(list_point(10, 0, 100), 1000, 1.0);
    list.merge_point(list_point(20, 0, 100), 1000, 1.0);
    ASSERT_EQ(list.points.size(), 3);
    // Lies beside the middle of the first segment, one pixel off, so the count stays at three and
    // the segment's first point moves instead.
    list.merge_point(list_point(5, 1, 300), 1000, 1.0);
    ASSERT_EQ(list.points.size(), 3);
    // The new position weighs 0.8 and the old one the rest, written as 1 - 0.8 comes out in
    // double. The result is (4, 0.8).
    EXPECT_DOUBLE_EQ(list.points[0]->x, 0.8 * 5 + 0.19999999999999996 * 0);
    EXPECT_DOUBLE_EQ(list.points[0]->y, 0.8);
    // The new pressure is first mixed with the second argument, 0.2 * 300 + 0.8 * 1000 = 860, and
    // then with the old one: 0.6 * 860 + 0.4 * 100 = 556.
    EXPECT_DOUBLE_EQ(list.points[0]->pressure, 0.6 * (0.2 * 300 + 0.8 * 1000) + 0.4 * 100);
    // Beyond the end it is appended.
    list.merge_point(list_point(30, 0), 1000, 1.0);
    EXPECT_EQ(list.points.size(), 4);
}

TEST(PointListTest, TheInnerEndsLoseTheirTapersAndRisingStrokesKeepTheirHeads)
{
    c_pen_points stroke;
    const double pressures[] = {100, 500, 900, 800, 300, 50};
    // The points are 10 apart, far enough that none is dropped or merged and the indices match
    // those of the stroke.
    for (int i = 0; i < 6; ++i)
        stroke.add_point(i * 10.0, 0, pressures[i], i);
    // The peak is 900 at index 2. An end that is not kept has the pressures between it and the
    // peak raised to 900, so the joined line does not thin out at the seam.
    struct Case {
        bool keep_head, keep_tail;
        double expected[6];
    } cases[] = {
        {true, true, {100, 500, 900, 800, 300, 50}},
        {false, true, {900, 900, 900, 800, 300, 50}},
        {true, false, {100, 500, 900, 900, 900, 900}},
    };
    for (const Case& c : cases) {
        c_points list;
        list.add_stroke(&stroke, c.keep_head, c.keep_tail, 1.0);
        ASSERT_EQ(list.points.size(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(list.points[i]->pressure, c.expected[i]) << i;
            EXPECT_EQ(list.points[i]->source, &stroke);
            EXPECT_EQ(list.points[i]->fourth, i);
        }
    }
    c_pen_points rising;
    // The pressure climbs to the very last point. Raising the head to the peak would flatten the
    // whole stroke, so it stays as drawn.
    for (int i = 0; i < 5; ++i)
        rising.add_point(i * 10.0, 0, 100.0 * (i + 1), 0);
    c_points list;
    list.add_stroke(&rising, false, true, 1.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.points[i]->pressure, 100.0 * (i + 1));
}

TEST(PointListTest, SmoothingLeavesShortListsAloneAndPullsTheSeamHardest)
{
    c_points pair;
    pair.merge_point(list_point(0, 0), 100, 1.0);
    pair.merge_point(list_point(10, 10), 100, 1.0);
    // Two points leave nothing between the ends to smooth.
    pair.smooth();
    EXPECT_EQ(pair.points[1]->y, 10);

    c_pen_points first, second;
    for (int i = 0; i < 6; ++i)
        first.add_point(i * 10.0, 0, 500, 0);
    for (int i = 0; i < 6; ++i)
        second.add_point(60 + i * 10.0, 20, 500, 0);
    c_points list;
    // The seam falls between indices 5 and 6, where y jumps from 0 to 20. The pressure is
    // constant, so dropping the tapers changes nothing here.
    list.add_stroke(&first, true, false, 1.0);
    list.add_stroke(&second, false, true, 1.0);
    ASSERT_EQ(list.points.size(), 12);
    list.smooth();
    // The seam's step of 20 is smoothed out, while the far ends barely move.
    EXPECT_GT(list.points[5]->y, 2);
    EXPECT_LT(list.points[6]->y, 18);
    // The pull weakens with the distance from the seam.
    EXPECT_LT(list.points[1]->y, list.points[5]->y);
    // The two outermost points stay exactly where they were.
    EXPECT_EQ(list.points[0]->y, 0);
    EXPECT_EQ(list.points[11]->y, 20);
}

TEST(PointListTest, StrokeBoundsAreTruncatedTowardZero)
{
    // A null stroke and one without points both answer 0.
    EXPECT_EQ(c_pen_points::min_x(nullptr), 0);
    c_pen_points empty;
    EXPECT_EQ(c_pen_points::max_y(&empty), 0);
    c_pen_points one;
    one.add_point(1.7, -2.6, 100, 0);
    EXPECT_EQ(c_pen_points::min_x(&one), 1);
    EXPECT_EQ(c_pen_points::max_x(&one), 1);
    // Rounding down would give -3. Truncation gives -2 for both the smallest and the largest y, so
    // the bounds can lie slightly inside the real extent.
    EXPECT_EQ(c_pen_points::min_y(&one), -2);
    EXPECT_EQ(c_pen_points::max_y(&one), -2);
    c_pen_points more;
    more.add_point(1.7, -2.6, 100, 0);
    more.add_point(-3.5, 8.9, 100, 0);
    EXPECT_EQ(c_pen_points::min_x(&more), -3);
    EXPECT_EQ(c_pen_points::max_y(&more), 8);
}

}  // namespace
