// The gesture navigation on a canvas view: the two-finger style (tool 26 and the multi-touch
// hand) with its shared gesture centre, and the pen-tilt tools with a tablet whose readings the
// test sets.
#include <cmath>

#include "canvas/canvas_fixture.h"
#include "paint/canvas/navigation_state.h"

namespace {

using namespace paint;

// The remainder lies between minus and plus half a turn, so two angles that differ by whole turns
// compare as equal: -M_PI / 2 against 3 * M_PI / 2 gives about 0.
double turn_gap(double a, double b) { return std::remainder(a - b, 2 * M_PI); }

// A tablet whose every poll reads the packet the test set.
class set_tablet : public c_tablet {
public:
    // The position arguments are ignored. A change to packet reaches latest only at the next poll,
    // so a test sets the packet before the press, move or release that should read it.
    void poll(int, int) override { latest = packet; }
    c_tablet_packet packet;
};

class GestureTest : public CanvasTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the view that receives the tablet belongs to the base
        // fixture.
        CanvasTest::SetUp();
        tablet = new set_tablet;
        view->tablet = tablet;
        // The gesture centre is shared state that outlives a test, so it is reset here and again
        // in TearDown; otherwise one test's centre would become the next one's pivot.
        gesture_centre() = gesture_centre_state{};
    }
    void TearDown() override
    {
        params::hand_multitouch = false;
        gesture_centre() = gesture_centre_state{};
        CanvasTest::TearDown();
    }

    // The picture point shown at a screen position. Taking it before and after a gesture tells
    // whether the view turned or zoomed about that position.
    std::array<double, 2> under(double x, double y)
    {
        double p[2];
        view->screen_to_picture(x, y, p);
        return {p[0], p[1]};
    }
    // Sets the platform's key state and the program's own modifier record together, so that code
    // reading either sees the same alt key.
    static void alt(bool down)
    {
        kvplatform::set_key_down(VK_MENU, down);
        held_modifiers().alt = down;
    }
    void pen(double pressure, int angle, int tilt)
    {
        tablet->packet.pressure = pressure;
        tablet->packet.values[0] = angle;
        tablet->packet.values[1] = tilt;
    }

    set_tablet* tablet = nullptr;
};

// The pointer starts 100 pixels right of the centre and moves to 200, so the zoom is 200 / 100 =
// 2. The second move keeps the distance at 200 and only changes the direction, which must turn the
// view and leave the zoom alone.
TEST_F(GestureTest, MultitouchWithAltZoomsByTheDistanceAndTurnsWithThePointer)
{
    select_tool(TOOL_MULTITOUCH);
    gesture_centre().x = 256;
    gesture_centre().y = 256;
    const auto pinned = under(256, 256);
    press(356, 256);
    // Alt goes down after the press, yet the zoom is still measured from the press's distance of
    // 100.
    alt(true);
    move(456, 256);
    EXPECT_NEAR(view->zoom, 2, 1e-12);
    EXPECT_EQ(view->angle, 0);
    // A quarter turn clockwise on screen about the centre.
    move(256, 456);
    EXPECT_NEAR(view->zoom, 2, 1e-12);
    EXPECT_NEAR(turn_gap(view->angle, -M_PI / 2), 0, 1e-12);
    EXPECT_NEAR(under(256, 256)[0], pinned[0], 1e-9);
    EXPECT_NEAR(under(256, 256)[1], pinned[1], 1e-9);
    ASSERT_TRUE(view->canvas_path);  // the guide from the centre to the pointer
    release(256, 456);
    EXPECT_FALSE(view->canvas_path && view->canvas_path->subpaths.size() > 0);
    // The release point becomes the next centre: y goes from 256 to 456, while x was 256 already.
    EXPECT_EQ(gesture_centre().x, 256);
    EXPECT_EQ(gesture_centre().y, 456);
    EXPECT_FALSE(gesture_centre().in_progress);
    EXPECT_FALSE(view->navigating);
    alt(false);
}

// The pointer makes the same clockwise quarter turn on screen as in the unmirrored test, at a
// constant 100 pixels, but the expected angle has the opposite sign.
TEST_F(GestureTest, MultitouchWithAMirroredViewTurnsTheOtherWay)
{
    select_tool(TOOL_MULTITOUCH);
    view->set_mirror_x(true);
    gesture_centre().x = 256;
    gesture_centre().y = 256;
    press(356, 256);
    alt(true);
    move(256, 356);
    EXPECT_NEAR(turn_gap(view->angle, M_PI / 2), 0, 1e-12);
    release(256, 356);
    alt(false);
}

// The pointer moves by (30, 10). The view's centre goes the opposite way, from (256, 256) to (226,
// 246), while the gesture centre goes with the pointer, from (300, 280) to (330, 290), and so
// keeps its picture point.
TEST_F(GestureTest, MultitouchWithoutAltPansAndTheCentreStaysOnItsPicturePoint)
{
    select_tool(TOOL_MULTITOUCH);
    gesture_centre().x = 300;
    gesture_centre().y = 280;
    const auto pinned = under(300, 280);
    press(200, 200);
    move(230, 210);
    EXPECT_EQ(view->centre_x, 226);
    EXPECT_EQ(view->centre_y, 246);
    EXPECT_EQ(gesture_centre().x, 330);
    EXPECT_EQ(gesture_centre().y, 290);
    EXPECT_EQ(view->tools->gesture.accumulated_pan[0], 30);
    const auto now_under = under(gesture_centre().x, gesture_centre().y);
    EXPECT_NEAR(now_under[0], pinned[0], 1e-9);
    EXPECT_NEAR(now_under[1], pinned[1], 1e-9);
    // A later zoom pivots on the same picture point.
    release(230, 210);
    // The centre is set again explicitly, so the zoom below does not depend on what the release
    // left there. The pointer then goes from 100 to 200 pixels away, which doubles the zoom about
    // the same picture point.
    gesture_centre().x = 330;
    gesture_centre().y = 290;
    press(430, 290);
    alt(true);
    move(530, 290);
    EXPECT_NEAR(view->zoom, 2, 1e-12);
    EXPECT_NEAR(under(330, 290)[0], pinned[0], 1e-9);
    EXPECT_NEAR(under(330, 290)[1], pinned[1], 1e-9);
    release(530, 290);
    alt(false);
}

TEST_F(GestureTest, MultitouchHandWithoutAStoredCentrePansFromTheViewCentreWithoutAGuide)
{
    params::hand_multitouch = true;
    // With no centre stored, the press takes the middle of the view, 256, and marks the gesture as
    // reset. Such a gesture only pans: the 30 pixels move the view but neither zoom nor show a
    // guide.
    forget_gesture_centre();
    hold_key(VK_SPACE);  // space selects the hand
    ASSERT_EQ(get_current_tool(), TOOL_HAND);
    press(200, 200);
    EXPECT_TRUE(gesture_centre().reset);
    EXPECT_EQ(gesture_centre().x, 256);
    move(230, 200);
    EXPECT_EQ(view->centre_x, 226);
    EXPECT_EQ(view->zoom, 1);
    EXPECT_FALSE(view->canvas_path);
    release(230, 200);
    // Space still held: the release leaves its point as the centre.
    EXPECT_EQ(gesture_centre().x, 230);
    // With that centre, space zooms and turns.
    press(330, 200);
    EXPECT_FALSE(gesture_centre().reset);
    move(430, 200);
    EXPECT_NEAR(view->zoom, 2, 1e-12);
    EXPECT_TRUE(view->canvas_path);
    // Space goes up before the release here; in the earlier release it was still held and the
    // centre was kept.
    release_keys();
    release(430, 200);
    EXPECT_GT(gesture_centre().x, kNoGestureCentreAbove);  // no space: no centre kept
    // A key release outside a gesture forgets the centre; inside one it does not.
    gesture_centre().x = 10;
    gesture_centre().in_progress = 1;
    forget_gesture_centre();
    EXPECT_EQ(gesture_centre().x, 10);
    gesture_centre().in_progress = 0;
    forget_gesture_centre();
    EXPECT_EQ(gesture_centre().x, 100000);
    EXPECT_EQ(gesture_centre().y, 100000);
}

// At full pressure each unit of tilt lost multiplies the zoom by 1.01, so a fall from 50 to 40
// gives 1.01 to the tenth, about 1.105.
TEST_F(GestureTest, TiltZoomFollowsTheTiltScaledByPressure)
{
    select_tool(TOOL_TILT_ZOOM);
    pen(4096, 0, 50);
    press(100, 100);
    move(101, 100);
    EXPECT_EQ(view->zoom, 1);
    pen(4096, 0, 40);
    move(102, 100);
    EXPECT_NEAR(view->zoom, std::pow(1.01, 10), 1e-12);
    // More than 10 pixels of travel starts the references afresh at the present zoom.
    const double zoom = view->zoom;
    pen(4096, 0, 30);
    move(120, 100);
    EXPECT_EQ(view->zoom, zoom);
    // The clock is moved on so that the release counts as a hold; a quick release would be a tap
    // and fit the view.
    now += 1000;
    release(120, 100);
    EXPECT_EQ(view->zoom, zoom);
    EXPECT_FALSE(view->navigating);
}

// The pen's angle rises by 300 and its tilt falls by 30. At both light pressures the view turns by
// the same -40 * M_PI / 750, about -0.168 radians, and the tilt has no effect.
TEST_F(GestureTest, TiltRotateZoomAtLightPressureTurnsButNeverZooms)
{
    select_tool(TOOL_TILT_ROTATE_ZOOM);
    for (double pressure : {20.0, 5.0}) {
        view->set_view(256, 256, 1, 0, false);
        pen(pressure, 100, 50);
        press(100, 100);
        pen(pressure, 400, 20);
        move(102, 101);
        EXPECT_EQ(view->zoom, 1) << pressure;
        EXPECT_NEAR(turn_gap(view->angle, -300 * 2 * M_PI * 20 / 750 / 300), 0, 1e-12) << pressure;
        now += 1000;
        release(102, 101);
    }
    // Harder, the tilt zooms.
    pen(300, 100, 50);
    press(100, 100);
    pen(300, 100, 40);
    move(101, 100);
    EXPECT_NEAR(view->zoom, std::pow(1.01, 10), 1e-12);
    now += 1000;
    release(101, 100);
}

// The cases bracket each tool's tap limit: 200 is a tap and 230 a hold for the rotate and zoom
// tools, while the combined tool still takes 230 as a tap and 260 as a hold.
TEST_F(GestureTest, TiltTapsFitOrResetAndHoldsLeaveTheView)
{
    struct Case {
        int tool;
        DWORD held_ms;
        bool tapped;
    };
    const Case cases[] = {
        {TOOL_TILT_ROTATE, 200, true},       {TOOL_TILT_ROTATE, 230, false},
        {TOOL_TILT_ZOOM, 200, true},         {TOOL_TILT_ZOOM, 230, false},
        {TOOL_TILT_ROTATE_ZOOM, 230, true},  {TOOL_TILT_ROTATE_ZOOM, 260, false},
    };
    for (const Case& c : cases) {
        select_tool(c.tool);
        // The starting view differs from the fitted one in centre, zoom and angle, so a tap that
        // did nothing cannot pass.
        view->set_view(300, 200, 1.5, 0.5, false);
        pen(4096, 0, 0);
        const auto released_on = under(150, 150);
        press(150, 150);
        now += c.held_ms;
        release(150, 150);
        const bool fitted = view->zoom == 0.8 && view->centre_x == 256 && view->centre_y == 256;
        if (!c.tapped) {
            EXPECT_EQ(view->zoom, 1.5) << c.tool;
            EXPECT_EQ(view->angle, 0.5) << c.tool;
        } else if (c.tool == TOOL_TILT_ROTATE) {
            // Back to 0 about the release point.
            EXPECT_EQ(view->angle, 0);
            EXPECT_NEAR(under(150, 150)[0], released_on[0], 1e-9);
            EXPECT_NEAR(under(150, 150)[1], released_on[1], 1e-9);
        } else {
            EXPECT_TRUE(fitted) << c.tool;
            // Fitting with the zoom tool keeps the angle of 0.5; the combined tool also turns the
            // view back to 0.
            EXPECT_EQ(view->angle, c.tool == TOOL_TILT_ZOOM ? 0.5 : 0) << c.tool;
        }
    }
}

// Angle and tilt both stay at 0. For a motion of (4, 3) the rotate tool at pressure 150 pans by
// (2, 1.5), and the other two by the whole motion.
TEST_F(GestureTest, WithoutOrientationTheTiltToolsOnlyPan)
{
    struct Case {
        int tool;
        double pressure;
        double follows;  // the share of the pen's motion the picture follows
    };
    for (const Case c : {Case{TOOL_TILT_ROTATE, 150, 0.5}, Case{TOOL_TILT_ZOOM, 150, 1},
                         Case{TOOL_TILT_ROTATE_ZOOM, 4096, 1}}) {
        select_tool(c.tool);
        view->set_view(256, 256, 1, 0, false);
        pen(c.pressure, 0, 0);
        press(100, 100);
        move(100, 100);  // the rotate tool's first move only takes the reference
        const double cx = view->centre_x, cy = view->centre_y;
        move(104, 103);
        EXPECT_NEAR(view->centre_x, cx - 4 * c.follows, 1e-9) << c.tool;
        EXPECT_NEAR(view->centre_y, cy - 3 * c.follows, 1e-9) << c.tool;
        EXPECT_EQ(view->zoom, 1) << c.tool;
        EXPECT_EQ(view->angle, 0) << c.tool;
        now += 1000;
        release(104, 103);
    }
}

// While the pen is in range the rotate tool measures its travel by the tablet's newest packet,
// not by the message: a pen that moved 50 pixels makes no click, though the mouse stayed.
TEST_F(GestureTest, ThePensTravelDecidesTheClickWhileItIsInRange)
{
    select_tool(TOOL_ROTATE);
    POINT origin{0, 0};
    // Packets hold screen coordinates while the messages use the window's, so the window's origin
    // is added to each packet.
    ClientToScreen(control->window, &origin);
    for (const bool in_range : {false, true}) {
        view->pen_in_range = in_range;
        view->set_angle(1.0, true);
        tablet->packet.x = origin.x + 300;
        tablet->packet.y = origin.y + 100;
        press(300, 100);
        tablet->packet.x = origin.x + 350;
        move(300, 100);
        release(300, 100);
        // A click turns the view back to 0. That happens only out of range, where the unmoved
        // messages count; in range the 50 pixels between packets make it a drag.
        EXPECT_EQ(view->angle == 0, !in_range) << in_range;
        EXPECT_EQ(view->tools->nav.drag_distance, in_range ? 50 : 0);
    }
    view->pen_in_range = false;
}

TEST(GestureGeometry, VectorAngleTiltZoomAndTheQuarterSnap)
{
    EXPECT_EQ(::vector_angle(0, 0), 0);
    EXPECT_EQ(::vector_angle(1, 0), 0);
    EXPECT_DOUBLE_EQ(::vector_angle(0, 1), M_PI / 2);
    EXPECT_DOUBLE_EQ(::vector_angle(0, -1), -M_PI / 2);
    EXPECT_DOUBLE_EQ(::vector_angle(-1, 0), M_PI);
    double expected = 2;
    // The product is built by repeated multiplication because the comparison is exact, and
    // std::pow could round differently.
    for (int i = 0; i < 10; ++i)
        expected *= 1.01;
    EXPECT_EQ(tilt_zoom_value(2, 50, 40, 1), expected);
    // A tilt that rises by 3 at half scale divides by 1.005 three times, giving about 1.970.
    expected = 2;
    for (int i = 0; i < 3; ++i)
        expected *= 1 / 1.005;
    EXPECT_EQ(tilt_zoom_value(2, 40, 43, 0.5), expected);
    EXPECT_EQ(tilt_zoom_value(2, 40, 40, 0.5), 2);
    // The snap goes to the nearest quarter, so 50 degrees becomes 90 and 44 becomes 0. The result
    // is also brought into one turn: 7 * M_PI / 2 + 0.2 gives 3 * M_PI / 2.
    EXPECT_NEAR(snap_quarter_turn(50 * M_PI / 180), M_PI / 2, 1e-12);
    EXPECT_NEAR(snap_quarter_turn(44 * M_PI / 180), 0, 1e-12);
    EXPECT_NEAR(snap_quarter_turn(-0.1), 0, 1e-12);
    EXPECT_NEAR(snap_quarter_turn(7 * M_PI / 2 + 0.2), 3 * M_PI / 2, 1e-12);
    const double c[2] = {0, 0}, right[2] = {1, 0}, down[2] = {0, 1};
    EXPECT_DOUBLE_EQ(angle_difference_about(right, down, c), M_PI / 2);
    // A point lying on the centre has no direction, and the difference is then 0.
    EXPECT_EQ(angle_difference_about(c, down, c), 0);
}

}  // namespace
