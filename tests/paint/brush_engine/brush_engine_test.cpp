#include "paint/brush_engine/brush_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/sheet_residency.h"
#include "paint/base/recorder_window.h"
#include "paint/tiles/tile_memory.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/test_hooks.h"

namespace {

using namespace paint;
using Samples = std::vector<std::array<double, 3>>;

Samples line(double x0, double y0, double x1, double y1, int n, double pressure = 4096) {
    Samples out;
    for (int i = 0; i < n; ++i) {
        const double t = n > 1 ? double(i) / (n - 1) : 0.0;
        out.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, pressure});
    }
    return out;
}

TEST_F(EngineTest, StrokeColourMixesTheSelectedColourByN14) {
    set(14, 256);
    stroke(line(10, 10, 20, 10, 2));
    EXPECT_EQ(engine.stroke_color[2], 200 * 256);  // R
    set(14, 128);
    set_selected_color(Rgb{100, 0, 51});
    stroke(line(10, 10, 20, 10, 2));
    EXPECT_EQ(engine.stroke_color[2], (200 * 256 + 100 * 256) / 2);
    EXPECT_EQ(engine.stroke_color[1], (100 * 256 + 0) / 2);
    EXPECT_EQ(engine.stroke_color[0], (50 * 256 + 51 * 256) / 2);
    EXPECT_EQ(engine.stroke_color[3], 65025);
    set(14, 0);
    const uint16_t before = engine.stroke_color[2];
    set_selected_color(Rgb{1, 2, 3});
    stroke(line(10, 10, 20, 10, 2));
    EXPECT_EQ(engine.stroke_color[2], before);
}

TEST_F(EngineTest, StampsRunFrom1To254AndWrap) {
    stroke_stamp = 1;
    stroke(line(10, 10, 20, 10, 2));
    EXPECT_EQ(stroke_stamp, 2);
    stroke_stamp = 253;
    stroke(line(10, 10, 20, 10, 2));
    EXPECT_EQ(stroke_stamp, 254);
    stroke(line(10, 10, 20, 10, 2));
    EXPECT_EQ(stroke_stamp, 1);
    EXPECT_EQ(erase_target_stamp, -2);
}

TEST_F(EngineTest, StraightRulerSnapsAndCurveKindsWithoutPathDoNot) {
    struct Case {
        int kind;
        double p0x, p0y, p1x, p1y, x, y, want_x, want_y;
    };
    const Case cases[] = {
        {1, 10, 0, 10, 50, 33, 17, 10, 17},  // vertical: x becomes 10
        {2, 0, 5, 40, 5, 33, 17, 33, 5},     // horizontal: y becomes 5
        {3, 0, 0, 10, 10, 4, 0, 2, 2},       // diagonal: foot of the perpendicular
        {4, 0, 5, 40, 5, 33, 17, 33, 17},    // curve ruler without a path: unchanged
        {6, 0, 5, 40, 5, 33, 17, 33, 17},
        {0, 0, 5, 40, 5, 33, 17, 33, 17},
    };
    engine.picture = &pic;
    pic.ruler_shown = 1;
    for (const Case& c : cases) {
        engine.ruler_kind = c.kind;
        engine.ruler_p0[0] = c.p0x, engine.ruler_p0[1] = c.p0y;
        engine.ruler_p1[0] = c.p1x, engine.ruler_p1[1] = c.p1y;
        double x = c.x, y = c.y;
        engine.snap_to_ruler(x, y);
        EXPECT_NEAR(x, c.want_x, 1e-9) << c.kind;
        EXPECT_NEAR(y, c.want_y, 1e-9) << c.kind;
    }
    pic.ruler_shown = 0;
    engine.ruler_kind = 1;
    double x = 33, y = 17;
    engine.snap_to_ruler(x, y);
    EXPECT_EQ(x, 33);
    engine.picture = nullptr;
}

TEST_F(EngineTest, RasterStrokesNeverRecordAndVectorStrokesAddOneRecord) {
    stroke(line(10, 10, 60, 10, 6));
    EXPECT_EQ(layer->strokes.size(), 0);
    EXPECT_EQ(engine.recording, nullptr);

    layer->vector_flags[0] = 1;
    stroke(line(10, 10, 60, 10, 6));
    ASSERT_EQ(layer->strokes.size(), 1);
    const c_pen_points* record = layer->strokes.at(0);
    EXPECT_EQ(record->recorded.size(), 7);  // down, five moves, up
    EXPECT_EQ(record->color[2], 200 * 256);
    ASSERT_NE(record->brush, nullptr);
    EXPECT_EQ(record->brush->size(), 8);
    ASSERT_NE(record->rendered, nullptr);
    EXPECT_FALSE(c_tile_rgba_read(record->rendered->tiles->tile(0, 0)).empty());  // holds the stroke
    EXPECT_EQ(engine.recording, nullptr);
}

TEST_F(EngineTest, CheckpointKeepsMovesOutOfTheRecordingAndRestoreRewindsTheWalk) {
    layer->vector_flags[0] = 1;
    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    engine.pen_down(10, 10, 4096, 1);
    engine.pen_move(20, 10, 4096, 2);
    engine.save_stroke_checkpoint();
    const double carry = engine.current_type->carry;
    engine.pen_move(30, 10, 4096, 3);
    engine.pen_move(40, 10, 4096, 4);
    EXPECT_EQ(engine.recording->recorded.size(), 2);
    const be_cell painted = pic.sheet_bitmap()->row(10)[35];
    EXPECT_NE(painted.alpha, 0);
    engine.restore_stroke_checkpoint();
    EXPECT_EQ(engine.current_type->carry, carry);
    engine.flush_stroke_tiles();
    EXPECT_EQ(pic.sheet_bitmap()->row(10)[35].alpha, 0);  // painted after the checkpoint: gone
    EXPECT_NE(pic.sheet_bitmap()->row(10)[15].alpha, 0);  // painted before it: kept
    engine.restore_stroke_checkpoint();                    // without a checkpoint: nothing
    engine.pen_up(40, 10, 4096, 5);
    EXPECT_EQ(engine.recording->recorded.size(), 3);
    engine.end_stroke();
}

// The working sheet's coverage, row by row (the colour of a cell the stroke has only opened is
// the tile's loading colour: not paint).
std::vector<uint16_t> sheet_alpha(const Pic& pic) {
    const be_bitmap* sheet = pic.sheet_bitmap();
    std::vector<uint16_t> out;
    for (int y = 0; y < sheet->height; ++y)
        for (uint32_t x = 0; x < sheet->width; ++x) out.push_back(sheet->row(y)[x].alpha);
    return out;
}

// Putting a checkpoint back draws a smoothed stroke's held tail out to the window's newest
// point, so that the stroke shown reaches the pen, and nothing when the window holds no tail
// (one point, whose p2 an earlier stroke left far away), when the stroke is ending or without
// smoothing. Flushing takes the tail away with everything else drawn since the checkpoint, and
// the window is the one saved.
TEST_F(EngineTest, RestoreDrawsTheHeldTailOutToTheNewestPoint) {
    struct Case {
        const char* name;
        int smoothing;
        uint8_t ending;
        Samples before;       // the first is the pen-down
        Samples provisional;  // after the checkpoint
        bool tail;            // restore draws, out to the last sample
    };
    const Samples three = line(20, 0, 60, 0, 3), ahead = {{80, 0, 3000}, {100, 12, 2000}};
    const Case cases[] = {
        {"three points", 1, 0, three, ahead, true},
        {"two points after the checkpoint", 1, 0, {{20, 0, 4096}}, {{60, 0, 2000}}, true},
        {"two points at the checkpoint", 1, 0, line(20, 0, 60, 0, 2), {}, true},
        {"one point, the pen held still", 1, 0, {{20, 0, 4096}}, {{20, 0, 4096}}, false},
        {"ending", 1, 1, three, ahead, false},
        {"no smoothing", 0, 0, three, ahead, false},
    };
    brush().set_size(8, false);
    set(3, 20);
    double y = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(12, 1);
        stroke(line(150, 183, 240, 183, 4));  // leaves its p2 beyond (240, 183)
        set(12, c.smoothing);
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.ending = c.ending;
        double time = 1;
        const auto feed = [&](const Samples& samples) {
            for (const auto& s : samples) {
                if (time == 1) engine.pen_down(s[0], s[1] + y, s[2], time);
                else engine.pen_move(s[0], s[1] + y, s[2], time);
                time += 1;
            }
        };
        feed(c.before);
        engine.save_stroke_checkpoint();
        c_brush_type& type = *engine.current_type;
        const int32_t count = type.point_count;
        const pos2d p1 = type.p1, p2 = type.p2;
        const std::vector<uint16_t> at_checkpoint = sheet_alpha(pic);
        feed(c.provisional);
        const auto& pen = c.provisional.empty() ? c.before.back() : c.provisional.back();
        const int pen_x = int(pen[0]), pen_y = int(pen[1] + y);
        const bool pen_painted = pic.sheet_bitmap()->row(pen_y)[pen_x].alpha != 0;
        EXPECT_EQ(pen_painted, c.smoothing == 0);
        normal->dabs.clear();

        engine.restore_stroke_checkpoint();
        EXPECT_EQ(!normal->dabs.empty(), c.tail);
        EXPECT_EQ(pic.sheet_bitmap()->row(pen_y)[pen_x].alpha != 0, c.tail || pen_painted);
        if (c.tail) {
            EXPECT_NEAR(normal->dabs.back().x, pen[0], 1.0);
            EXPECT_NEAR(normal->dabs.back().y, pen[1] + y, 1.0);
        }
        for (const DrawnDab& d : normal->dabs) EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && d.radius > 0);
        EXPECT_EQ(type.point_count, count);
        EXPECT_TRUE(type.p1.x == p1.x && type.p1.y == p1.y && type.p2.x == p2.x && type.p2.y == p2.y);
        engine.flush_stroke_tiles();
        EXPECT_TRUE(sheet_alpha(pic) == at_checkpoint);
        engine.pen_up(pen[0], pen[1] + y, pen[2], time);
        engine.end_stroke();
        y += 28;
    }
    engine.ending = 0;
}

TEST_F(EngineTest, TwoSamplesDrawOneChordWithoutSmoothingAndNothingWithIt) {
    set(3, 20);
    stroke(line(10, 10, 50, 10, 2));
    EXPECT_FALSE(normal->dabs.empty());
    for (const DrawnDab& d : normal->dabs) EXPECT_EQ(d.y, 10);
    normal->dabs.clear();
    set(12, 1);
    stroke(line(10, 10, 50, 10, 2));
    EXPECT_TRUE(normal->dabs.empty());
}

TEST_F(EngineTest, BezierPiecesAreFlatOnlyWhenAllFourPointsAre) {
    set(3, 20);
    const auto draw = [this](pos2d a, pos2d b, pos2d c, pos2d d) {
        normal->dabs.clear();
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.draw_bezier_segment(a, b, c, d, 4096, 4096);
        engine.end_stroke();
        return normal->dabs;
    };
    // A loop from (10, 10) back to itself with far handles is a curve, not one pixel.
    const std::vector<DrawnDab> loop = draw({10, 10}, {150, 10}, {150, 150}, {10, 10});
    ASSERT_GT(loop.size(), 10u);
    double reach = 0;
    for (const DrawnDab& d : loop) reach = std::max(reach, d.x);
    EXPECT_GT(reach, 80);
    // Damaged points end at once and draw nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(draw({10, 10}, {nan, 10}, {20, 20}, {30, 30}).empty());
    EXPECT_TRUE(draw({10, 10}, {1e308, -1e308}, {-1e308, 1e308}, {30, 30}).empty());
}

// The curves of the smoothing window, straight from the formula: tangents bisecting the chords,
// handles 0.3889 of the shorter chord, shortened below a right angle by arc cosines.
std::vector<std::array<pos2d, 4>> window_curves(const Samples& samples) {
    constexpr double pi = 3.14159265358979323846;
    const auto length = [](pos2d v) { return std::sqrt(v.x * v.x + v.y * v.y); };
    const auto unit = [&](pos2d v) { return length(v) > 0 ? pos2d{v.x / length(v), v.y / length(v)} : pos2d{0, 0}; };
    const auto angle = [&](pos2d v) {
        if (!(length(v) > 0)) return 0.0;
        const double a = std::acos(std::min(1.0, std::max(-1.0, v.x / length(v))));
        return v.y < 0 ? 2 * pi - a : a;
    };
    const auto turn = [&](pos2d a, pos2d b) {
        if (length(a) == 0 || length(b) == 0) return 0.0;
        const double t = std::fabs(angle(a) - angle(b));
        return t > pi ? 2 * pi - t : t;
    };
    const auto handle = [&](double la, double lb, double t) {
        const double d = std::min(la, lb) * 0.3889;
        return t > 0 && t < pi / 2 ? d * t / (pi / 2) : d;
    };
    std::vector<pos2d> points;
    for (const auto& s : samples) points.push_back({s[0], s[1]});
    pos2d p0 = mirror_point_across_bisector(points[0], points[1], points[2]), p1 = points[0], p2 = points[1];
    std::vector<std::array<pos2d, 4>> out;
    const auto add = [&](pos2d n) {
        const pos2d v0{p1.x - p0.x, p1.y - p0.y}, v1{p2.x - p1.x, p2.y - p1.y}, v2{n.x - p2.x, n.y - p2.y};
        const pos2d u0 = unit(v0), u1 = unit(v1), u2 = unit(v2);
        const pos2d t1 = unit({u0.x + u1.x, u0.y + u1.y}), t2 = unit({u1.x + u2.x, u1.y + u2.y});
        const double d1 = handle(length(v1), length(v0), turn(v1, {p0.x - p1.x, p0.y - p1.y}));
        const double d2 = handle(length(v2), length(v1), turn(v2, {p1.x - p2.x, p1.y - p2.y}));
        out.push_back({p1, pos2d{p1.x + t1.x * d1, p1.y + t1.y * d1}, pos2d{p2.x - t2.x * d2, p2.y - t2.y * d2}, p2});
        p0 = p1, p1 = p2, p2 = n;
    };
    for (size_t i = 2; i < points.size(); ++i) add(points[i]);
    add(mirror_point_across_bisector(p2, p1, p0));
    return out;
}

// A smoothed stroke draws those curves: a zigzag through turns from doubling back to straight
// on, among them turns a hair either side of a right angle, and the next stroke its own, also
// when its first window has the chords of the last one's end (straight runs of equal steps,
// where the chords carried from sample to sample are found again in the next stroke).
TEST_F(EngineTest, SmoothingDrawsTheCurvesOfItsWindow) {
    set(3, 20);
    set(12, 1);
    constexpr double pi = 3.14159265358979323846;
    Samples zigzag = {{40, 60, 4096}};
    double heading = 0.3;
    int i = 0;
    for (double inner : {170.0, 120.0, 90.0000001, 90.0, 89.9999999, 60.0, 30.0, 5.0, 180.0, 180.0, 91.0, 45.0}) {
        heading += (i++ % 2 ? 1 : -1) * (pi - inner * pi / 180);
        const auto& last = zigzag.back();
        zigzag.push_back({last[0] + 11 * std::cos(heading), last[1] + 11 * std::sin(heading), 4096});
    }
    Samples shifted = zigzag;
    for (auto& s : shifted) s[0] += 7, s[1] += 50;
    // At y = 100 the end point mirrored past the last sample lies exactly on the line, so the
    // second straight stroke starts with the chords the first one ended with.
    Samples straight;
    for (int k = 0; k < 9; ++k) straight.push_back({20.0 + 8 * k, 100, 4096});
    for (const Samples& samples : {zigzag, shifted, zigzag, straight, straight}) {
        normal->dabs.clear();
        normal->carry = 0;
        stroke(samples);
        const std::vector<DrawnDab> smoothed = normal->dabs;
        ASSERT_GT(smoothed.size(), 50u);
        normal->dabs.clear();
        normal->carry = 0;
        const auto curves = window_curves(samples);
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        for (size_t k = 0; k < curves.size(); ++k)
            engine.draw_bezier_segment(curves[k][0], curves[k][1], curves[k][2], curves[k][3], 4096,
                                       k + 1 < curves.size() ? 4096 : 1);
        engine.end_stroke();
        EXPECT_TRUE(normal->dabs == smoothed);
    }
}

TEST_F(EngineTest, FillsUseTheEnginesPlainKernelOrNormalWithoutAnEngine) {
    set_brush_engine(nullptr);
    EXPECT_EQ(brush_pixel_kernel_plain(), brush_px_normal);
    set_brush_engine(&engine);
    engine.begin_stroke(&pic, nullptr, 3);   // the eraser
    EXPECT_EQ(brush_pixel_kernel_plain(), brush_px_erase);
    engine.end_stroke();
    set_brush_engine(nullptr);
}

TEST_F(EngineTest, SpacingFollowsN3AndCarriesIntoTheNextStroke) {
    brush().set_size(64, false);
    set(3, 20);
    normal->carry = 0;
    stroke(line(0, 50, 23, 50, 2));  // dabs every 5 px: at 5, 10, 15, 20
    ASSERT_EQ(normal->dabs.size(), 4u);
    for (size_t i = 1; i < normal->dabs.size(); ++i) EXPECT_NEAR(normal->dabs[i].x - normal->dabs[i - 1].x, 5, 0.05);
    EXPECT_NEAR(normal->dabs[0].x, 5, 0.05);
    normal->dabs.clear();
    stroke(line(100, 60, 110, 60, 2));  // 3 px carried: the first dab comes after 2 more
    ASSERT_FALSE(normal->dabs.empty());
    EXPECT_NEAR(normal->dabs[0].x, 102, 0.05);

    normal->dabs.clear();
    stamp_first_dab = 1;
    stroke(line(100, 80, 110, 80, 2));  // the first dab at the start of the first chord
    ASSERT_FALSE(normal->dabs.empty());
    EXPECT_NEAR(normal->dabs[0].x, 100, 1e-9);

    normal->dabs.clear();
    stamp_first_dab = 0;
    set(3, 0.9);
    stroke(line(10, 10, 60, 10, 2));
    EXPECT_TRUE(normal->dabs.empty());
}

TEST_F(EngineTest, FirstDabStampAtFullPressureReadsNoTablePastItsEnd) {
    brush().set_size(16, false);
    set(3, 20);
    stamp_first_dab = 1;
    // The first dab takes the chord's end pressure, and the walk's pressure then rises past it:
    // every dab at or above full pressure has the full radius of the size table's last entry.
    stroke({{10, 10, 2048}, {80, 40, 4096}});
    ASSERT_FALSE(normal->dabs.empty());
    EXPECT_GT(normal->dabs.back().pressure, 4096);
    for (const DrawnDab& d : normal->dabs) {
        ASSERT_TRUE(std::isfinite(d.radius));
        if (d.pressure >= 4096) {
            EXPECT_EQ(d.radius, 8.0) << d.pressure;
        }
    }
}

TEST_F(EngineTest, RepeatedSamplesPaintTheSameDabs) {
    brush().set_size(10, false);
    set(3, 20);
    const Samples plain = {{20, 20, 1000}, {40, 25, 2000}, {60, 40, 3000}, {70, 70, 4000}, {90, 80, 4096}};
    Samples repeated = {plain[0], plain[0], plain[0]};
    for (size_t i = 1; i < plain.size(); ++i) {
        repeated.push_back(plain[i]);
        if (i == 2) repeated.insert(repeated.end(), 3, plain[i]);
    }
    for (int smoothing : {1, 0}) {
        set(12, smoothing);
        normal->carry = 0;
        normal->dabs.clear();
        stroke(plain);
        const std::vector<DrawnDab> want = normal->dabs;
        normal->carry = 0;
        normal->dabs.clear();
        stroke(repeated);
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(normal->dabs, want) << smoothing;
        for (const DrawnDab& d : normal->dabs)
            EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.radius));
    }
}

TEST_F(EngineTest, SamplesWithoutPlaceOrPressureNeverReachADab) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    set(12, 1);
    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    engine.pen_down(10, 10, nan, 1);
    engine.pen_move(nan, 20, 4096, 2);
    engine.pen_move(30, inf, 4096, 3);
    engine.pen_move(30, 20, inf, 4);
    engine.pen_move(50, 30, -500, 5);
    engine.pen_move(70, 30, 9999, 6);
    engine.pen_up(70, 30, 4096, 7);
    engine.end_stroke();
    ASSERT_FALSE(normal->dabs.empty());
    for (const DrawnDab& d : normal->dabs) {
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.radius));
        EXPECT_GE(d.pressure, 0);
        EXPECT_LE(d.pressure, 4096);
    }
}

TEST_F(EngineTest, LatticeSnapsDabCentres) {
    set(3, 20);
    set(35, 10);
    const double k = std::cos(3.14159265358979323846 / 4);
    for (double strength : {1.0, 0.0}) {
        set(36, strength);
        normal->dabs.clear();
        normal->carry = 0;
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        normal->dab_pressure = 4096;
        normal->place_dab(33.3, 41.7, 4, {});
        engine.end_stroke();
        ASSERT_EQ(normal->dabs.size(), 1u);
        const DrawnDab d = normal->dabs[0];
        if (strength == 0) {
            EXPECT_NEAR(d.x, 35.8, 1e-9);
            EXPECT_NEAR(d.y, 44.2, 1e-9);
            continue;
        }
        // On the 45-degree lattice of cell 5: (x + y) / (5k) and (y - x) / (5k) are whole numbers.
        EXPECT_NEAR(std::remainder((d.x + d.y) / (5 * k) / 2, 1.0) * 2, 0, 1e-9);
        EXPECT_NEAR(std::remainder((d.y - d.x) / (5 * k) / 2, 1.0) * 2, 0, 1e-9);
    }
}

TEST_F(EngineTest, OnePixelStaircaseHasNoLCorners) {
    brush().set_size(1, false);
    set(11, 0);  // anti-aliasing off
    ASSERT_FALSE(brush().aa());
    for (const int32_t mode : {kFreehandStrokeMode, 2}) {
        publish_stroke_mode(&mode);
        normal->dabs.clear();
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        const auto raw = [&](double x, double y) { normal->place_dab(x + 0.5, y + 0.5, 0.5, {}); };
        // Along a staircase: (10,10) (11,10) (11,11) (12,11) (12,12) ...
        for (int i = 0; i < 4; ++i) {
            raw(10 + i, 10 + i);
            raw(11 + i, 10 + i);
        }
        raw(14, 14);
        engine.end_stroke();
        std::set<std::pair<int, int>> drawn;
        for (const DrawnDab& d : normal->dabs) drawn.insert({int(d.x), int(d.y)});
        for (const auto& p : drawn)  // no pixel with both a right and a lower neighbour
            EXPECT_FALSE(drawn.count({p.first + 1, p.second}) && drawn.count({p.first + 1, p.second + 1})) << p.first;
        EXPECT_EQ(drawn.count({14, 14}), mode == kFreehandStrokeMode ? 0u : 1u);
    }
    publish_stroke_mode(nullptr);
}

// The next spray time is t + max(trunc(n3) x r / 100, 1), the product not truncated: size 20
// and n3 20 spray every 2 ms; size 60.75 and n3 79.8 every 23.99625 ms, which the millisecond
// clock makes every 24 ms (every 23 ms would give 44 dabs in the second).
TEST_F(EngineTest, SprayingLaysDabsInTime) {
    const struct {
        double size, n3;
        size_t dabs;
    } cases[] = {{20, 20, 500}, {60.75, 79.8, 42}};
    for (const auto& c : cases) {
        normal->dabs.clear();
        brush().set_size(c.size, false);
        set(3, c.n3);
        set(23, 1);
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.pen_down(50, 50, 4096, 1000);
        engine.pen_move(50, 50, 4096, 2000);  // one second at the same place
        engine.pen_up(50, 50, 4096, 2000);
        engine.end_stroke();
        EXPECT_EQ(normal->dabs.size(), c.dabs) << c.size;
        for (const DrawnDab& d : normal->dabs) EXPECT_EQ(d.x, 50);
    }
}

// The opacity floor n2 x n29 / 100 is real: n2 83 and n29 50 give 41.5 where the pressure
// curve gives nothing.
TEST_F(EngineTest, OpacityFloorKeepsItsFraction) {
    brush().set_pressure_flags_text("\x94Z\x93x", false);  // opacity by pressure
    set(2, 83);
    set(29, 50);
    stroke({{20, 20, 1}, {60, 20, 1}});
    ASSERT_FALSE(normal->dabs.empty());
    EXPECT_EQ(normal->dab_opacity, 41.5);
}

// The chord direction is -acos(dx / L) when dy >= 0 and acos(dx / L) when dy < 0: for (3, 4)
// that is -0.9272952180016123, one bit from -atan2(4, 3).
TEST_F(EngineTest, ChordDirectionIsTheArcCosineOfItsRun) {
    const double c = std::acos(0.6), d = std::acos(-0.6);
    const struct {
        double dx, dy, expected;
    } cases[] = {{3, 4, -c}, {3, -4, c}, {-3, 4, -d}, {-3, -4, d}, {5, 0, -0.0}, {-5, 0, -std::acos(-1.0)}, {0, 5, -std::acos(0.0)}};
    EXPECT_NE(-std::atan2(4.0, 3.0), -c) << "the case tells the two formulas apart";
    for (const auto& k : cases) {
        normal->dabs.clear();
        stroke({{50, 50, 4096}, {50 + k.dx, 50 + k.dy, 4096}});
        EXPECT_EQ(normal->direction(), k.expected) << k.dx << "," << k.dy;
    }
}

TEST_F(EngineTest, StrokeInsideASelectionPaintsOnlyTheSelectedPixels) {
    c_bitmap<unsigned char> mask(pic.cols * 64, pic.rows * 64);
    for (int y = 0; y < pic.rows * 64; ++y)
        for (int x = 0; x < pic.cols * 64; ++x) mask.row(y)[x] = x < 40 ? 255 : 0;
    pic.set_selection_mask(mask);
    brush().set_size(10, false);
    stroke(line(20, 30, 70, 30, 6));
    EXPECT_EQ(pixel(30, 30)[3], 255);
    EXPECT_EQ(pixel(30, 30)[0], 200);
    EXPECT_EQ(pixel(50, 30)[3], 0);
}

TEST_F(EngineTest, ABrushWithoutTypeOpensAndClosesTheStroke) {
    set(22, 51);
    const int depth = pic.undo_stacks().undo.size();
    stroke(line(10, 10, 60, 10, 4));
    EXPECT_TRUE(normal->dabs.empty());
    EXPECT_EQ(pic.undo_stacks().undo.size(), depth + 1);
    EXPECT_EQ(pic.paint_kind, 0);
}

TEST_F(EngineTest, ReplayDrawsWithTheCurrentTypeAndTheRecordsBrushAndColourWithoutSnapping) {
    layer->vector_flags[0] = 1;
    set(3, 20);
    stroke(line(20, 20, 80, 20, 5));
    ASSERT_EQ(layer->strokes.size(), 1);
    c_pen_points* record = layer->strokes.at(0);
    record->brush->set_size(12, false);
    mgr->set_param(record->brush, 22, 10);  // recorded with the particle type
    // Another brush, colour and a ruler shown now.
    brush().set_size(3, false);
    set(22, 999);
    set_selected_color(Rgb{1, 2, 3});
    pic.ruler_shown = 1;
    engine.ruler_kind = 1;
    engine.ruler_p0[0] = engine.ruler_p1[0] = 5;
    engine.ruler_p0[1] = 0, engine.ruler_p1[1] = 100;
    set(22, 1);  // the current brush's type draws
    normal->dabs.clear();
    engine.replay_recorded_stroke(&pic, nullptr, record);
    ASSERT_FALSE(normal->dabs.empty());
    for (const DrawnDab& d : normal->dabs) {
        EXPECT_GE(d.x, 20);  // not moved onto the ruler at x = 5
        EXPECT_EQ(d.radius, 6);
    }
    ASSERT_EQ(layer->strokes.size(), 2);
    const c_pen_points* again = layer->strokes.at(1);
    EXPECT_EQ(again->color[2], 200 * 256);
    EXPECT_EQ(again->brush->size(), 12);
    EXPECT_EQ(again->brush->param(22).as_int, 10);
    EXPECT_EQ(again->recorded.at(0)->x, 20);
    EXPECT_EQ(engine.brush, nullptr);
    pic.ruler_shown = 0;
}

TEST_F(EngineTest, VectorRenderingLeavesNoRecordingForTheNextStroke) {
    layer->vector_flags[0] = 1;
    c_pen_points record;
    record.path = new vec::Path;
    record.path->items.resize(2);
    record.path->items[0].anchor = {20, 20};
    record.path->items[0].out = {30, 20};
    record.path->items[1].in = {50, 20};
    record.path->items[1].anchor = {60, 20};
    for (auto& item : record.path->items) std::fill(std::begin(item.pressure), std::end(item.pressure), 4096.0);
    record.color[2] = 255 * 256;
    EXPECT_NE(engine.render_vector_stroke(&pic, nullptr, &record), nullptr);  // the layer owns it
    EXPECT_FALSE(normal->dabs.empty());
    EXPECT_EQ(engine.recording, nullptr);
    EXPECT_EQ(pic.paint_kind, 0);
    EXPECT_EQ(selected_color().r, 200);
    layer->vector_flags[0] = 0;
    stroke(line(10, 10, 60, 10, 4));
    EXPECT_EQ(layer->strokes.size(), 0);
    // A recording left by an operation that never ended reaches no later stroke either.
    engine.recording = std::make_unique<c_pen_points>();
    stroke(line(10, 10, 60, 10, 4));
    EXPECT_EQ(layer->strokes.size(), 0);
    EXPECT_EQ(engine.recording, nullptr);
}

// A top-level window titled like the recorder program, counting the stroke notices it receives.
class RecorderWindow {
public:
    explicit RecorderWindow(const char* title) {
        static const bool registered = [] {
            WNDCLASSA wc{0, count, 0, 0, GetModuleHandleA(nullptr), nullptr, nullptr, nullptr, nullptr, "kv_recorder_test"};
            return RegisterClassA(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        window = CreateWindowExA(0, "kv_recorder_test", title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        notices() = 0;
        forget_recorder_window();
    }
    ~RecorderWindow() {
        DestroyWindow(window);
        forget_recorder_window();
    }
    static int& notices() {
        static int n = 0;
        return n;
    }

private:
    static LRESULT WINAPI count(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == kRecorderStrokeMessage) ++notices();
        return DefWindowProcA(w, m, wp, lp);
    }
    HWND window;
};

TEST_F(EngineTest, RecorderHearsOfEachStrokeOnceAndOfNoRendering) {
    {
        RecorderWindow recorder("KovralRecorder");
        layer->vector_flags[0] = 1;
        stroke(line(20, 20, 80, 20, 5));
        EXPECT_EQ(recorder.notices(), 1);
        set(22, 51);  // a stroke that draws nothing still ends
        stroke(line(20, 20, 80, 20, 5));
        EXPECT_EQ(recorder.notices(), 2);
        set(22, 1);
        ASSERT_EQ(layer->strokes.size(), 1);
        engine.replay_recorded_stroke(&pic, nullptr, layer->strokes.at(0));
        EXPECT_EQ(recorder.notices(), 3);
        c_pen_points record;
        engine.render_vector_stroke(&pic, nullptr, &record);
        EXPECT_EQ(recorder.notices(), 3);
    }
    // A window whose title only begins with the recorder's is not the recorder.
    RecorderWindow other("KovralRecorder2");
    stroke(line(20, 20, 80, 20, 5));
    EXPECT_EQ(other.notices(), 0);
}

// A stroke opens the tiles it paints also where the stroke before it ended, which opened them in
// its own paint operation, and on another picture at the same place.
TEST_F(EngineTest, EveryStrokeOpensTheTilesItPaints) {
    const Samples there = line(20, 20, 230, 170, 30), back = line(230, 170, 20, 20, 30);
    stroke(there);
    const std::array<int, 4> end = pixel(228, 168), start = pixel(22, 22);
    EXPECT_GT(end[3], 0);
    set_selected_color(Rgb{0, 0, 255});
    stroke(back);
    EXPECT_NE(pixel(228, 168), end);
    EXPECT_NE(pixel(22, 22), start);
    pic.undo();
    EXPECT_EQ(pixel(228, 168), end);

    Pic other(get_tile_mgr(), 256, 192);
    Layer* other_layer = other.layers.insert_new_layer(0);
    other.rebuild_tree();
    other.set_current_layer(other_layer);
    engine.begin_stroke(&other, nullptr, PAINT_BRUSH);
    engine.pen_down(there[0][0], there[0][1], 4096, 1);
    for (size_t i = 1; i < there.size(); ++i) engine.pen_move(there[i][0], there[i][1], 4096, 1.0 + i);
    engine.pen_up(there.back()[0], there.back()[1], 4096, 40);
    engine.end_stroke();
    uint8_t out[4];
    other_layer->pixel_at(out, 22, 22);
    EXPECT_EQ(out[2], 255);
    EXPECT_GT(out[3], 0);
}

// Every byte of the working sheet, row by row.
std::string sheet_bytes(const Pic& pic) {
    const be_bitmap* sheet = pic.sheet_bitmap();
    std::string out;
    for (int y = 0; y < sheet->height; ++y)
        out.append(reinterpret_cast<const char*>(sheet->row(y)), sheet->width * sizeof(be_cell));
    return out;
}

// Flushing puts back every cell drawn over since the checkpoint, whole (colour, coverage and
// the rest), over paint that was there before: with moves that reach into a block again from
// each side after its first dabs, with and without smoothing and blur, checkpoint after
// checkpoint in one stroke.
TEST_F(EngineTest, FlushPutsBackEveryCellDrawnSinceTheCheckpoint) {
    struct Case {
        const char* name;
        int smoothing, blur;
    };
    const Case cases[] = {{"plain", 0, 0}, {"smoothed", 1, 0}, {"blurred", 0, 60}, {"smoothed and blurred", 1, 60}};
    const Samples rounds[] = {
        {{140, 70, 3000}, {150, 140, 1500}, {60, 150, 4096}, {50, 40, 2500}, {120, 30, 4096}, {130, 90, 1000}},
        {{70, 70, 4096}, {20, 120, 2000}, {200, 170, 4096}, {240, 20, 3000}},
    };
    brush().set_size(14, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(12, c.smoothing);
        set(18, c.blur);
        stroke(line(5, 100, 250, 100, 8));
        stroke(line(100, 5, 100, 185, 8));
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        // The whole sheet comes in first: a block the moves bring in later was not there to keep.
        pic.touch_rect(0, 0, pic.width, pic.height);
        engine.pen_down(100, 60, 4096, 1);
        engine.pen_move(110, 62, 4096, 2);
        double time = 3;
        for (const Samples& round : rounds) {
            engine.save_stroke_checkpoint();
            const std::string at_checkpoint = sheet_bytes(pic);
            for (const auto& s : round) engine.pen_move(s[0], s[1], s[2], time++);
            EXPECT_FALSE(sheet_bytes(pic) == at_checkpoint);
            engine.restore_stroke_checkpoint();
            engine.flush_stroke_tiles();
            EXPECT_TRUE(sheet_bytes(pic) == at_checkpoint);
            engine.pen_move(112, 64, 4096, time++);
        }
        engine.pen_up(112, 64, 4096, time);
        engine.end_stroke();
    }
}

// A refresh during a stroke re-composites what a full re-composite would: after each one, a full
// one finds nothing left to do (no composite pixel and no tile version changes), also after a
// checkpoint's tail was drawn and put back, and with the stroke crossing tile rows and columns.
TEST_F(EngineTest, RefreshLeavesNothingForAFullRecomposite) {
    const auto composite = [&] {
        return std::string(reinterpret_cast<const char*>(pic.composite->bits),
                           size_t(pic.composite->stride) * (pic.height + 3));
    };
    const auto versions = [&] {
        std::vector<uint32_t> out;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) out.push_back(pic.tile_version(col, row));
        return out;
    };
    const std::string blank = composite();
    int step = 0;
    const auto refresh = [&] {
        SCOPED_TRACE(step);
        engine.refresh_picture();
        const std::string seen = composite();
        const std::vector<uint32_t> seen_versions = versions();
        pic.recomposite_all();
        EXPECT_TRUE(composite() == seen);
        EXPECT_TRUE(versions() == seen_versions);
    };
    set(12, 1);
    brush().set_size(14, false);
    Samples samples;
    for (int i = 0; i < 60; ++i) samples.push_back({10 + 4.0 * i, 96 + 80 * std::sin(i / 9.0), 1500 + 40.0 * i});
    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    engine.pen_down(samples[0][0], samples[0][1], samples[0][2], 1);
    for (step = 1; step < int(samples.size()); ++step) {
        engine.pen_move(samples[step][0], samples[step][1], samples[step][2], 1.0 + step);
        if (step % 10 == 4) engine.save_stroke_checkpoint();
        if (step % 10 == 8) {
            engine.restore_stroke_checkpoint();
            engine.flush_stroke_tiles();
        }
        refresh();
    }
    engine.pen_up(samples.back()[0], samples.back()[1], samples.back()[2], 100);
    refresh();
    engine.end_stroke();
    EXPECT_FALSE(composite() == blank);
}

// A thread's processor time that finds 8 ms gone at every read: a share is spent after one group.
uint64_t spent_at_each_read_us() {
    static uint64_t now = 0;
    return now += 8000;
}

class LargeEngineTest : public EngineTest {
protected:
    LargeEngineTest() : EngineTest(2048, 2048) {}

    // The layer's tiles' bytes and the composite's.
    std::vector<std::string> painted_bytes() const {
        std::vector<std::string> out;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                const c_tile_rgba_read view(layer->image->base->tile(col, row));
                out.emplace_back(view.empty() ? "" : std::string(reinterpret_cast<const char*>(view.pixels()), view.length()));
            }
        out.emplace_back(reinterpret_cast<const char*>(pic.composite->bits), size_t(pic.composite->stride) * (pic.height + 3));
        return out;
    }

    // Whether paint(true), its refreshes paced on a thread that finds a share spent at every
    // read, leaves the bytes that paint(false), refreshed whole, leaves after an undo.
    bool starved_paint_as_whole(const std::function<void(bool paced)>& paint) {
        const kvplatform::thread_cpu_source old = kvplatform::set_thread_cpu_source(spent_at_each_read_us);
        paint(true);
        kvplatform::set_thread_cpu_source(old);
        const std::vector<std::string> paced = painted_bytes();
        pic.undo();
        paint(false);
        return painted_bytes() == paced;
    }
};

// The thread's processor time on a machine where writing a tile back from the sheet takes 100 us
// and re-compositing one 250 us, and nothing else takes any: the work the picture has done. The
// clock does not move on its own, so a share of the clock would never end.
const Pic* g_timed_pic = nullptr;
uint64_t tile_work_cpu_us() {
    uint64_t us = 0;
    for (int row = 0; row < g_timed_pic->rows; ++row)
        for (int col = 0; col < g_timed_pic->cols; ++col)
            us += 100 * uint64_t{g_timed_pic->tile_info(col, row).change_count} + 250 * uint64_t{g_timed_pic->tile_version(col, row)};
    return us;
}
DWORD still_clock() { return 1000; }

// The picture's clocks replaced by tile_work_cpu_us (or another processor time that counts it)
// and still_clock while it lives.
class TileWorkClocks {
public:
    explicit TileWorkClocks(const Pic& pic, kvplatform::thread_cpu_source cpu = tile_work_cpu_us)
        : old_cpu_((g_timed_pic = &pic, kvplatform::set_thread_cpu_source(cpu))),
          old_clock_(kvplatform::set_time_source(still_clock)) {}
    ~TileWorkClocks() {
        kvplatform::set_thread_cpu_source(old_cpu_);
        kvplatform::set_time_source(old_clock_);
        g_timed_pic = nullptr;
    }
    TileWorkClocks(const TileWorkClocks&) = delete;
    TileWorkClocks& operator=(const TileWorkClocks&) = delete;

private:
    kvplatform::thread_cpu_source old_cpu_;
    kvplatform::time_source old_clock_;
};

// A stroke of four passes across the picture, the first along the top tile row, not ended: some
// 140 tiles owed, whose flush alone takes more than a share. The time of its last sample.
double paint_four_passes(BrushEngine& engine, Pic& pic) {
    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    engine.pen_down(8, 32, 4096, 1);
    double time = 1;
    for (const double y : {32.0, 600.0, 1100.0, 1600.0}) {
        const bool rightward = y != 600.0 && y != 1600.0;
        for (int i = 0; i <= 128; ++i)
            engine.pen_move(rightward ? 8 + 16 * i : 2040 - 16 * i, y, 4096, ++time);
    }
    return time;
}

// A refresh within a share of the thread's processor time writes the sheet back and re-composites
// the painted tiles a group at a time, in the order they were painted, and leaves the rest owed: a
// backlog of painting, its flush included, is shown a part at a time, no call holding the thread
// more than 16 ms of its time, each showing some of it, until nothing is owed and the composite
// is what one whole re-composite makes of it.
TEST_F(LargeEngineTest, ARefreshWithinAShareFlushesAndRecompositesThePaintedTilesAPartAtATime) {
    set(12, 1);
    brush().set_size(12, false);
    const auto versions = [&] {
        std::vector<uint32_t> out;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) out.push_back(pic.tile_version(col, row));
        return out;
    };
    double time = paint_four_passes(engine, pic);
    {
        const TileWorkClocks clocks(pic);
        bool owed = true;
        int calls = 0;
        while (owed) {
            SCOPED_TRACE(calls);
            const std::vector<uint32_t> before = versions();
            const uint64_t cpu = tile_work_cpu_us();
            owed = pic.recomposite_changed(8000);
            EXPECT_LE(tile_work_cpu_us() - cpu, 16000u) << "a refresh holds the thread";
            const std::vector<uint32_t> after = versions();
            int changed = 0, top_row = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                changed += after[i] != before[i];
                top_row += after[i] != before[i] && i < size_t(pic.cols);
            }
            EXPECT_GT(changed, 0) << "each refresh shows some of the stroke";
            if (calls == 0) {
                EXPECT_EQ(top_row, changed) << "the stroke's first tiles go first";
            }
            ASSERT_LT(++calls, 40) << "tiles stay owed";
        }
        EXPECT_GE(calls, 3);
    }
    const std::string seen(reinterpret_cast<const char*>(pic.composite->bits), size_t(pic.composite->stride) * (pic.height + 3));
    const std::vector<uint32_t> seen_versions = versions();
    pic.recomposite_all();
    EXPECT_TRUE(seen == std::string(reinterpret_cast<const char*>(pic.composite->bits),
                                    size_t(pic.composite->stride) * (pic.height + 3)));
    EXPECT_TRUE(versions() == seen_versions) << "a whole re-composite finds nothing owed";
    engine.pen_up(8, 1600, 4096, ++time);
    engine.end_stroke();
}

// The paced refreshes of a stroke that comes back over its tiles, each writing back and
// re-compositing a group however little time the thread finds and leaving the rest owed, leave the layer and the composite the bytes
// that whole refreshes leave.
TEST_F(LargeEngineTest, RefreshesWithinASharePaintTheBytesWholeRefreshesPaint) {
    set(12, 1);
    brush().set_size(12, false);
    const auto versions_sum = [&] {
        uint64_t sum = 0;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) sum += pic.tile_version(col, row);
        return sum;
    };
    const auto paint = [&](bool paced) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.pen_down(8, 32, 4096, 1);
        double time = 1;
        // Refreshed after every second pass: more tiles wait than a group takes.
        int pass = 0;
        for (const double y : {32.0, 600.0, 48.0, 620.0, 300.0, 40.0}) {
            const bool rightward = ++pass % 2 == 1;
            for (int i = 0; i <= 128; ++i)
                engine.pen_move(rightward ? 8 + 16 * i : 2040 - 16 * i, y, 4096, ++time);
            if (pass % 2 == 1)
                continue;
            if (!paced) {
                engine.refresh_picture();
                continue;
            }
            const uint64_t shown = versions_sum();
            engine.refresh_picture_in_frame();
            engine.run_held_refresh();
            EXPECT_NE(versions_sum(), shown) << "a refresh on a starved thread shows nothing";
        }
        engine.pen_up(8, 40, 4096, ++time);
        engine.end_stroke();
    };
    EXPECT_TRUE(starved_paint_as_whole(paint));
}

// A thread's processor time that finds two frames gone at every read.
uint64_t two_frames_at_each_read_us() {
    static uint64_t now = 0;
    return now += 40000;
}

// A refresh a backlog's own move makes while it is painted leaves the smoothing's provisional tail
// undrawn: the moves after it put the tail back at once, so drawing it would add the painting of
// several moves to the refresh for nothing. The refreshes queued behind the backlog draw it, a
// share at a time, so the stroke shows up to the pen once the program has caught up. The stroke's
// first refresh draws it: until the smoothing's window has filled, the tail is all of the stroke.
TEST_F(EngineTest, ABacklogsOwnRefreshLeavesTheProvisionalTailToTheRefreshAfterIt) {
    set(12, 1);
    brush().set_size(8, false);
    // Every move's painting takes two frames of the thread's time: each move's handler refreshes.
    const kvplatform::thread_cpu_source old = kvplatform::set_thread_cpu_source(two_frames_at_each_read_us);
    // A stroke's moves, refreshed first or not, then a tail kept after a checkpoint; whether the
    // refresh the painting's time asks for draws the tail.
    const auto backlog_refresh_draws_tail = [&](bool refreshed_before, double y) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        double time = 1;
        engine.pen_down(20, y, 4096, time);
        for (const auto& s : line(30, y, 100, y, 8)) engine.pen_move(s[0], s[1], s[2], ++time);
        if (refreshed_before) {
            engine.refresh_picture_in_frame();
            engine.run_held_refresh();
        }
        engine.save_stroke_checkpoint();
        engine.begin_provisional_tail();
        for (const auto& s : line(110, y, 180, y, 8)) engine.pen_move(s[0], s[1], s[2], ++time);
        engine.end_provisional_tail();
        normal->dabs.clear();
        engine.refresh_picture_in_frame();  // the painting took long: the move's own handler refreshes
        const bool drawn = !normal->dabs.empty();
        EXPECT_TRUE(drawn || pic.held_refresh) << "no refresh left for the tail";
        // Each refresh draws what of the tail its share allows, the rest held for the next.
        for (int runs = 0; runs < 20 && pic.held_refresh; ++runs) engine.run_held_refresh();
        EXPECT_FALSE(normal->dabs.empty());
        EXPECT_NEAR(normal->dabs.empty() ? 0 : normal->dabs.back().x, 180, 1.0) << "the stroke shown up to the pen";
        engine.pen_up(180, y, 4096, ++time);
        engine.end_stroke();
        return drawn;
    };
    EXPECT_TRUE(backlog_refresh_draws_tail(false, 40)) << "the stroke's first refresh";
    EXPECT_FALSE(backlog_refresh_draws_tail(true, 100)) << "a later refresh in a backlog";
    kvplatform::set_thread_cpu_source(old);
}

// The thread's processor time where each dab drawn takes a quarter of a millisecond, besides the
// tiles' work of tile_work_cpu_us.
const RecordingNormal* g_timed_dabs = nullptr;
uint64_t dab_and_tile_work_cpu_us() { return 250 * uint64_t{g_timed_dabs->dabs.size()} + tile_work_cpu_us(); }

// A stroke begun along `start` whose provisional tail, along `tail`, waits to be drawn, as a
// corrected feed leaves it.
void begin_stroke_with_tail(BrushEngine& engine, Pic& pic, const Samples& start, const Samples& tail, double& time) {
    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    engine.pen_down(start[0][0], start[0][1], start[0][2], time);
    for (size_t i = 1; i < start.size(); ++i) engine.pen_move(start[i][0], start[i][1], start[i][2], ++time);
    engine.save_stroke_checkpoint();
    engine.begin_provisional_tail();
    for (const auto& s : tail) engine.pen_move(s[0], s[1], s[2], ++time);
    engine.end_provisional_tail();
}

// The refreshes of a drag whose painting took more than half a frame, the first at once and the
// held ones after it until none is held (at most `most`), each expected to hold the thread for
// 16 ms of `cpu_us` at most; how many ran after the first.
int refresh_until_nothing_held(BrushEngine& engine, const Pic& pic, uint64_t (*cpu_us)(), int most) {
    uint64_t cpu = cpu_us();
    engine.refresh_picture_in_frame();
    EXPECT_LE(cpu_us() - cpu, 16000u) << "the first refresh holds the thread";
    int runs = 0;
    for (; runs < most && pic.held_refresh; ++runs) {
        SCOPED_TRACE(runs);
        cpu = cpu_us();
        engine.run_held_refresh();
        EXPECT_LE(cpu_us() - cpu, 16000u) << "a refresh holds the thread";
    }
    return runs;
}

// A refresh draws the smoothing's provisional tail within its share, with the sheet's flush and
// the re-composite: a tail longer than a share is drawn over several refreshes, none holding the
// thread more than 16 ms of its time, each leaving the rest held for the next, and the last shows
// the stroke up to the pen.
TEST_F(EngineTest, ARefreshDrawsTheProvisionalTailWithinItsShare) {
    set(12, 1);
    brush().set_size(8, false);
    g_timed_dabs = normal;
    const TileWorkClocks clocks(pic, dab_and_tile_work_cpu_us);
    double time = 1;
    begin_stroke_with_tail(engine, pic, line(20, 40, 100, 40, 9), line(110, 40, 230, 170, 30), time);
    const size_t painted = normal->dabs.size();
    EXPECT_GE(refresh_until_nothing_held(engine, pic, dab_and_tile_work_cpu_us, 40), 2) << "the tail drawn in one refresh";
    EXPECT_FALSE(pic.held_refresh) << "the tail never drawn whole";
    EXPECT_GT(normal->dabs.size(), painted + 40);
    EXPECT_NEAR(normal->dabs.empty() ? 0 : normal->dabs.back().x, 230, 1.0) << "the stroke shown up to the pen";
    engine.pen_up(230, 170, 4096, ++time);
    engine.end_stroke();
    g_timed_dabs = nullptr;
}

// Refreshes that draw the smoothing's provisional tails a share at a time, however little time the
// thread finds, leave the layer and the composite the bytes whole refreshes leave: what they drew
// of a tail goes with the checkpoint, as a whole tail does, and the next feed draws on from there.
TEST_F(LargeEngineTest, RefreshesDrawingTheProvisionalTailsAShareAtATimePaintTheBytesWholeRefreshesPaint) {
    set(12, 1);
    brush().set_size(12, false);
    Samples samples;
    for (int i = 0; i < 120; ++i) samples.push_back({30 + 14.0 * i, 400 + 300 * std::sin(i / 11.0), 1500 + 20.0 * i});
    // Fed as the view feeds a corrected stroke: every round puts the checkpoint back, settles the
    // moves up to the next, and keeps the moves of a tail after a new checkpoint; a refresh after
    // each round, which in the paced twin draws one move of the tail and leaves the rest.
    const auto paint = [&](bool paced) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.pen_down(samples[0][0], samples[0][1], samples[0][2], 1);
        for (size_t settled = 1; settled < samples.size(); settled += 6) {
            engine.restore_stroke_checkpoint();
            engine.flush_stroke_tiles();
            for (size_t i = settled; i < std::min(settled + 6, samples.size()); ++i)
                engine.pen_move(samples[i][0], samples[i][1], samples[i][2], 1.0 + i);
            engine.save_stroke_checkpoint();
            engine.begin_provisional_tail();
            for (size_t i = settled + 6; i < std::min(settled + 16, samples.size()); ++i)
                engine.pen_move(samples[i][0], samples[i][1], samples[i][2], 1.0 + i);
            engine.end_provisional_tail();
            if (!paced) {
                engine.refresh_picture();
                continue;
            }
            engine.refresh_picture_in_frame();
            engine.run_held_refresh();
        }
        engine.restore_stroke_checkpoint();
        engine.flush_stroke_tiles();
        engine.pen_up(samples.back()[0], samples.back()[1], samples.back()[2], 1000);
        engine.end_stroke();
    };
    // Both twins start where a stroke painted and undone leaves the engine and the sheet.
    paint(false);
    pic.undo();
    EXPECT_TRUE(starved_paint_as_whole(paint));
}

// Tile buffers taken from the system since the test's allocator was put in.
uint64_t g_tile_mallocs = 0;
void* counted_tile_malloc(std::size_t bytes) {
    ++g_tile_mallocs;
    return std::malloc(bytes);
}

// The thread's processor time where a tile buffer that comes from the system costs 5 ms of page
// faults when it is first written (a machine whose page faults are dear), besides the tiles' work.
uint64_t faulting_tile_work_cpu_us() { return tile_work_cpu_us() + 5000 * g_tile_mallocs; }

// The pool's free buffers held aside while it lives, and the tile allocator counted: every tile
// given a buffer meanwhile takes memory from the system.
class EmptiedTilePool {
public:
    explicit EmptiedTilePool(TileMgr& mgr) : mgr_(mgr), old_malloc_(set_tile_malloc(counted_tile_malloc)) {
        while (mgr.free_count(TILE_FULL) > 0) {
            held_.emplace_back();
            held_.back().kind = TILE_FULL;
            mgr.alloc_tile_buffer(&held_.back());
        }
        g_tile_mallocs = 0;
    }
    ~EmptiedTilePool() {
        set_tile_malloc(old_malloc_);
        for (Tile& tile : held_) mgr_.free_tile_buffer(&tile);
    }
    EmptiedTilePool(const EmptiedTilePool&) = delete;
    EmptiedTilePool& operator=(const EmptiedTilePool&) = delete;

private:
    TileMgr& mgr_;
    tile_malloc_fn old_malloc_;
    std::deque<Tile> held_;
};

// The sheet's flush within a share looks at the share after each tile whose buffer is new memory,
// not only after each group: a group of such tiles would hold the thread for far more than a share.
TEST_F(LargeEngineTest, AFlushWithinAShareStopsAtTheShareWhenItsTilesTakeNewMemory) {
    set(12, 1);
    brush().set_size(12, false);
    const EmptiedTilePool emptied(*layer->image->base->mgr());
    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    engine.pen_down(8, 32, 4096, 1);
    double time = 1;
    for (int i = 0; i <= 64; ++i) engine.pen_move(8 + 16 * i, 32 + 4 * i, 4096, ++time);
    {
        const TileWorkClocks clocks(pic, faulting_tile_work_cpu_us);
        bool owed = true;
        int calls = 0;
        while (owed) {
            SCOPED_TRACE(calls);
            const uint64_t cpu = faulting_tile_work_cpu_us();
            owed = pic.recomposite_changed(8000);
            EXPECT_LE(faulting_tile_work_cpu_us() - cpu, 16000u) << "a refresh holds the thread";
            ASSERT_LT(++calls, 60) << "tiles stay owed";
        }
        EXPECT_GE(calls, 3);
    }
    engine.pen_up(1032, 288, 4096, ++time);
    engine.end_stroke();
}

// The large pages of the watched sheet that came into memory, by a first touch or brought in,
// counted at each read, and the system's work they cost at g_sheet_page_us each: a page held at a
// read and not at the one before has come.
const be_bitmap* g_watched_sheet = nullptr;
std::vector<uint8_t> g_sheet_pages_held;
uint64_t g_sheet_pages_come = 0;
uint64_t g_sheet_page_us = 7000;
uint64_t g_sheet_pages_us = 0;
void count_sheet_pages_come() {
    const sheet_pages small(*g_watched_sheet);
    const size_t per_large = kLargePageBytes / small.page_bytes();
    g_sheet_pages_held.resize((small.size() + per_large - 1) / per_large);
    for (size_t large = 0; large < g_sheet_pages_held.size(); ++large) {
        bool held = false;
        for (size_t i = large * per_large; i < std::min(small.size(), (large + 1) * per_large) && !held; ++i)
            held = small.held(i);
        if (held && !g_sheet_pages_held[large]) {
            ++g_sheet_pages_come;
            g_sheet_pages_us += g_sheet_page_us;
        }
        g_sheet_pages_held[large] = held;
    }
}

// The thread's processor time where a large page of the sheet costs the system's work as it comes
// into memory (7 ms: a machine that compacts memory for each), besides the tiles' work.
uint64_t sheet_page_work_cpu_us() {
    count_sheet_pages_come();
    return tile_work_cpu_us() + g_sheet_pages_us;
}

// The sheet's pages held now are watched, none counted as come.
void watch_sheet_pages(const Pic& pic) {
    g_watched_sheet = pic.sheet()->bitmap;
    g_sheet_pages_held.clear();
    count_sheet_pages_come();
    g_sheet_pages_come = 0;
}

// A provisional tail whose moves each reach rows of the sheet that never held memory brings that
// memory in within the refreshes' shares, a large page at a time: no refresh holds the thread for
// the several pages one move would take at its first touch, and the last shows the stroke up to
// the pen.
TEST_F(LargeEngineTest, ARefreshBringsInTheSheetsMemoryForTheProvisionalTailWithinItsShare) {
    set(12, 1);
    brush().set_size(8, false);
    double time = 1;
    // The tail's eight moves span some 240 rows each, three large pages of this sheet's rows or more.
    begin_stroke_with_tail(engine, pic, line(100, 20, 180, 30, 9), line(190, 40, 400, 2000, 8), time);
    // The pages the stroke's start took are held already: none of them comes.
    watch_sheet_pages(pic);
    {
        const TileWorkClocks clocks(pic, sheet_page_work_cpu_us);
        refresh_until_nothing_held(engine, pic, sheet_page_work_cpu_us, 80);
        EXPECT_FALSE(pic.held_refresh) << "the tail never drawn whole";
        EXPECT_GE(g_sheet_pages_come, 12u) << "the tail reached too few new pages to show anything";
    }
    EXPECT_NEAR(normal->dabs.empty() ? 0 : normal->dabs.back().y, 2000, 1.0) << "the stroke shown up to the pen";
    engine.pen_up(400, 2000, 4096, ++time);
    engine.end_stroke();
    g_watched_sheet = nullptr;
}

// A refresh brings in a page of the sheet after its first piece of work only where its share has
// room for one at what pages cost so far, not whenever the share is not spent yet: with pages of
// 3 ms an 8 ms share takes two, with pages of 7 ms one (the page's cost measured by the refreshes
// before, or by the refresh's own first page).
TEST_F(LargeEngineTest, ARefreshBringsInAPageOfTheSheetOnlyWhereItsShareHasRoomForOne) {
    set(12, 1);
    brush().set_size(8, false);
    const struct {
        uint64_t page_us;
        double top, bottom;
        uint64_t pages_a_refresh;
    } cases[] = {{3000, 40, 1000, 2}, {7000, 1100, 2000, 1}};
    double time = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page_us);
        begin_stroke_with_tail(engine, pic, line(100, c.top - 20, 180, c.top - 10, 9), line(190, c.top, 400, c.bottom, 8), time);
        watch_sheet_pages(pic);
        g_sheet_page_us = c.page_us;
        uint64_t most = 0;
        {
            const TileWorkClocks clocks(pic, sheet_page_work_cpu_us);
            for (int runs = 0; runs < 80 && (runs == 0 || pic.held_refresh); ++runs) {
                const uint64_t come = g_sheet_pages_come;
                if (runs == 0)
                    engine.refresh_picture_in_frame();
                else
                    engine.run_held_refresh();
                most = std::max(most, g_sheet_pages_come - come);
            }
            EXPECT_FALSE(pic.held_refresh) << "the tail never drawn whole";
        }
        EXPECT_GE(g_sheet_pages_come, 4u) << "the tail reached too few new pages to show anything";
        EXPECT_EQ(most, c.pages_a_refresh) << "the most pages a refresh brought in";
        engine.pen_up(400, c.bottom, 4096, ++time);
        engine.end_stroke();
    }
    g_sheet_page_us = 7000;
    g_watched_sheet = nullptr;
}

// The four passes released as the freehand tool releases.
void paint_backlog_and_release(BrushEngine& engine, Pic& pic) {
    double time = paint_four_passes(engine, pic);
    engine.ending = 1;
    engine.pen_up(8, 1600, 4096, ++time);
    engine.flush_stroke_tiles();
    engine.end_stroke_in_frames();
}

// The release of a stroke drawn behind a backlog does not take all that is owed at once: it and
// each refresh after it hold the thread no more than 16 ms of its time, the picture painting
// until the last refresh, which ends the paint. The stroke is then one undo step, and the layer
// and composite are what a whole end makes of them. A stroke that owes little ends in its release.
TEST_F(LargeEngineTest, AReleaseBehindABacklogEndsTheStrokeOverRefreshesEachWithinItsShare) {
    set(12, 1);
    brush().set_size(12, false);
    const std::vector<std::string> blank = painted_bytes();
    {
        const TileWorkClocks clocks(pic);
        uint64_t cpu = tile_work_cpu_us();
        paint_backlog_and_release(engine, pic);
        int refreshes = 0;
        while (true) {
            SCOPED_TRACE(refreshes);
            EXPECT_LE(tile_work_cpu_us() - cpu, 16000u) << "a step of the stroke's end holds the thread";
            if (pic.paint_kind == 0)
                break;
            ASSERT_TRUE(pic.held_refresh) << "the stroke's end waits for nothing";
            EXPECT_TRUE(pic.stroke_end_waits);
            cpu = tile_work_cpu_us();
            engine.run_held_refresh();
            ASSERT_LT(++refreshes, 40) << "the stroke never ends";
        }
        EXPECT_GE(refreshes, 3);
        EXPECT_FALSE(pic.held_refresh);
        EXPECT_FALSE(pic.stroke_end_waits);
        EXPECT_EQ(engine.picture, nullptr);
    }
    const std::vector<std::string> ended = painted_bytes();
    pic.recomposite_all();
    EXPECT_TRUE(painted_bytes() == ended) << "the end left tiles owed";
    ASSERT_TRUE(pic.can_undo());
    pic.undo();
    pic.update_changed_tiles();
    EXPECT_TRUE(painted_bytes() == blank) << "the stroke is not one undo step";

    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    engine.pen_down(100, 100, 4096, 1);
    engine.pen_move(120, 100, 4096, 2);
    engine.ending = 1;
    engine.pen_up(120, 100, 4096, 3);
    engine.end_stroke_in_frames();
    EXPECT_EQ(pic.paint_kind, 0) << "a short stroke's end waited";
    EXPECT_FALSE(pic.held_refresh);
}

// Whatever needs the stroke closed finishes an end that waits, at once: the stroke's undo record
// is there before it, whole.
TEST_F(LargeEngineTest, WhatNeedsTheStrokeClosedFinishesAnEndThatWaits) {
    set(12, 1);
    brush().set_size(12, false);
    const std::vector<std::string> blank = painted_bytes();
    const struct {
        const char* what;
        std::function<void()> act;
        int undos;  // back to the blank picture
    } cases[] = {
        {"undo", [&] { pic.undo(); }, 0},
        {"the next stroke",
         [&] {
             engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
             engine.pen_down(100, 1900, 4096, 1);
             engine.end_stroke();
         },
         2},
        {"a gesture closed", [&] { engine.end_stroke(); }, 1},
        {"a new layer", [&] { EXPECT_NE(pic.new_layer(1), nullptr); }, 2},
        {"saving", [&] { pic.end_paint_if_painting(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const TileWorkClocks clocks(pic);
            paint_backlog_and_release(engine, pic);
            ASSERT_TRUE(pic.stroke_end_waits);
            EXPECT_TRUE(pic.can_undo()) << "undo is not offered for the stroke";
            c.act();
        }
        EXPECT_FALSE(pic.stroke_end_waits);
        EXPECT_EQ(pic.paint_kind, 0);
        for (int i = 0; i < c.undos; ++i) pic.undo();
        pic.update_changed_tiles();
        EXPECT_TRUE(painted_bytes() == blank);
        EXPECT_EQ(pic.layer_count(), 1);
    }
}

TEST_F(LargeEngineTest, FreehandStrokeIsOneUndoStepOfExactlyItsTiles) {
    set(12, 1);
    brush().set_size(12, false);
    std::vector<std::string> before;
    const auto snapshot = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                const c_tile_rgba_read view(layer->image->base->tile(col, row));
                out.emplace_back(view.empty() ? "" : std::string(reinterpret_cast<const char*>(view.pixels()), view.length()));
            }
        return out;
    };
    before = snapshot();
    Samples samples;
    for (int i = 0; i < 200; ++i)
        samples.push_back({300 + 6.0 * i, 1000 + 400 * std::sin(i / 20.0), 1024 + 15.0 * i});
    engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
    UndoPaintData* record = pic.paint_record;
    ASSERT_NE(record, nullptr);
    engine.pen_down(samples[0][0], samples[0][1], samples[0][2], 1);
    for (size_t i = 1; i < samples.size(); ++i) engine.pen_move(samples[i][0], samples[i][1], samples[i][2], 1.0 + i);
    engine.pen_up(samples.back()[0], samples.back()[1], samples.back()[2], 300);
    engine.end_stroke();
    const std::vector<std::string> after = snapshot();
    int changed = 0;
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            const size_t i = size_t(row) * pic.cols + col;
            if (after[i] != before[i]) {
                ++changed;
                EXPECT_TRUE(record->saved(col, row)) << col << "," << row;
            }
            if (!record->saved(col, row)) continue;
            // Every saved tile lies under a segment's rectangle: within its brush and margin.
            bool near = false;
            for (const DrawnDab& d : normal->dabs)
                near = near || (d.x + 16 >= col * 64 && d.x - 16 < col * 64 + 64 && d.y + 16 >= row * 64 && d.y - 16 < row * 64 + 64);
            EXPECT_TRUE(near) << col << "," << row;
        }
    EXPECT_GT(changed, 20);
    pic.undo();
    EXPECT_TRUE(snapshot() == before);
}

}  // namespace
