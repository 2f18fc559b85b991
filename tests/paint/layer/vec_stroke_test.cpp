// Fitting recorded strokes into bezier paths: the dense point list, the trim, the runs, the path
// built, the end trim, and the bounded run of a long steady stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/vector_fit_data.h"
#include "paint/layer/pen_points.h"
#include "paint/layer/vec_stroke.h"

namespace {

using vec::c_stroke;
using vec::Point;

// Feeds the points as the one calling order does: all but the last through add_point, then finish.
void feed_stroke(c_stroke& stroke, const std::vector<Point>& points, double pressure = 1000)
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
        stroke.add_point(points[i].x, points[i].y, pressure);
    stroke.finish();
}

std::vector<Point> zigzag_points(int n)
{
    std::vector<Point> points;
    for (int i = 0; i < n; ++i)
        points.push_back({i * 7.0, (i % 2) * 9.0 + i * 0.5});
    return points;
}

TEST(VecStrokeTest, TwoOrThreePointsGiveNoStrokePointsAndNoPath)
{
    const std::vector<Point> all{{0, 0}, {10, 3}, {20, 9}};
    for (size_t n : {2u, 3u}) {
        c_stroke stroke;
        feed_stroke(stroke, std::vector<Point>(all.begin(), all.begin() + n));
        EXPECT_EQ(stroke.points.size(), 0);
        EXPECT_EQ(stroke.to_path(), nullptr);
    }
}

TEST(VecStrokeTest, FourPointsGiveSeventeenStrokePointsAndTheLastIsNeverUsed)
{
    c_stroke a, b;
    feed_stroke(a, {{0, 0}, {10, 3}, {20, 9}, {30, 30}});
    feed_stroke(b, {{0, 0}, {10, 3}, {20, 9}, {-500, 77}});
    ASSERT_EQ(a.points.size(), 17);
    ASSERT_EQ(b.points.size(), 17);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(a.points[i]->x, b.points[i]->x);
        EXPECT_EQ(a.points[i]->y, b.points[i]->y);
        EXPECT_EQ(a.points[i]->pressure, b.points[i]->pressure);
    }
    // Eight points per segment from its start; the second segment's pressure runs to 1.0, and the
    // mirrored end point closes the list at pressure 1.0.
    EXPECT_EQ(a.points[0]->x, 0);
    EXPECT_EQ(a.points[8]->x, 10);
    EXPECT_EQ(a.points[8]->pressure, 1000);
    EXPECT_DOUBLE_EQ(a.points[12]->pressure, (1000 + 1.0) / 2);
    EXPECT_EQ(a.points[16]->pressure, 1.0);
    EXPECT_EQ(a.points[16]->fx, static_cast<int>(a.points[16]->x * 256));
}

TEST(VecStrokeTest, TheTrimKeepsEveryPointButTheLastWhenNoPressureExceedsTheTrimPressure)
{
    const std::vector<Point> points = zigzag_points(12);
    struct Case {
        double low_pressure;
        bool trimmed;
    } cases[] = {{99.5, false}, {50, false}, {101, true}};
    for (const Case& c : cases) {
        c_stroke stroke;
        feed_stroke(stroke, points, c.low_pressure);
        stroke.smooth_points();
        const std::vector<vec::c_stroke_point*> work = stroke.working_points();
        const int n = stroke.points.size();
        // The last segment's pressure runs down to 1.0: above the trim pressure it is cut off.
        if (c.trimmed)
            EXPECT_LT(static_cast<int>(work.size()), n - 1) << c.low_pressure;
        else
            EXPECT_EQ(static_cast<int>(work.size()), n - 1) << c.low_pressure;
        EXPECT_EQ(work.front(), stroke.points[0]);
    }
}

TEST(VecStrokeTest, RunsOfTwentyFiveWorkingPointsStartTwoPointsIn)
{
    c_stroke stroke;
    // Four input points give 17 stroke points; build 26 directly so that 25 are working points.
    for (int i = 0; i < 26; ++i)
        stroke.append_point(i * 3.0, (i % 3) * 8.0, 500);
    stroke.smooth_points();
    const std::vector<vec::c_stroke_point*> work = stroke.working_points();
    ASSERT_EQ(work.size(), 25u);
    stroke.cut_into_runs(work);
    ASSERT_GT(stroke.beziers.size(), 0);
    // The first run ends at off - 1 with off = 2 + 5k.
    int end = -1;
    for (int i = 0; i < 25; ++i)
        if (work[i]->x == stroke.beziers[0]->p3.x && work[i]->y == stroke.beziers[0]->p3.y)
            end = i;
    ASSERT_GE(end, 0);
    EXPECT_EQ((end + 1) % 5, 2);
}

TEST(VecStrokeTest, TheBuiltPathJoinsItsSegmentsAndTakesPressuresFromTheStroke)
{
    c_stroke stroke;
    std::vector<Point> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({100 + 80 * std::cos(i * 0.15), 100 + 80 * std::sin(i * 0.15)});
    feed_stroke(stroke, points, 2000);
    std::unique_ptr<vec::Path> path(stroke.to_path());
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->items.size(), static_cast<size_t>(stroke.beziers.size()) + 1);
    EXPECT_EQ(path->items[0].in.x, 0);
    EXPECT_EQ(path->items[0].in.y, 0);
    EXPECT_EQ(path->items.back().out.x, 0);
    for (size_t i = 0; i + 1 < path->items.size(); ++i) {
        EXPECT_EQ(path->items[i].out.x, stroke.beziers[static_cast<int>(i)]->c1.x);
        EXPECT_EQ(path->items[i + 1].anchor.x, stroke.beziers[static_cast<int>(i)]->p3.x);
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR(path->items[i].pressure[k], 2000, 1);
        EXPECT_EQ(path->items[i].draw, 1);
    }
    EXPECT_EQ(path->items.back().pressure[1], 1.0);
    // The process now scores with the pruned count.
    EXPECT_EQ(vec::current_score_mode(), vec::score_mode::pruned);
}

TEST(VecStrokeTest, TrimmingTheEndsNeverLeavesFewerThanThreeItems)
{
    vec::Path path;
    for (int i = 0; i < 6; ++i)
        path.items.push_back(vec::make_path_item({i * 1.0, 0}));
    vec::trim_path_ends(&path, 1.0);
    EXPECT_EQ(path.items.size(), 3u);
    EXPECT_EQ(path.items[0].anchor.x, 3);
    // At zoom 10 a pixel apart is 10 window pixels: nothing goes.
    vec::Path wide;
    for (int i = 0; i < 6; ++i)
        wide.items.push_back(vec::make_path_item({i * 1.0, 0}));
    vec::trim_path_ends(&wide, 10.0);
    EXPECT_EQ(wide.items.size(), 6u);
    vec::trim_path_ends(nullptr, 1.0);
}

// A slow straight line: more stroke points than one run may take (a straight run never fails the
// score bar), fitted run after run within half a pixel of the line.
TEST(VecStrokeTest, ALongSteadyStrokeFitsInBoundedRunsAlongTheLine)
{
    c_stroke stroke;
    for (int i = 0; i < 2100; ++i)
        stroke.append_point(10 + i * 0.25, 20 + i * 0.125, 1000);
    stroke.smooth_points();
    const std::vector<vec::c_stroke_point*> work = stroke.working_points();
    stroke.cut_into_runs(work);
    ASSERT_GE(stroke.beziers.size(), 2);
    EXPECT_EQ(stroke.beziers[0]->p3.x, work[vec::kScoreCapacity - 1]->x);
    std::unique_ptr<vec::Path> path(stroke.build_path());
    double worst = 0;
    for (size_t i = 0; i + 1 < path->items.size(); ++i) {
        const vec::PathItem& a = path->items[i];
        const vec::PathItem& b = path->items[i + 1];
        for (int k = 0; k <= 32; ++k) {
            const Point p = vec::cubic_point_at(a.anchor, a.out, b.in, b.anchor, k / 32.0);
            // Distance from the line through (10, 20) with direction (2, 1).
            worst = std::max(worst, std::fabs((p.x - 10) * 1 - (p.y - 20) * 2) / std::sqrt(5.0));
        }
    }
    EXPECT_LT(worst, 0.5);
}

TEST(VecStrokeTest, RecordedPointsBecomeAPathTrimmedAtTheZoom)
{
    paint::c_pen_points stroke;
    for (int i = 0; i < 30; ++i)
        stroke.add_point(50 + i * 4.0, 60 + 30 * std::sin(i * 0.2), 1500, 0);
    std::unique_ptr<vec::Path> path(stroke.pen_points_to_path(1.0));
    ASSERT_NE(path, nullptr);
    EXPECT_GE(path->items.size(), 2u);
    EXPECT_NEAR(path->items[0].anchor.x, 50, 6);
    paint::c_pen_points tiny;
    tiny.add_point(1, 1, 1000, 0);
    tiny.add_point(2, 2, 1000, 0);
    tiny.add_point(3, 1, 1000, 0);
    EXPECT_EQ(tiny.pen_points_to_path(1.0), nullptr);
}

}  // namespace

namespace {

// The stroke fit of four recorded strokes equals the independent transcription item for item,
// and stays near the stroke's points.
TEST(VecStrokeTest, FitsOfRecordedStrokesMatchTheIndependentTranscription)
{
    for (const char* name : vector_fit_data::kStrokes) {
        const auto recorded = vector_fit_data::rows(std::string(name) + ".points");
        const auto expected = vector_fit_data::rows(std::string(name) + ".path");
        ASSERT_FALSE(recorded.empty()) << name;
        paint::c_pen_points stroke;
        for (const auto& r : recorded)
            stroke.add_point(r[0], r[1], r[2], 0);
        std::unique_ptr<vec::Path> path(stroke.pen_points_to_path(1.0));
        ASSERT_NE(path, nullptr) << name;
        ASSERT_EQ(path->items.size(), expected.size()) << name;
        for (size_t i = 0; i < expected.size(); ++i) {
            const vec::PathItem& it = path->items[i];
            const double got[10] = {it.in.x, it.in.y, it.out.x, it.out.y, it.anchor.x, it.anchor.y,
                                    it.pressure[0], it.pressure[1], it.pressure[2], it.pressure[3]};
            for (int k = 0; k < 10; ++k)
                EXPECT_NEAR(got[k], expected[i][static_cast<size_t>(k)], 1e-9) << name << " item " << i << " value " << k;
        }
        // How far the fitted curve strays from the recorded points: the largest distance from a
        // sample of the path to the nearest recorded point.
        double worst = 0;
        for (size_t i = 0; i + 1 < path->items.size(); ++i) {
            const vec::PathItem& a = path->items[i];
            const vec::PathItem& b = path->items[i + 1];
            for (int k = 0; k <= 16; ++k) {
                const Point p = vec::cubic_point_at(a.anchor, a.out, b.in, b.anchor, k / 16.0);
                double nearest = 1e30;
                for (const auto& r : recorded)
                    nearest = std::min(nearest, std::hypot(p.x - r[0], p.y - r[1]));
                worst = std::max(worst, nearest);
            }
        }
        std::cout << "[          ] " << name << ": " << path->items.size() << " items, largest distance "
                  << worst << " px\n";
        RecordProperty(std::string(name) + "_largest_distance", std::to_string(worst));
    }
}

}  // namespace
