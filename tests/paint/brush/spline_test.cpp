/*
 * Checks a curve through control points: built from points or read from text, evaluated, edited
 * and written back as text. Points use the range 0 to 1 where the text uses whole units of 1/4096.
 * Points are added first, then compute runs, then evaluate; an inserted point needs compute again.
 * Repeated or decreasing x is refused in text but tolerated in points added directly.
 */
#include "paint/brush/spline.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

std::unique_ptr<c_spline> spline_of(std::initializer_list<c_spline_point> points) {
    auto spline = std::make_unique<c_spline>();
    for (const c_spline_point& p : points) spline->add_point(p.x, p.y);
    spline->compute();
    return spline;
}

TEST(SplineTest, EmptyTextIsTheIdentity) {
    const auto spline = c_spline::from_text("");
    for (double x : {-0.5, 0.0, 0.3, 1.0, 1.7}) EXPECT_DOUBLE_EQ(spline->evaluate(x), x);
    EXPECT_EQ(spline_to_text(spline.get()), "0 0 4096 4096");
    EXPECT_EQ(spline_to_text(nullptr), "");
}

TEST(SplineTest, ThreePointCurvePassesThroughItsPoints) {
    const auto spline = spline_of({{0, 0}, {0.5, 0.75}, {1, 1}});
    EXPECT_EQ(spline->evaluate(0.5), 0.75);
    EXPECT_EQ(spline->evaluate(0.0), 0.0);
    EXPECT_EQ(spline->evaluate(1.0), 1.0);
    EXPECT_EQ(spline->moment(0), 0.0);
    // With both end moments 0, 2 * (0.5 + 0.5) * m equals the change of slope, 0.5 - 1.5 = -1, so
    // m is -0.5: a sixth of the second derivative.
    EXPECT_EQ(spline->moment(1), -0.5);
    EXPECT_EQ(spline->moment(2), 0.0);
}

// Nothing is clamped here: x = 2 gives 1.4 and x = -1 gives -0.4.
TEST(SplineTest, TwoPointsAreAStraightLineEvenOutside) {
    const auto spline = spline_of({{0, 0.2}, {1, 0.8}});
    for (double x : {-1.0, 0.0, 0.25, 1.0, 2.0}) EXPECT_NEAR(spline->evaluate(x), 0.2 + 0.6 * x, 1e-12);
}

TEST(SplineTest, FirstAndLastPointStay) {
    const auto spline = spline_of({{0, 0}, {0.5, 0.75}, {1, 1}});
    // Removing either end is ignored without an error, so the count stays 3; only the middle point
    // can go.
    spline->remove_point(0);
    spline->remove_point(2);
    EXPECT_EQ(spline->point_count(), 3);
    spline->remove_point(1);
    ASSERT_EQ(spline->point_count(), 2);
    EXPECT_EQ(spline->point(1).x, 1.0);
}

TEST(SplineTest, InsertPointGoesBeforeTheIndex) {
    const auto spline = spline_of({{0, 0}, {1, 1}});
    spline->insert_point(0.5, 0.75, 1);
    spline->compute();
    EXPECT_EQ(spline->point(1).y, 0.75);
    EXPECT_EQ(spline->evaluate(0.5), 0.75);
}

TEST(SplineTest, TextTruncatesToUnitsOf4096) {
    const auto spline = spline_of({{0.1, 0.9}});
    // 0.1 * 4096 is 409.6 and 0.9 * 4096 is 3686.4; rounding would give 410 for the first.
    EXPECT_EQ(spline_to_text(spline.get()), "409 3686");
}

TEST(SplineTest, TextRoundTripsAndReadsBlanks) {
    const std::string text = "0 0 1856 563 3392 2662 4096 4096";
    // n / 4096 is exact in a double, so truncating on the way back loses no unit.
    EXPECT_EQ(spline_to_text(c_spline::from_text(text).get()), text);
    EXPECT_EQ(spline_to_text(c_spline::from_text(" 0\t0  4096 4096 ").get()), "0 0 4096 4096");
}

// A sign is refused even on a valid number, and a lone blank is an error, unlike the empty text.
TEST(SplineTest, MalformedTextFails) {
    for (const char* text : {"0 0 4096", "-1 0 4096 4096", "0 0 x 1", "0 0 +4096 4096", " "})
        EXPECT_THROW(c_spline::from_text(text), boost::bad_lexical_cast) << text;
}

TEST(SplineTest, RepeatedOrDecreasingXIsRejectedWhenRead) {
    for (const char* text : {"0 0 2048 1000 2048 3000 4096 4096", "0 0 3000 100 2000 200 4096 4096",
                             "0 0 0 4096"})
        EXPECT_THROW(c_spline::from_text(text), const char*) << text;
}

// A repeated x makes an interval of width 0, and dividing by it would give infinity or NaN.
TEST(SplineTest, EditedCurveWithRepeatedXStaysFinite) {
    const auto step = spline_of({{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}});
    const auto backwards = spline_of({{0, 0}, {0.7, 0.2}, {0.3, 0.8}, {1, 1}});
    for (int i = -10; i <= 30; ++i) {
        const double x = i / 20.0;
        EXPECT_TRUE(std::isfinite(step->evaluate(x))) << x;
        EXPECT_TRUE(std::isfinite(backwards->evaluate(x))) << x;
    }
    // Straight pieces on both sides of the step: halfway from 0 to 0.2 is 0.1, and halfway from
    // 0.8 to 1 is 0.9.
    EXPECT_DOUBLE_EQ(step->evaluate(0.25), 0.1);
    EXPECT_DOUBLE_EQ(step->evaluate(0.75), 0.9);
}

}  // namespace
