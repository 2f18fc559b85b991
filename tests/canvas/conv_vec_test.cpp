// The freehand curve fitter: points in 24.8 fixed point, the span search, the halving of spans
// that fit badly and the pieces' shared ends.
#include <gtest/gtest.h>

#include <cmath>

#include "paint/canvas/conv_vec.h"

namespace {

using paint::c_conv_vec;
using paint::c_cv_bezier;

TEST(ConvVecTest, PointsAreTruncatedToFixedPointAndRepeatsDropped)
{
    c_conv_vec fitter;
    fitter.add_point(1.5, -2.7, 4096);
    fitter.add_point(1.5 + 0.5 / 256, -2.7, 4096);  // the same fixed point
    ASSERT_EQ(fitter.points.size(), 1);
    EXPECT_EQ(fitter.points[0]->x, 384);
    EXPECT_EQ(fitter.points[0]->y, static_cast<int>(-2.7 * 256));
    fitter.add_point(1.5 + 1.0 / 256, -2.7, 4096);
    EXPECT_EQ(fitter.points.size(), 2);
    fitter.fit();  // two points: no piece
    EXPECT_EQ(fitter.beziers.size(), 0);
    fitter.clear();
    EXPECT_EQ(fitter.points.size(), 0);
}

TEST(ConvVecTest, AStraightDragTriesEveryCandidateAndKeepsTheEarlierOfEquals)
{
    c_conv_vec fitter;
    for (int i = 0; i < 20; ++i)
        fitter.add_point(10 + i * 3.0, 20, 4096);
    fitter.fit();
    ASSERT_EQ(fitter.beziers.size(), 1);
    const c_cv_bezier& piece = *fitter.beziers[0];
    EXPECT_GE(piece.covered, 20);
    EXPECT_EQ(piece.p0[0], 10 * 256);
    EXPECT_EQ(piece.p3[0], 67 * 256);
    // Every candidate's control box holds all the points, so the 90 % stop never fires.
    fitter.range_start = 0;
    fitter.range_end = 20;
    const double chord = 57 * 256;
    for (int k = 100; k >= 0; k -= 5)
        EXPECT_EQ(fitter.count_in_box(0, 20, *fitter.points[0], *fitter.points[19], chord, k, k), 20) << k;
    // An equal candidate does not replace the best.
    c_cv_bezier* best = nullptr;
    fitter.try_candidate(*fitter.points[0], *fitter.points[19], chord, 50, 50, 6, best);
    c_cv_bezier* first = best;
    fitter.try_candidate(*fitter.points[0], *fitter.points[19], chord, 50, 50, 6, best);
    EXPECT_EQ(best, first);
    delete best;
}

TEST(ConvVecTest, ACornerIsSplitIntoPiecesThatShareTheirEnds)
{
    c_conv_vec fitter;
    for (int i = 0; i <= 30; ++i)
        fitter.add_point(i * 2.0, 0, 4096);
    for (int i = 1; i <= 30; ++i)
        fitter.add_point(60, i * 2.0, 4096);
    fitter.fit();
    ASSERT_GE(fitter.beziers.size(), 2);
    for (int i = 1; i < fitter.beziers.size(); ++i) {
        EXPECT_EQ(fitter.beziers[i]->p0[0], fitter.beziers[i - 1]->p3[0]);
        EXPECT_EQ(fitter.beziers[i]->p0[1], fitter.beziers[i - 1]->p3[1]);
    }
    // The last range ends at the final point.
    EXPECT_EQ(fitter.beziers[fitter.beziers.size() - 1]->p3[0], 60 * 256);
    EXPECT_EQ(fitter.beziers[fitter.beziers.size() - 1]->p3[1], 60 * 256);
    // Every accepted piece of more than 5 points covers at least 95 % of them.
    for (int i = 0; i < fitter.beziers.size(); ++i) {
        const c_cv_bezier& b = *fitter.beziers[i];
        if (b.points.size() > 5) {
            EXPECT_GE(b.covered, b.points.size() * 19 / 20);
        }
    }
}

TEST(ConvVecTest, APieceIsNotSplitOnceItsEndsLieWithinTwoUnits)
{
    const int32_t control[8] = {0, 0, 1, 5, 2, 5, 2, 2};
    c_cv_bezier piece(control, 10, 10);
    piece.split(3);
    EXPECT_EQ(piece.left, nullptr);
    const int32_t wide[8] = {0, 0, 256, 512, 512, 512, 768, 0};
    c_cv_bezier curve(wide, 10, 10);
    curve.split(1);
    ASSERT_NE(curve.left, nullptr);
    EXPECT_EQ(curve.left->p3[0], curve.right->p0[0]);
    EXPECT_EQ(curve.left->p3[0], 384);  // ((128 + 384) / 2 + (384 + 640) / 2) / 2
    EXPECT_EQ(curve.left->a, 10);
}

}  // namespace
