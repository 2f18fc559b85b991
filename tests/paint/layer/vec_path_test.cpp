// The editing operations of a stroke's bezier path: nearest point and parameter, splitting,
// removing a node with a refit, crossings with other strokes and the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "paint/layer/pen_points.h"
#include "paint/layer/vec_fit.h"

namespace {

using vec::Path;
using vec::PathItem;
using vec::Point;

// Starts from a default item, so the pressures and the draw flag are already set and only the
// three positions vary.
PathItem path_node(Point in, Point anchor, Point out)
{
    PathItem item = vec::make_path_item(anchor);
    item.in = in;
    item.out = out;
    return item;
}

// A straight path from a to b with handles on the chord.
Path* straight_path(Point a, Point b)
{
    auto* path = new Path;
    // The first item's in and the last item's out belong to no segment, so they are left at the
    // origin.
    const Point third{(b.x - a.x) / 3, (b.y - a.y) / 3};
    path->items.push_back(path_node({0, 0}, a, {a.x + third.x, a.y + third.y}));
    path->items.push_back(path_node({b.x - third.x, b.y - third.y}, b, {0, 0}));
    return path;
}

TEST(VecPathTest, NewNodesCarryTheDefaultPressuresAndAreDrawn)
{
    const PathItem item = vec::make_path_item({3, 4});
    EXPECT_EQ(item.pressure[0], 0);
    EXPECT_EQ(item.pressure[1], 1.0);
    EXPECT_EQ(item.pressure[3], 1.0);
    EXPECT_EQ(item.draw, 1);
}

TEST(VecPathTest, TheNearestPointLiesOnTheCurveAndNamesItsSegmentsFirstItem)
{
    std::unique_ptr<Path> path(straight_path({0, 0}, {100, 0}));
    path->items.push_back(path_node({120, 30}, {100, 60}, {0, 0}));
    // This item was the last one until now. With a successor its out handle shapes a segment and
    // needs a real value.
    path->items[1].out = {110, 10};
    const Path::nearest near = path->nearest_point(40, 5);
    EXPECT_EQ(near.item, &path->items[0]);
    EXPECT_NEAR(near.point.x, 40, 1.0);
    EXPECT_NEAR(near.point.y, 0, 1e-9);
    // The second segment runs from item 1 to item 2, and the answer names the item it starts from.
    EXPECT_EQ(path->nearest_point(104, 50).item, &path->items[1]);
    Path empty;
    // Callers have to check the item for null, since an empty path has no nearest point.
    EXPECT_EQ(empty.nearest_point(0, 0).item, nullptr);
}

// A damaged file's coordinate that is not a number, or is infinite, must not send the halving
// into endless recursion: such segments are skipped.
TEST(VecPathTest, TheNearestPointSkipsSegmentsWithCoordinatesThatAreNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan}) {
        std::unique_ptr<Path> path(straight_path({0, 0}, {100, 0}));
        // Only the incoming handle is damaged. Both anchors are finite, so checking anchors alone
        // would not catch this segment.
        path->items.push_back(path_node({bad, 0}, {200, 0}, {0, 0}));
        const Path::nearest near = path->nearest_point(150, 0);
        EXPECT_EQ(near.item, &path->items[0]);
        // The best remaining point is the end of the intact first segment.
        EXPECT_NEAR(near.point.x, 100, 1.0);
    }
}

TEST(VecPathTest, TheNearestParameterOfASymmetricCubicsMidpointIsOneHalf)
{
    const Point p0{0, 0}, c1{30, 80}, c2{70, 80}, p3{100, 0};
    // The curve is symmetric about x = 50, so its midpoint belongs to the parameter 0.5.
    const Point mid = vec::cubic_point_at(p0, c1, c2, p3, 0.5);
    EXPECT_NEAR(vec::nearest_parameter(p0, c1, c2, p3, mid), 0.5, 0.001);
    EXPECT_EQ(vec::nearest_parameter(p0, c1, c2, p3, {-50, 0}), 0);
    // The last sample is 0.999 by repeated addition.
    EXPECT_NEAR(vec::nearest_parameter(p0, c1, c2, p3, {150, 0}), 0.999, 1e-9);
}

TEST(VecPathTest, SplittingAtAnyParameterHalvesThePressureSamples)
{
    PathItem a = path_node({0, 0}, {0, 0}, {10, 30});
    PathItem b = path_node({90, 30}, {100, 0}, {0, 0});
    a.pressure[0] = 100, a.pressure[1] = 200, a.pressure[2] = 400, a.pressure[3] = 800;
    PathItem added = vec::make_path_item({0, 0});
    // Fills the new item and shortens the handles facing it: a.out becomes 0.3 * 10 = 3 in x and
    // b.in becomes 90 + 0.3 * 10 = 93.
    a.split_segment(added, b, 0.3);
    const Point on = vec::cubic_point_at({0, 0}, {10, 30}, {90, 30}, {100, 0}, 0.3);
    EXPECT_NEAR(added.anchor.x, on.x, 1e-9);
    EXPECT_NEAR(added.anchor.y, on.y, 1e-9);
    EXPECT_NEAR(a.out.x, 3, 1e-12);
    EXPECT_NEAR(b.in.x, 90 + 0.3 * 10, 1e-12);
    // Putting the averages between the four samples gives 100, 150, 200, 300, 400, 600, 800. The
    // first four go to one half and the last four to the other, sharing 300. The split parameter
    // 0.3 has no influence on this.
    const double a_expected[4] = {100, 150, 200, 300};
    const double added_expected[4] = {300, 400, 600, 800};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a.pressure[k], a_expected[k]);
        EXPECT_EQ(added.pressure[k], added_expected[k]);
    }
}

TEST(VecPathTest, RemovingTheMiddleOfThreeNodesRefitsOnlyTheOuterHandles)
{
    Path path;
    path.items.push_back(path_node({-5, -5}, {0, 0}, {20, 30}));
    path.items.push_back(path_node({40, 50}, {60, 50}, {80, 50}));
    path.items.push_back(path_node({100, 30}, {120, 0}, {125, -5}));
    // A copy by value, kept because the refit changes the path in place.
    const Path before = path;
    path.remove_item_refit(1);
    ASSERT_EQ(path.items.size(), 2u);
    const PathItem& q = path.items[0];
    const PathItem& s = path.items[1];
    EXPECT_EQ(q.anchor.x, 0);
    EXPECT_EQ(s.anchor.x, 120);
    // The handles facing away from the removed node belong to other segments and must not move.
    EXPECT_EQ(q.in.x, -5);
    EXPECT_EQ(s.out.x, 125);
    // The new handles keep the old directions at the ends and pull the curve up toward the node.
    EXPECT_NE(q.out.x, before.items[0].out.x);
    // The first anchor is the origin, so the handle's position is also its direction.
    EXPECT_NEAR(std::atan2(q.out.y, q.out.x), std::atan2(30.0, 20.0), 1e-9);
    EXPECT_NEAR(std::atan2(s.anchor.y - s.in.y, s.anchor.x - s.in.x), std::atan2(-30.0, 20.0), 1e-9);
    // With both anchors at y = 0, only the handles can lift the middle this far toward the removed
    // node at y = 50.
    EXPECT_GT(vec::cubic_point_at(q.anchor, q.out, s.in, s.anchor, 0.5).y, 30);
}

TEST(VecPathTest, RemovingAnEndNodeDoesNotRefit)
{
    for (size_t end : {0u, 2u}) {
        Path path;
        path.items.push_back(path_node({0, 0}, {0, 0}, {20, 30}));
        path.items.push_back(path_node({40, 50}, {60, 50}, {80, 50}));
        path.items.push_back(path_node({100, 30}, {120, 0}, {0, 0}));
        path.remove_item_refit(end);
        ASSERT_EQ(path.items.size(), 2u);
        // The former middle node is now first or last, depending on which end went. Its handles
        // stay at 40 and 80 in both cases.
        EXPECT_EQ(path.items[end == 0 ? 0 : 1].in.x, end == 0 ? 40 : 40);
        EXPECT_EQ(path.items[end == 0 ? 0 : 1].out.x, end == 0 ? 80 : 80);
    }
}

TEST(VecPathTest, TheBoundsLeaveOutTheFirstInAndTheLastOut)
{
    Path path;
    EXPECT_EQ(path.min_x(), 0);
    EXPECT_EQ(path.max_y(), 0);
    path.items.push_back(path_node({-100, -100}, {10, 20}, {15, -3}));
    path.items.push_back(path_node({30, 40}, {50, 25}, {500, 500}));
    EXPECT_EQ(path.min_x(), 10);
    EXPECT_EQ(path.max_x(), 50);
    // Taken from the first item's out handle, as 40 below comes from the second item's in handle.
    // The bounds enclose the control points, which may reach beyond the curve itself.
    EXPECT_EQ(path.min_y(), -3);
    EXPECT_EQ(path.max_y(), 40);
    const std::unique_ptr<Path> copy(path.clone());
    EXPECT_EQ(copy->items.size(), 2u);
    // The copy keeps even the outer handle that the bounds ignore.
    EXPECT_EQ(copy->items[1].out.x, 500);
}

TEST(VecPathTest, TwoCrossingStrokesMeetWithinAPixelOfTheirCrossing)
{
    paint::c_pen_points moving, other, pathless;
    moving.path = straight_path({0, 0}, {100, 100});
    other.path = straight_path({0, 80}, {100, 20});  // crosses at (50, 50)
    // The list contains the moving stroke itself and one without a path; the search has to get
    // past both to reach the crossing stroke.
    const std::vector<paint::c_pen_points*> strokes{&moving, &pathless, &other};
    const PathItem& a = moving.path->items[0];
    const PathItem& b = moving.path->items[1];
    // The point (52, 49) is about 2.2 from the crossing, well within the tolerance of 10.
    const Point hit = vec::find_crossing(moving.path, a, b, strokes, {52, 49}, 10);
    EXPECT_NEAR(hit.x, 50, 1.0);
    EXPECT_NEAR(hit.y, 50, 1.0);
    // Beyond the tolerance of the point nothing is found.
    const Point none = vec::find_crossing(moving.path, a, b, strokes, {90, 10}, 5);
    // The origin stands for nothing found.
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

}  // namespace
