/*
 * Checks how a stroke's bezier path is flattened into pen points and how distances to those points
 * are measured. A rebuild walks the path's segments, halves each curve until neighbouring points
 * are close, and writes the result to both the working and the recorded point list. The distance
 * tests skip the path and add points directly, which also fills both lists. The last test puts
 * strokes into a layer and searches across them.
 */
#include "paint/layer/pen_points.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paint/brush/brush.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"

namespace {

using namespace paint;

// Both handles sit on the anchor until a test moves them. Only the first pressure sample is set,
// and that is the one the flattened points are expected to follow.
vec::PathItem anchor_at(double x, double y, double pressure)
{
    vec::PathItem item;
    item.in = item.out = item.anchor = {x, y};
    item.pressure[0] = pressure;
    return item;
}

// A stroke with its recorded points at the given positions.
c_pen_points* stroke_through(std::initializer_list<vec::Point> at)
{
    // Returned as a raw pointer that the caller has to own, either in a unique_ptr or by putting
    // it into a layer's stroke list.
    auto* stroke = new c_pen_points;
    for (const vec::Point& p : at)
        stroke->add_point(p.x, p.y, 0, 0);
    return stroke;
}

TEST(PenPoints, StraightSegmentGivesQuarterStepsAndTheEndAnchor) {
    c_pen_points stroke;
    stroke.brush = new c_brush;
    stroke.path = new vec::Path;
    // Handles at the thirds: the curve runs along the segment at an even speed.
    vec::PathItem from = anchor_at(0, 0, 0), to = anchor_at(10, 0, 4000);
    // With the handles at the thirds, x equals 10 * t, so halving the parameter also halves the
    // distance.
    from.out = {10.0 / 3, 0};
    to.in = {20.0 / 3, 0};
    stroke.path->items = {from, to};
    stroke.add_point(99, 99, 1, 1);   // replaced by the rebuild
    stroke.rebuild_from_path();
    // 10 and 5 are too long a step and are halved, while 2.5 is short enough. That makes four
    // pieces, with the pressure rising by 1000 on each.
    const double xs[] = {0, 2.5, 5, 7.5, 10};
    const double pressures[] = {0, 1000, 2000, 3000, 4000};
    for (const ptrvector<c_pen_point>* list : {&stroke.points, &stroke.recorded}) {
        ASSERT_EQ(list->size(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR((*list)[i]->x, xs[i], 1e-9);
            EXPECT_DOUBLE_EQ((*list)[i]->y, 0);
            EXPECT_DOUBLE_EQ((*list)[i]->pressure, pressures[i]);
            EXPECT_EQ((*list)[i]->flag, 0);
        }
    }
}

TEST(PenPoints, CurveIsFlattenedToPointsAtMostThreeApart) {
    c_pen_points stroke;
    stroke.path = new vec::Path;
    vec::PathItem a = anchor_at(5, 5, 100), b = anchor_at(200, 40, 300), c = anchor_at(-50, 120, 200);
    a.out = {80, -60};
    b.in = {150, 140};
    b.out = {260, -10};
    c.in = {30, 300};
    stroke.path->items = {a, b, c};
    stroke.rebuild_from_path();
    const ptrvector<c_pen_point>& p = stroke.recorded;
    // A loose lower limit: the anchors lie 195 and 250 apart in x, and steps below 3 already need
    // more than 148 points for that.
    ASSERT_GT(p.size(), 50);
    EXPECT_DOUBLE_EQ(p[0]->x, 5);
    EXPECT_DOUBLE_EQ(p[p.size() - 1]->x, -50);
    EXPECT_DOUBLE_EQ(p[p.size() - 1]->pressure, 200);
    bool passes_b = false;
    for (int i = 1; i < p.size(); ++i) {
        // The limit holds for each axis separately, so the straight distance between neighbours
        // may exceed 3.
        EXPECT_LT(std::fabs(p[i]->x - p[i - 1]->x), 3) << i;
        EXPECT_LT(std::fabs(p[i]->y - p[i - 1]->y), 3) << i;
        // Compared exactly on purpose: the anchor shared by both segments has to appear unaltered,
        // not as a computed midpoint.
        passes_b = passes_b || (p[i]->x == 200 && p[i]->y == 40 && p[i]->pressure == 300);
    }
    EXPECT_TRUE(passes_b);
    EXPECT_EQ(stroke.points.size(), p.size());
}

TEST(PenPoints, RebuildWithoutSegmentsOrPath) {
    c_pen_points stroke;
    stroke.add_point(1, 2, 3, 4);
    stroke.rebuild_from_path();   // no path: nothing changes
    EXPECT_EQ(stroke.recorded.size(), 1);
    stroke.path = new vec::Path;
    stroke.path->items = {anchor_at(7, 7, 1)};
    stroke.rebuild_from_path();   // one item: no points
    // A path that is present but has no segment empties both lists, unlike a missing path, which
    // leaves them alone.
    EXPECT_EQ(stroke.recorded.size(), 0);
    EXPECT_EQ(stroke.points.size(), 0);
}

TEST(PenPoints, CoordinatesThatAreNotFiniteEndTheFlattening) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        c_pen_points stroke;
        // Four control points followed by the two end pressures. Halving never brings an infinite
        // coordinate closer, and comparisons with NaN are false, so a distance test alone would
        // never end the recursion.
        subdivide_stroke_cubic(stroke, 0, 0, 1, 1, 2, 2, bad, 3, 0, 10);
        EXPECT_EQ(stroke.recorded.size(), 1) << bad;
    }
}

TEST(PenPoints, DistanceToTheNearestRecordedPoint) {
    c_pen_points empty;
    EXPECT_EQ(empty.distance_to({0, 0}), c_pen_points::kNoPointDistance);
    const std::unique_ptr<c_pen_points> stroke(stroke_through({{10, 10}, {13, 14}, {40, 0}}));
    EXPECT_DOUBLE_EQ(stroke->distance_to({10, 10}), 0);
    // (16, 18) is 3 and 4 away from (13, 14), which gives 5.
    EXPECT_DOUBLE_EQ(stroke->distance_to({16, 18}), 5);
}

TEST(PenPoints, BoundsOnlyGrowAndTheNearestPointKeepsTheEarlierOfEquals) {
    c_pen_points stroke;
    // The order is smallest x, smallest y, largest x, largest y. The points alone would give 10
    // and 20 for the two preset entries.
    stroke.bounds[0] = -50;  // an extreme set before: it stays
    stroke.bounds[3] = 400;
    stroke.add_point(10, 20, 0, 0);
    stroke.add_point(30, -5, 0, 0);
    stroke.add_point(20, 20, 0, 0);
    stroke.update_bounds();
    EXPECT_EQ(stroke.bounds[0], -50);
    EXPECT_EQ(stroke.bounds[1], -5);
    EXPECT_EQ(stroke.bounds[2], 30);
    EXPECT_EQ(stroke.bounds[3], 400);
    // (15, 20) lies 5 from the first and the third point: the first stays the nearest.
    EXPECT_EQ(stroke.nearest_point({15, 20}), stroke.points[0]);
    // One pixel from the third point but nine from the first.
    EXPECT_EQ(stroke.nearest_point({19, 20}), stroke.points[2]);
    EXPECT_EQ(c_pen_points().nearest_point({0, 0}), nullptr);
}

TEST(PenPoints, StrokeDistanceBetweenTwoPointLists) {
    const std::unique_ptr<c_pen_points> stroke(stroke_through({{0, 0}, {100, 0}}));
    const std::unique_ptr<c_pen_points> lasso(stroke_through({{50, 40}, {103, 4}}));
    // The closest pair is (100, 0) and (103, 4). Only listed points are compared, not the lines
    // between them.
    EXPECT_DOUBLE_EQ(stroke_distance(stroke.get(), &lasso->recorded), 5);
    EXPECT_EQ(stroke_distance(nullptr, &lasso->recorded), -1);
    EXPECT_EQ(stroke_distance(stroke.get(), nullptr), -1);
    const ptrvector<c_pen_point> none;
    // A missing argument answers -1, but an empty list answers a huge distance. Code that looks
    // for a small distance must therefore test for the negative value first.
    EXPECT_EQ(stroke_distance(stroke.get(), &none), 1e11);
}

TEST(PenPoints, LayerFindsItsNearestStrokeAndKnowsItsOwn) {
    Pic pic{get_tile_mgr(), 64, 64};
    Layer* layer = pic.new_layer_quiet(0);
    EXPECT_EQ(layer->nearest_stroke({0, 0}), nullptr);
    c_pen_points* far = stroke_through({{100, 100}});
    c_pen_points* near_a = stroke_through({{3, 4}});
    c_pen_points* near_b = stroke_through({{4, 3}});
    layer->strokes.push_back(far);
    // The search has to step over null entries in the list.
    layer->strokes.push_back(nullptr);
    layer->strokes.push_back(near_a);
    layer->strokes.push_back(near_b);
    // (3, 4) and (4, 3) are both exactly 5 from the origin.
    EXPECT_EQ(layer->nearest_stroke({0, 0}), near_a);   // equal distances: the earlier
    EXPECT_EQ(layer->nearest_stroke({90, 90}), far);
    EXPECT_TRUE(layer_owns_stroke(layer, near_b));
    EXPECT_FALSE(layer_owns_stroke(nullptr, near_b));
    const std::unique_ptr<c_pen_points> stranger(stroke_through({}));
    // Ownership means that this very pointer is in the layer's list.
    EXPECT_FALSE(layer_owns_stroke(layer, stranger.get()));
    // Takes the null entry out again before the picture is destroyed along with its layer.
    layer->strokes.remove(nullptr);
}

}  // namespace
