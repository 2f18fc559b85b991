// Bezier paths: the builders, copies, subdivision and the nearest-segment and nearest-anchor
// queries, with the flatness test that also catches loops and the bounded search.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "paint/fill/bezier_geometry.h"
#include "paint/layer/path.h"

namespace {

using namespace paint;

// Tolerates a few units in the last place, so it suits computed coordinates; a failed check is
// reported and the test goes on.
void expect_point(pos2d p, double x, double y)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
}

TEST(BezierPath, AddItemStoresAnchorAndOutInTheirFieldsAndLineBuilderStoresFullPressureMinusOne)
{
    SubPath s;
    c_path_item* item = s.add_item({1, 2}, {3, 4}, {5, 6}, 0.5, 7);
    expect_point(item->in, 1, 2);
    expect_point(item->anchor, 3, 4);
    expect_point(item->out, 5, 6);
    EXPECT_EQ(item->smooth, 0);
    EXPECT_EQ(item->anchor_flag, 1);
    EXPECT_EQ(item->width, 7);
    // Index 0 puts the new item in front, so item(0) is now this one. The call passes no width,
    // and 2.0 is what gets stored.
    s.insert_item(0, {0, 0}, {9, 9}, {0, 0}, 1.0);
    EXPECT_EQ(s.item(0)->anchor.x, 9);
    EXPECT_EQ(s.item(0)->width, 2.0);

    std::unique_ptr<SubPath> line(new_line_subpath({1, 1}, {5, 1}, 3));
    ASSERT_EQ(line->size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(line->item(i)->pressure, 4095.0);
        EXPECT_EQ(line->item(i)->width, 3.0);
    }
}

TEST(BezierPath, EllipseInEitherPointOrderAndDegenerate)
{
    SubPath a, b, flat;
    a.set_ellipse({10, 20}, {30, 60});
    // The same two corners swapped: the builder has to sort them itself, or the handles would
    // point the other way and differ from a's.
    b.set_ellipse({30, 60}, {10, 20});
    ASSERT_EQ(a.size(), 5);
    ASSERT_EQ(b.size(), 5);
    for (int i = 0; i < 5; ++i) {
        for (auto field : {&c_path_item::in, &c_path_item::out, &c_path_item::anchor}) {
            EXPECT_EQ((a.item(i)->*field).x, (b.item(i)->*field).x);
            EXPECT_EQ((a.item(i)->*field).y, (b.item(i)->*field).y);
        }
        EXPECT_EQ(a.item(i)->pressure, 4095.0);
    }
    // Top, left, bottom, right and top again, the last with the first one's handles: anchor,
    // in, out of each.
    const double hx = 20 * 0.2761423749153968, hy = 40 * 0.2761423749153968;
    // The factor multiplies the full width and height, not the radii: a 20 by 40 box gives hx of
    // about 5.52 and hy of about 11.05. With y growing downwards, the path leaves the top towards
    // the left.
    const double items[5][6] = {{20, 20, 20 + hx, 20, 20 - hx, 20},
                                {10, 40, 10, 40 - hy, 10, 40 + hy},
                                {20, 60, 20 - hx, 60, 20 + hx, 60},
                                {30, 40, 30, 40 + hy, 30, 40 - hy},
                                {20, 20, 20 + hx, 20, 20 - hx, 20}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        expect_point(a.item(i)->anchor, items[i][0], items[i][1]);
        expect_point(a.item(i)->in, items[i][2], items[i][3]);
        expect_point(a.item(i)->out, items[i][4], items[i][5]);
    }

    // With zero width the horizontal handle length is 0, so every handle shares its anchor's x
    // exactly.
    flat.set_ellipse({5, 0}, {5, 10});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(flat.item(i)->in.x, flat.item(i)->anchor.x);
        EXPECT_EQ(flat.item(i)->out.x, flat.item(i)->anchor.x);
    }
}

TEST(BezierPath, SubdivisionKeepsAnchorsAndTracesTheCurve)
{
    SubPath s;
    s.add_item({0, 0}, {0, 0}, {10, 40}, 0.3, 5);
    s.add_item({30, 40}, {40, 0}, {40, 0}, 0.7, 6);
    // Depth 0 splits nothing, yet the result is no plain copy: pressures 0.3 and 0.7 become 1.0,
    // and widths 5 and 6 become 2.0.
    std::unique_ptr<SubPath> zero(s.subdivided(0));
    ASSERT_EQ(zero->size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(zero->item(i)->anchor.x, s.item(i)->anchor.x);
        EXPECT_EQ(zero->item(i)->pressure, 1.0);
        EXPECT_EQ(zero->item(i)->width, 2.0);
    }
    // Each level halves every piece: 2^4 = 16 pieces need 17 nodes, so node 8 lies at t = 1/2 and
    // node 16 is the last anchor.
    std::unique_ptr<SubPath> four(s.subdivided(4));
    ASSERT_EQ(four->size(), 17);
    // The middle node is the curve at t = 1/2: (0 + 3*10 + 3*30 + 40) / 8, (3*40 + 3*40) / 8.
    expect_point(four->item(8)->anchor, 20, 30);
    expect_point(four->item(16)->anchor, 40, 0);
    // Too great a depth throws a C string, so a handler for std::exception would not catch it.
    EXPECT_THROW(s.subdivided(17), const char*);

    SubPath empty;
    std::unique_ptr<SubPath> copy(empty.subdivided(3));
    EXPECT_EQ(copy->size(), 0);
}

TEST(BezierPath, CopiesAreDeepAndCarryEveryField)
{
    Path a, b;
    auto* s = new SubPath;
    a.subpaths.push_back(s);
    c_path_item* item = s->add_item({1, 1}, {2, 2}, {3, 3}, 0.25, 4);
    item->smooth = 1;
    item->anchor_flag = 0;
    s->flag = 7;
    b.name = "kept";
    b.append_copies(a);
    ASSERT_EQ(b.subpaths.size(), 1);
    EXPECT_NE(b.subpaths[0], s);
    // The flag is not carried over: the source holds 7 and the appended copy reads 1.
    EXPECT_EQ(b.subpaths[0]->flag, 1);
    const c_path_item& copy = *b.subpaths[0]->item(0);
    EXPECT_NE(&copy, item);
    EXPECT_EQ(copy.smooth, 1);
    EXPECT_EQ(copy.anchor_flag, 0);
    EXPECT_EQ(copy.pressure, 0.25);
    EXPECT_EQ(b.name, "kept");

    ptrvector<Path> list;
    list.push_back(new_path());
    // A null entry has to be tolerated, and the list ends up empty.
    list.push_back(nullptr);
    delete_paths(list);
    EXPECT_EQ(list.size(), 0);
}

TEST(BezierPath, NearestSegmentAndAnchorTiesGoToTheLowerIndex)
{
    SubPath one;
    one.add_item({0, 0}, {0, 0}, {0, 0}, 1, 2);
    // A segment needs two items, so a single one gives -1, just as a null subpath does.
    EXPECT_EQ(nearest_segment(&one, {0, 0}), -1);
    EXPECT_EQ(nearest_segment(nullptr, {0, 0}), -1);
    EXPECT_EQ(nearest_anchor(nullptr, {0, 0}), -1);

    // Two straight segments, the point exactly between them.
    SubPath s;
    s.add_item({0, 0}, {0, 0}, {0, 0}, 1, 2);
    s.add_item({10, 0}, {10, 0}, {10, 0}, 1, 2);
    s.add_item({20, 0}, {20, 0}, {20, 0}, 1, 2);
    // Both segments are 5 away, at their shared anchor (10, 0), so only the tie rule decides.
    EXPECT_EQ(nearest_segment(&s, {10, 5}), 0);
    EXPECT_EQ(nearest_segment(&s, {19, 1}), 1);
    EXPECT_EQ(nearest_anchor(&s, {5, 0}), 0);
    // Anchor 2 is hypot(4, 3) = 5 away, anchor 1 about 6.7.
    EXPECT_EQ(nearest_anchor(&s, {16, 3}), 2);

    // Ends one pixel apart: the end-point distance, no halving.
    const bezier_cubic short_piece{{0, 0}, {0, 0}, {1, 0}, {1, 0}};
    // The piece itself passes 3 below the point; the expected 3.04 shows that only its ends are
    // measured.
    EXPECT_DOUBLE_EQ(bezier_distance(short_piece, {0.5, 3}), std::hypot(0.5, 3));
}

TEST(BezierPath, ALoopBackToItsStartIsNotFlatAndCanBeHit)
{
    const bezier_cubic loop{{10, 10}, {110, 10}, {110, 110}, {10, 10}};
    // Start and end coincide, so a test of the chord length alone would call this loop flat and
    // never look at its far side.
    EXPECT_FALSE(bezier_piece_is_flat(loop, 2.0));
    EXPECT_TRUE(bezier_piece_is_flat({{10, 10}, {10.5, 10}, {11, 10.5}, {11, 11}}, 2.0));
    // The curve's far point is (85, 47.5); near it the loop is hit, far from its ends.
    EXPECT_LT(bezier_distance(loop, {85, 47.5}), 1.0);
    SubPath s;
    s.add_item({10, 10}, {10, 10}, {110, 10}, 1, 2);
    s.add_item({110, 110}, {10, 10}, {10, 10}, 1, 2);
    s.add_item({300, 300}, {300, 300}, {300, 300}, 1, 2);
    // Segment 0 is the same loop. Its ends are about 84 from the point, while the straight segment
    // 1 passes within about 27, so judging the loop by its ends would return 1.
    EXPECT_EQ(nearest_segment(&s, {85, 47.5}), 0);
}

TEST(BezierPath, DamagedCoordinatesEndTheSearchAtOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity loses to every finite distance, so a damaged piece cannot win a nearest search.
    EXPECT_TRUE(std::isinf(bezier_distance({{nan, 0}, {0, 0}, {1, 1}, {2, 2}}, {0, 0})));
    const auto start = std::chrono::steady_clock::now();
    // These values are finite but huge: about 100 halvings are needed to get from 1e30 to pixel
    // size, and following every half would mean some 2^100 pieces. The search has to give up
    // early.
    const double d = bezier_distance({{0, 0}, {1e30, -1e30}, {-1e30, 1e30}, {1e30, 1e30}}, {5, 5});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // This also rejects NaN, which fails every ordered comparison.
    EXPECT_GE(d, 0);
}

}  // namespace
