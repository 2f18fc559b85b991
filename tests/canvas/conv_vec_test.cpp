// The freehand curve fitter: points in 24.8 fixed point, the span search, the halving of spans
// that fit badly and the pieces' shared ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "common/vector_fit_data.h"
#include "paint/canvas/conv_vec.h"

namespace {

using paint::c_conv_vec;
using paint::c_cv_bezier;

constexpr double kTwoPi = 6.283185307179586;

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

// A closed loop's ends meet: one piece from the start back to the start could not be split and
// would count every point as covered, drawing a dot in place of the loop.
TEST(ConvVecTest, AClosedLoopIsFittedAroundTheLoopNotIntoADot)
{
    c_conv_vec fitter;
    for (int i = 0; i <= 40; ++i)
        fitter.add_point(100 + 50 * std::cos(i * kTwoPi / 40), 100 + 50 * std::sin(i * kTwoPi / 40), 4096);
    fitter.fit();
    ASSERT_GE(fitter.beziers.size(), 2);
    for (int i = 0; i < fitter.beziers.size(); ++i) {
        const c_cv_bezier& b = *fitter.beziers[i];
        EXPECT_GT(std::abs(b.p3[0] - b.p0[0]) + std::abs(b.p3[1] - b.p0[1]), 10 * 256) << i;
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

namespace {

// The freehand fitter's pieces of four recorded strokes equal the independent transcription's.
TEST(ConvVecTest, FitsOfRecordedStrokesMatchTheIndependentTranscription)
{
    for (const char* name : vector_fit_data::kStrokes) {
        const auto recorded = vector_fit_data::rows(std::string(name) + ".points");
        const auto expected = vector_fit_data::rows(std::string(name) + ".pieces");
        ASSERT_FALSE(recorded.empty()) << name;
        c_conv_vec fitter;
        for (const auto& r : recorded)
            fitter.add_point(r[0], r[1], r[2]);
        fitter.fit();
        ASSERT_EQ(static_cast<size_t>(fitter.beziers.size()), expected.size()) << name;
        double worst = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const c_cv_bezier& b = *fitter.beziers[static_cast<int>(i)];
            const int32_t got[8] = {b.p0[0], b.p0[1], b.c1[0], b.c1[1], b.c2[0], b.c2[1], b.p3[0], b.p3[1]};
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(got[k], expected[i][static_cast<size_t>(k)]) << name << " piece " << i;
            for (int s = 0; s <= 16; ++s) {
                const double t = s / 16.0, u = 1 - t;
                const double x = (u * u * u * got[0] + 3 * u * u * t * got[2] + 3 * u * t * t * got[4] + t * t * t * got[6]) / 256;
                const double y = (u * u * u * got[1] + 3 * u * u * t * got[3] + 3 * u * t * t * got[5] + t * t * t * got[7]) / 256;
                double nearest = 1e30;
                for (const auto& r : recorded)
                    nearest = std::min(nearest, std::hypot(x - r[0], y - r[1]));
                worst = std::max(worst, nearest);
            }
        }
        std::cout << "[          ] " << name << ": " << expected.size() << " pieces, largest distance " << worst
                  << " px\n";
    }
}

}  // namespace
