// The tablets: pressure from the device's range, the Wintab context and its two read modes, the
// cursors and the second device, the pointer tablet, and the hold-back, smoothing and
// correction that steady a stroke.
#include <gtest/gtest.h>

#include <QCursor>
#include <cmath>
#include <random>

#include "paint/base/geometry.h"
#include "paint/base/input_devices.h"
#include "paint/tools/tabletpc_tablet.h"
#include "platform/test_hooks.h"
#include "platform/win32_qt.h"
#include "platform/win32_monitor.h"
#include "tools/tablet_fixture.h"

using namespace paint;

namespace {

// Cursor 1 acts as the pen's tip and cursor 2 as its eraser, which also sets TPS_INVERT. The time
// is the 1234 that the fixture stamps, and a test finds the fixed azimuth and altitude again in
// the packets.
kvplatform::wintab_sample sample(LONG x, LONG y, UINT pressure, UINT cursor = 1)
{
    kvplatform::wintab_sample s;
    s.x = x;
    s.y = y;
    s.pressure = pressure;
    s.cursor = cursor;
    s.status = cursor == 2 ? TPS_INVERT : 0;
    s.azimuth = 450;
    s.altitude = 600;
    s.time = 1234;
    return s;
}

// Members are destroyed in reverse order, so the tablet goes before the widget whose window it was
// built on, and the settings go last.
class WintabTabletTest : public testing::Test {
protected:
    WintabTabletTest()
    {
        widget.resize(100, 100);
        tablet = std::make_unique<c_wintab_tablet>(kvplatform::window_for_widget(&widget));
        // The polls run in a message from when the samples happened.
        kvplatform::set_message_time_stamp(1234);
        kvplatform::stamp_message_time();
        kvplatform::set_message_time_stamp(std::nullopt);
    }
    // The device settings are shared and returned by reference, so a test that sets max_pressure
    // to 0 would pass it on to the next test without this reset.
    ~WintabTabletTest() override { kvplatform::wintab_device_settings() = kvplatform::wintab_device(); }
    // ASSERT_TRUE in a void helper leaves only the helper: a refused sample marks the test failed,
    // but the test body goes on.
    void queue(const kvplatform::wintab_sample& s) { ASSERT_TRUE(kvplatform::wintab_queue_sample(tablet->context, s)); }

    TabletSettings settings;
    QWidget widget;
    std::unique_ptr<c_wintab_tablet> tablet;
};

}  // namespace

// Raw pressure is scaled to 0..4095, so 1023 of 1023 gives 4095. The last argument marks a
// stroke's first packet: its pressure is limited to 0.1, a ceiling and not a fixed value, since a
// raw 0 still gives 0.
TEST(TabletPressure, FollowsTheDeviceRangeFromAZeroStart)
{
    EXPECT_EQ(c_tablet_base::pressure_of(1023, 1023, false), 4095);
    EXPECT_EQ(c_tablet_base::pressure_of(0, 1023, false), 0) << "-1 is raised to 0";
    EXPECT_EQ(c_tablet_base::pressure_of(1023, 1023, true), 0.1) << "every stroke starts from nothing";
    EXPECT_EQ(c_tablet_base::pressure_of(0, 1023, true), 0);
}

TEST_F(WintabTabletTest, TheContextAsksForEighthsOfAPixelWithYDownward)
{
    ASSERT_NE(tablet->context, nullptr) << "the platform's Wintab opened a context";
    EXPECT_EQ(tablet->out_org_x, 8 * GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(tablet->out_ext_x, 8 * GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(tablet->out_ext_y, -8 * GetSystemMetrics(SM_CYVIRTUALSCREEN));
    kvplatform::wintab_device_settings().max_pressure = 1023;
    tablet->begin_stroke();
    EXPECT_EQ(tablet->max_pressure, 1023) << "read from the pressure axis at each stroke";
}

TEST_F(WintabTabletTest, TabletCoordinatesTakeEveryPacketWithTheFirstHeldToZeroPressure)
{
    params::tablet_option_30005 = true;
    params::tablet_option_30010 = false;
    tablet->begin_stroke();
    // Raw 804 is 100.5 pixels and 404 is 50.5; the packet must report 100 and 50, so the fraction
    // is dropped and not rounded up.
    queue(sample(8 * 100 + 4, 8 * 50 + 4, 1023));
    queue(sample(8 * 101 + 4, 8 * 50 + 4, 1023));
    queue(sample(8 * 102 + 4, 8 * 50 + 4, 0));
    tablet->poll(0, 0);
    ASSERT_EQ(tablet->packet_count(), 3);
    EXPECT_EQ(tablet->count, 3);
    const c_packet& first = *tablet->packets[0];
    EXPECT_EQ(first.x, 100);
    EXPECT_EQ(first.y, 50);
    EXPECT_EQ(first.pressure, 0.1);
    EXPECT_EQ(first.orig_pressure, 0.1);
    EXPECT_EQ(tablet->packets[1]->pressure, 4095);
    EXPECT_EQ(tablet->packets[2]->pressure, 0);
    EXPECT_EQ(first.azimuth, 450);
    EXPECT_EQ(first.altitude, 600);
    EXPECT_EQ(first.time, 1234);
    EXPECT_EQ(first.cursor_id, kvplatform::wintab_device().tip_id) << "the cursor's physical id";
    EXPECT_EQ(tablet->altitude, 600) << "the current sample follows the packets";
    EXPECT_EQ(tablet_state().first_cursor_id, kvplatform::wintab_device().tip_id);
}

TEST_F(WintabTabletTest, TheScreenRectangleMapsTheOutputAreaOntoItself)
{
    params::tablet_option_30005 = true;
    params::tablet_option_30010 = true;
    params::tablet_value_30011 = 0;
    params::tablet_value_30012 = 0;
    // The last two values name the last pixel of the rectangle and not its size: from 0 to 800
    // there are 801 columns, so the far edge of the output area lands on 801, and likewise on 601
    // for 600.
    params::tablet_value_30013 = 800;
    params::tablet_value_30014 = 600;
    tablet->begin_stroke();
    queue(sample(tablet->out_org_x, tablet->out_org_y, 500));
    // out_ext_y is negative, so subtracting it moves down by the height of the output area.
    queue(sample(tablet->out_org_x + tablet->out_ext_x, tablet->out_org_y - tablet->out_ext_y, 500));
    tablet->poll(0, 0);
    ASSERT_EQ(tablet->packet_count(), 2);
    EXPECT_EQ(tablet->packets[0]->x, 0);
    EXPECT_EQ(tablet->packets[0]->y, 0);
    EXPECT_EQ(tablet->packets[1]->x, 801);
    EXPECT_EQ(tablet->packets[1]->y, 601);
}

TEST_F(WintabTabletTest, CursorModeUsesTheNewestPacketAtTheScreenCursor)
{
    // With this option off the packet takes its place from the screen cursor; the coordinates of
    // the queued samples play no part in the result.
    params::tablet_option_30005 = false;
    QCursor::setPos(40, 30);
    tablet->begin_stroke();
    queue(sample(0, 0, 100));
    queue(sample(8, 8, 200));
    queue(sample(16, 16, 1023));
    tablet->poll(0, 0);
    ASSERT_EQ(tablet->packet_count(), 1);
    const QPoint at = QCursor::pos();
    EXPECT_EQ(tablet->packets[0]->x, at.x());
    EXPECT_EQ(tablet->packets[0]->y, at.y());
    EXPECT_EQ(tablet->packets[0]->pressure, 4095) << "not the only packet read: no first-packet limit";
    // Alone in its poll, but not the first of the stroke, so it keeps its full pressure. The limit
    // needs both conditions, as the next stroke shows.
    queue(sample(0, 0, 1023));
    tablet->poll(0, 0);
    EXPECT_EQ(tablet->packets[1]->pressure, 4095);
    tablet->begin_stroke();
    queue(sample(0, 0, 1023));
    tablet->poll(0, 0);
    EXPECT_EQ(tablet->packets[0]->pressure, 0.1) << "the only packet of a new stroke";
}

TEST_F(WintabTabletTest, AnEraserAfterTheTipGoesAsideOnlyWithTheSecondDeviceSwitch)
{
    params::tablet_option_30005 = true;
    // The tip's two packets come first and give the stroke its cursor id. The eraser packet then
    // either joins them, for 3 and 0, or goes to other_packets, for 2 and 1.
    for (const bool second : {false, true}) {
        tablet_state().second_device = second;
        tablet->begin_stroke();
        queue(sample(80, 80, 0));
        queue(sample(88, 80, 700));
        queue(sample(96, 80, 700, 2));
        tablet->poll(0, 0);
        EXPECT_EQ(tablet_state().stroke_cursor_id, kvplatform::wintab_device().tip_id);
        EXPECT_EQ(tablet->packet_count(), second ? 2 : 3) << second;
        ASSERT_EQ(tablet->other_packets.size(), second ? 1 : 0) << second;
        if (second) {
            EXPECT_EQ(tablet->other_packets[0]->cursor_id, kvplatform::wintab_device().eraser_id);
            EXPECT_EQ(tablet->other_packets[0]->status & c_tablet::kPenButtonBit, c_tablet::kPenButtonBit);
        }
    }
    tablet->begin_stroke();
    EXPECT_EQ(tablet->other_packets.size(), 0) << "returned to the pool at the next stroke";
    // Three and not six: the second pass took its packets from those the first pass had given
    // back.
    EXPECT_EQ(tablet->pool.size(), 3);
}

TEST_F(WintabTabletTest, ADeviceWithoutPressureGivesNoPackets)
{
    params::tablet_option_30005 = true;
    // Has to come before begin_stroke, which reads the range. With a range of 0 there is nothing
    // to scale a pressure against, so the sample yields no packet.
    kvplatform::wintab_device_settings().max_pressure = 0;
    tablet->begin_stroke();
    queue(sample(8, 8, 0));
    tablet->poll(0, 0);
    EXPECT_EQ(tablet->packet_count(), 0);
}

TEST(TabletPcTablet, TakesThePointerPressureAtTheClientPoint)
{
    TabletSettings settings;
    QWidget widget;
    widget.move(30, 40);
    widget.show();
    c_tabletpc_tablet tablet(kvplatform::window_for_widget(&widget));
    pointer_pressure() = 1024;
    tablet.begin_stroke();
    tablet.add_point(1, 2, 4095);
    EXPECT_EQ(tablet.packet_count(), 0) << "no mouse path of its own";
    tablet.poll(5, 6);
    tablet.poll(7, 8);
    ASSERT_EQ(tablet.packet_count(), 2);
    // poll takes client coordinates while packets hold screen ones; moving the widget away from
    // the screen's corner keeps the two from agreeing by chance.
    POINT at{7, 8};
    ClientToScreen(tablet.owner, &at);
    EXPECT_EQ(tablet.packets[1]->x, at.x);
    EXPECT_EQ(tablet.packets[1]->y, at.y);
    EXPECT_EQ(tablet.packets[0]->pressure, 0.1);
    EXPECT_EQ(tablet.packets[1]->pressure, 4095);
    pointer_pressure() = 0;
    tablet.poll(7, 8);
    EXPECT_EQ(tablet.packets[2]->pressure, 0);
    // Set to full again because the value outlives this tablet and later tests would read the 0.
    pointer_pressure() = 1024;
}

// Hold-back and smoothing -------------------------------------------------------------------

TEST(TabletHoldBack, LevelOneHoldsAShortPathOfFewPacketsUntilThePenLifts)
{
    TabletSettings settings;
    // Holding needs both a short pending path, below 10 pixels, and a low packet count; either one
    // growing enough lets the next packet out.
    test_tablet t;
    t.start(1, 3, false);
    t.push(0, 0, 100);
    ASSERT_TRUE(t.next_packet()) << "the first packet comes out at once";
    EXPECT_EQ(t.x, 0);
    t.push(3, 0, 100);
    t.push(6, 0, 100);
    t.push(9, 0, 100);
    EXPECT_FALSE(t.next_packet()) << "9 pixels pending and n - r - 3 = 0 < 1: held";
    t.push(12, 0, 100);
    EXPECT_TRUE(t.next_packet()) << "the path reached 10 pixels";
    t.pen_down = false;
    int released = 0;
    while (t.next_packet())
        ++released;
    EXPECT_EQ(released, 3) << "a lifted pen releases everything";
    EXPECT_FALSE(t.next_packet());

    // Half-pixel steps leave 2.5 pixels pending, far below 10, so only the count can release: with
    // n = 6 and r = 1, n - r - 3 = 2, which is not below 1.
    test_tablet slow;
    slow.start(1, 3, false);
    for (int i = 0; i < 6; ++i)
        slow.push(i * 0.5, 0, 100);
    ASSERT_TRUE(slow.next_packet());
    EXPECT_TRUE(slow.next_packet()) << "4 packets wait beyond the read one: released though short";
}

// The level serves as an index into the table, so it must stay within 0 to 14; strength stays
// within 0 to 8. The flag chooses between the correction table and the plain one.
TEST(TabletHoldBack, OutOfRangeBrushLevelsAreClamped)
{
    test_tablet t;
    struct Case {
        int level, strength, want_level, want_strength;
    } cases[] = {{99, 42, 14, 8}, {-1, -3, 0, 0}, {15, 9, 14, 8}, {7, 5, 7, 5}};
    for (const Case& c : cases) {
        t.set_stroke_correction(c.level, c.strength, true);
        EXPECT_EQ(t.correction_index, c.want_level);
        EXPECT_EQ(t.smoothing_level, c.want_strength);
        EXPECT_EQ(&t.level(), &t.correction_levels[c.want_level]);
    }
    t.set_stroke_correction(3, 3, false);
    EXPECT_EQ(t.table, t.plain_levels);
}

TEST(TabletSmoothing, AStraightEvenLineStaysStraight)
{
    TabletSettings settings;
    // The plain smoothing along a slanted line; the correction along the axes, where the
    // corners' circles are never made up from parallel bisectors.
    struct Case {
        bool correction;
        double dx, dy;
    } cases[] = {{false, 3, 2}, {true, 3, 0}, {true, 0, 2.5}};
    for (const Case& c : cases) {
        test_tablet t;
        t.start(4, 8, c.correction);
        for (int i = 0; i < 30; ++i)
            t.push(10 + c.dx * i, 20 + c.dy * i, 1000 + 50 * i);
        // Lifted before the loop, as otherwise the hold-back would keep the last packets and fewer
        // than 30 would come out.
        t.pen_down = false;
        int handed = 0;
        while (c.correction ? t.correction_step() : t.next_packet()) {
            // The cross product of the line's direction and the offset from its start, which is 0
            // for any point on the line. Packets may slide along the line but not off it.
            EXPECT_NEAR(c.dy * (t.x - 10) - c.dx * (t.y - 20), 0, 1e-9) << c.correction << " " << handed;
            ++handed;
        }
        EXPECT_EQ(handed, 30);
    }
}

TEST(TabletCorrection, AStraightStrokeStaysStraightAtEveryStrength)
{
    // The position passes leave rounding noise on a straight line; a corner test that passes on
    // such points finds a centre billions of pixels away, which must not bend the line.
    TabletSettings settings;
    for (int strength = 0; strength <= 8; ++strength) {
        test_tablet t;
        t.start(4, strength, true);
        double worst = 0;
        for (int i = 0; i < 12; ++i) {
            t.push(249 + 10 * i, 299, i == 0 ? 0 : 4095);
            t.collect_corrected();
            // Goes over all packets after each arrival, since the passes can still move ones that
            // arrived earlier.
            for (int k = 0; k < t.packets.size(); ++k)
                worst = std::max(worst, std::fabs(t.packets[k]->y - 299));
        }
        EXPECT_LT(worst, 1e-6) << strength;
    }
}

TEST(TabletCorrection, CollinearPointsMakeNoCircle)
{
    TabletSettings settings;
    // Zero turns off the pull-back, so a movement of q2 could come only from the corner step.
    params::tablet_correction = 0;
    // q1, q2, q3 on one line and q0-q1-q2 straight: both angle tests pass, but the bisectors are
    // parallel, so q2 stays.
    c_packet q[4];
    const double at[4][2] = {{100, 0}, {103, 2}, {106, 4}, {112, 8}};
    for (int i = 0; i < 4; ++i) {
        q[i].x = q[i].orig_x = at[i][0];
        q[i].y = q[i].orig_y = at[i][1];
    }
    correct_corner(q[0], q[1], q[2], q[3], 1.0);
    EXPECT_EQ(q[2].x, 106) << "the bisectors' made-up meeting point (0, 153.25) lies as far from q0 as from q2";
    EXPECT_EQ(q[2].y, 4);
}

TEST(TabletCorrection, StrengthZeroMovesOnlyPressure)
{
    TabletSettings settings;
    test_tablet t;
    t.start(4, 0, true);
    // Uneven spacing and a y that alternates between 0 and 7 would show up any position smoothing.
    // The pressures vary too, so that the final check can tell a working pressure pass from a
    // correction that did nothing.
    const double xs[] = {0, 5, 9, 20, 22, 30, 41, 43};
    for (int i = 0; i < 8; ++i)
        t.push(xs[i], (i % 2) * 7, 500 + 300 * (i % 3));
    t.pen_down = false;
    int i = 0;
    bool pressure_moved = false;
    while (t.correction_step()) {
        EXPECT_EQ(t.x, xs[i]);
        EXPECT_EQ(t.y, (i % 2) * 7);
        pressure_moved |= t.pressure != 500 + 300 * (i % 3);
        ++i;
    }
    EXPECT_TRUE(pressure_moved);
}

TEST(TabletCorrection, DuplicatePointsGetNoCornerCorrection)
{
    // The last argument is the centre. When either of the other points lies on it there is no
    // direction to measure, and the answer is 0.
    EXPECT_EQ(angle_difference_about({1, 1}, {5, 2}, {1, 1}), 0);
    EXPECT_EQ(angle_difference_about({5, 2}, {1, 1}, {1, 1}), 0);
    EXPECT_NEAR(angle_difference_about({1, 0}, {0, 1}, {0, 0}), kPi / 2, 1e-15);
    // Angles run from 0 up to a full turn: a quarter turn the other way gives 3 pi / 2 and not -pi
    // / 2.
    EXPECT_NEAR(angle_difference_about({1, 0}, {0, -1}, {0, 0}), 3 * kPi / 2, 1e-15);
    TabletSettings settings;
    params::tablet_correction = 0;  // no pull-back either
    c_packet q[4];
    // q1 and q2 coincide, so the angle at q1 and the angle at q2 each have an arm of zero length.
    const double at[4][2] = {{0, 0}, {10, 0}, {10, 0}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        q[i].x = q[i].orig_x = at[i][0];
        q[i].y = q[i].orig_y = at[i][1];
    }
    correct_corner(q[0], q[1], q[2], q[3], 1.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].x, at[i][0]);
        EXPECT_EQ(q[i].y, at[i][1]);
    }
}

TEST(TabletCorrection, CollectingLeavesTheReadIndexAfterTheSettledPackets)
{
    TabletSettings settings;
    test_tablet t;
    t.start(4, 3, true);
    for (int i = 0; i < 12; ++i)
        t.push(i * 0.5, std::sin(i) * 0.2, 1000);  // 6 pixels: level 4 holds 14 packets
    EXPECT_EQ(t.collect_corrected(), 12);
    EXPECT_EQ(t.settled.size(), 1) << "only the first packet is settled so early";
    EXPECT_EQ(t.read_index, 1);
    EXPECT_EQ(t.settled.size() + t.tentative.size(), 12) << "the rest is tentative";
    EXPECT_EQ(t.correction_index, 4) << "the level is restored";
    t.advance_corrected();
    EXPECT_EQ(t.read_index, 1);
    t.pen_down = false;
    t.collect_corrected();
    // 11 and not 12: settled lists only what this call settled, as the first packet was handed out
    // earlier and the read index stood at 1.
    EXPECT_EQ(t.settled.size(), 11);
    EXPECT_EQ(t.tentative.size(), 0);
}

TEST(TabletCorrection, TheQuickCornerTestDecidesAsTheReference)
{
    // Random quadruples, and ones built at the two angle limits within rounding.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-50, 50);
    auto packet = [](double x, double y) {
        c_packet p;
        p.x = x;
        p.y = y;
        return p;
    };
    int corners = 0;
    for (int i = 0; i < 200000; ++i) {
        c_packet q[4];
        for (c_packet& p : q)
            p = packet(std::round(at(random) * (i % 3 ? 1 : 8)) / (i % 3 ? 1 : 8), at(random));
        // Every fifth quadruple continues q1-q2 straight on to q3, a case that random points
        // hardly ever give.
        if (i % 5 == 0)
            q[3] = packet(q[2].x + (q[2].x - q[1].x) * 0.7, q[2].y + (q[2].y - q[1].y) * 0.7);
        const bool want = is_corner_reference(q[0], q[1], q[2], q[3]);
        ASSERT_EQ(is_corner(q[0], q[1], q[2], q[3]), want) << i;
        corners += want;
    }
    int limit_corners = 0;
    // Around each limit 81 angles are tried, up to 4e-12 radians to either side, where rounding in
    // a quicker test would first give a different answer.
    for (const double limit : {0.34514567727426926, 2.761165418194154})
        for (int k = -40; k <= 40; ++k) {
            const double a = limit + k * 1e-13;
            const c_packet c = packet(0, 0), u = packet(10, 0), v = packet(10 * std::cos(a), 10 * std::sin(a));
            // q2 = c with q1 = u and q3 = v for the turn; q1 = c with q0 = u and q2 = v for the
            // straightness, the other test passing plainly.
            const c_packet beyond_u = packet(20, 0), beyond_v = packet(2 * v.x, 2 * v.y);
            EXPECT_EQ(is_corner(beyond_u, u, c, v), is_corner_reference(beyond_u, u, c, v)) << k;
            EXPECT_EQ(is_corner(u, c, v, beyond_v), is_corner_reference(u, c, v, beyond_v)) << k;
            limit_corners += is_corner_reference(beyond_u, u, c, v) + is_corner_reference(u, c, v, beyond_v);
        }
    EXPECT_GT(corners, 1000);
    EXPECT_GT(limit_corners, 40) << "the limits are met from both sides";
    // 2 limits, 81 angles and 2 tests give 324 results; more than 40 and fewer than 284 must be
    // corners, so neither answer can fill the whole run.
    EXPECT_LT(limit_corners, 4 * 81 - 40);
}

TEST(TabletCorrection, TheBlockPassesMatchThePlainPassesToTheBit)
{
    // Strokes with smooth runs, sharp turns, repeated points and a pen that lifts, at every
    // strength and at low and high levels, in both modes, stepped one packet at a time while
    // they arrive.
    TabletSettings settings;
    // One generator with a fixed seed runs through all the cases: each gets its own stroke, and a
    // failing one comes back on a rerun.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-3, 3);
    for (const bool correction : {true, false})
    for (const int level : {1, 4, 9, 14})
        for (int strength = 0; strength <= 8; ++strength) {
            SCOPED_TRACE(testing::Message() << "correction " << correction << " level " << level << " strength " << strength);
            params::tablet_correction = 5 + strength;
            test_tablet block, plain;
            block.start(level, strength, correction);
            plain.start(level, strength, correction);
            double x = 100, y = 100;
            for (int i = 0; i < 160; ++i) {
                if (i % 37 == 20) {
                    x += 25;  // a corner
                } else if (i % 23 != 5) {
                    // When neither branch runs, at i = 5, 28, 51 and so on, x and y stay as they
                    // were and the packet repeats the last point with a new pressure.
                    x += 2 + jitter(random);
                    y += 3 * std::sin(i * 0.2) + jitter(random);
                }
                const double p = 1000 + 500 * std::sin(i * 0.1);
                block.push(x, y, p);
                plain.push(x, y, p);
                if (i == 150)
                    block.pen_down = plain.pen_down = false;
                bool stepped = true;
                // Up to two steps per arrival let the reader catch up with packets held earlier;
                // both tablets must run dry at the same step.
                for (int k = 0; k < 2 && stepped; ++k) {
                    stepped = correction ? block.correction_step() : block.next_packet();
                    ASSERT_EQ(correction ? plain.correction_step_plain() : plain.next_packet_plain(), stepped);
                }
                ASSERT_EQ(block.read_index, plain.read_index);
                // Compares every stored packet and not just those handed out, because a pass may
                // already have altered the waiting ones.
                for (int j = 0; j < block.packets.size(); ++j) {
                    ASSERT_EQ(block.packets[j]->x, plain.packets[j]->x) << i << " " << j;
                    ASSERT_EQ(block.packets[j]->y, plain.packets[j]->y) << i << " " << j;
                    ASSERT_EQ(block.packets[j]->pressure, plain.packets[j]->pressure) << i << " " << j;
                }
            }
        }
}
