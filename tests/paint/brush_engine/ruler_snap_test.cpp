#include "paint/brush_engine/ruler_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic_paths.h"

namespace {

using namespace paint;

struct Node {
    pos2d in, anchor, out;
};

std::unique_ptr<SubPath> ruler_of(const std::vector<Node>& nodes) {
    auto ruler = std::make_unique<SubPath>();
    for (const Node& n : nodes) ruler->add_item(n.in, n.anchor, n.out, 1.0, 2.0);
    return ruler;
}

pos2d on_cubic(const bezier_cubic& c, double t) {
    const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c.p0.x + b * c.c1.x + d * c.c2.x + e * c.p3.x, a * c.p0.y + b * c.c1.y + d * c.c2.y + e * c.p3.y};
}

// The nearest point of the ruler's segments by dense sampling: the reference the search must meet.
pos2d sampled_nearest(const SubPath& ruler, pos2d p) {
    pos2d best{};
    double best_d = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < ruler.size(); ++i) {
        const c_path_item& a = *ruler.item(i);
        const c_path_item& b = *ruler.item(i + 1);
        const bezier_cubic c{a.anchor, a.out, b.in, b.anchor};
        for (int k = 0; k <= 200000; ++k) {
            const pos2d q = on_cubic(c, k / 200000.0);
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < best_d) best_d = d, best = q;
        }
    }
    return best;
}

// Straight with handles on the line; an arch; an S of two segments.
const std::vector<Node> kStraight = {{{0, 0}, {0, 0}, {33, 0}}, {{66, 0}, {100, 0}, {100, 0}}};
const std::vector<Node> kArch = {{{0, 0}, {0, 0}, {0, 100}}, {{100, 100}, {100, 0}, {100, 0}}};
const std::vector<Node> kTwoSegments = {
    {{0, 0}, {0, 0}, {40, -60}}, {{60, -60}, {100, 0}, {140, 60}}, {{160, 60}, {200, 0}, {200, 0}}};

TEST(RulerSnapTest, CurveRulerMovesThePointToTheNearestPointOfItsSegments) {
    struct Case {
        const std::vector<Node>* nodes;
        pos2d point;
    };
    const Case cases[] = {
        {&kStraight, {40, 7}},    {&kStraight, {71.3, -12}}, {&kStraight, {-20, -30}},  // before the start
        {&kStraight, {130, 40}},                                                        // past the end
        {&kArch, {20, 60}},       {&kArch, {50, 10}},        {&kArch, {50, 120}},        {&kArch, {-15, -5}},
        {&kArch, {118, -9}},      {&kTwoSegments, {30, -20}}, {&kTwoSegments, {170, 30}},
        {&kTwoSegments, {100, 3}}, {&kTwoSegments, {205, -3}},
    };
    for (const Case& c : cases) {
        const auto ruler = ruler_of(*c.nodes);
        const pos2d want = sampled_nearest(*ruler, c.point);
        double x = c.point.x, y = c.point.y;
        ASSERT_TRUE(snap_to_curve_ruler(ruler.get(), x, y)) << c.point.x << "," << c.point.y;
        EXPECT_LT(std::hypot(x - want.x, y - want.y), 0.1) << c.point.x << "," << c.point.y;
    }
}

TEST(RulerSnapTest, DamagedDegenerateAndFarRulersEndAndLeaveThePointOrSnapSoundly) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const auto snap = [](const std::vector<Node>& nodes, double& x, double& y) {
        const auto ruler = ruler_of(nodes);
        return snap_to_curve_ruler(ruler.get(), x, y);
    };
    struct Unmoved {
        std::vector<Node> nodes;
        pos2d point;
    };
    const Unmoved unmoved[] = {
        {{}, {5, 5}},                                                  // no node
        {{{{1, 1}, {1, 1}, {1, 1}}}, {5, 5}},                          // one node: no segment
        {{{{0, 0}, {0, 0}, {nan, 0}}, {{9, 9}, {9, 9}, {9, 9}}}, {5, 5}},  // a handle that is no number
        {{{{0, 0}, {0, 0}, {0, 0}}, {{inf, 0}, {9, 9}, {9, 9}}}, {5, 5}},
        {kStraight, {nan, 5}},                                         // a target that is no number
        {kStraight, {50, 2e5}},                                        // farther than any snap
        {{{{0, 0}, {1e300, 1e300}, {1.5e300, 1e300}}, {{1.2e300, -1e300}, {1e300, -1e300}, {0, 0}}}, {5, 5}},  // huge
    };
    for (const Unmoved& c : unmoved) {
        double x = c.point.x, y = c.point.y;
        EXPECT_FALSE(snap(c.nodes, x, y));
        EXPECT_TRUE(std::isnan(c.point.x) ? std::isnan(x) : x == c.point.x);
        EXPECT_EQ(y, c.point.y);
    }
    // A cubic that is no number never shrinks: the halving stops at its depth limit.
    double best = 1e10;
    pos2d found{-1, -1};
    nearest_point_on_bezier({{nan, 0}, {1, 1}, {2, 2}, {3, nan}}, {0, 0}, best, found);
    EXPECT_EQ(best, 1e10);
    EXPECT_EQ(found.x, -1);
    // A segment of zero length is its one point.
    double x = 40, y = 30;
    ASSERT_TRUE(snap({{{7, 8}, {7, 8}, {7, 8}}, {{7, 8}, {7, 8}, {7, 8}}}, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    // Huge but finite handles on a segment near the point: the search still ends on the curve.
    x = 3, y = 4;
    ASSERT_TRUE(snap({{{0, 0}, {0, 0}, {1e15, 1e15}}, {{-1e15, 1e15}, {10, 0}, {10, 0}}}, x, y));
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    // The centre of a circle is as far from every point: any point of the circle will do.
    const double r = 1000, k = 0.5522847498 * r;
    const std::vector<Node> circle = {{{-k, -r}, {0, -r}, {k, -r}},
                                      {{r, -k}, {r, 0}, {r, k}},
                                      {{k, r}, {0, r}, {-k, r}},
                                      {{-r, k}, {-r, 0}, {-r, -k}},
                                      {{-k, -r}, {0, -r}, {k, -r}}};
    x = 0, y = 0;
    ASSERT_TRUE(snap(circle, x, y));
    EXPECT_NEAR(std::hypot(x, y), r, 1.0);
}

TEST(RulerSnapTest, StraightRulerOfDamagedPointsLeavesThePoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double x = 33, y = 17;
    EXPECT_FALSE(snap_to_straight_ruler({0, nan}, {40, 5}, x, y));
    EXPECT_FALSE(snap_to_straight_ruler({0, 0}, {1e-320, 1e300}, x, y));
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 17);
}

// The engine snaps to the picture's current ruler sub-path, for every curve kind, while the
// ruler is shown; a work sub-path being built is not a ruler.
TEST_F(EngineTest, CurveRulerKindsSnapSamplesToTheRulerSubPath) {
    const auto ruler = ruler_of(kArch);
    const auto elsewhere = ruler_of(kArch);
    for (int i = 0; i < elsewhere->size(); ++i)
        for (pos2d* p : {&elsewhere->item(i)->in, &elsewhere->item(i)->out, &elsewhere->item(i)->anchor})
            p->x += 300;
    pic.add_work_subpath(elsewhere.get());
    pic.add_ruler_subpath(ruler.get());
    pic.ruler_shown = 1;
    layer->vector_flags[0] = 1;  // the recording shows where the samples went
    const pos2d want = sampled_nearest(*ruler, {20, 60});
    for (int kind : {4, 5, 6}) {
        engine.ruler_kind = kind;
        stroke({{20, 60, 4096}, {20, 60, 4096}});
        const c_pen_points* record = layer->strokes.at(layer->strokes.size() - 1);
        ASSERT_EQ(record->recorded.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(record->recorded.at(i)->x, want.x, 0.1) << kind;
            EXPECT_NEAR(record->recorded.at(i)->y, want.y, 0.1) << kind;
        }
    }
    pic.ruler_shown = 0;
    double x = 20, y = 60;
    engine.picture = &pic;
    engine.snap_to_ruler(x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 60);
    engine.picture = nullptr;
}

}  // namespace
