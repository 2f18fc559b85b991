// The navigation tools on a canvas view, driven with QTest input and the fixture's clock: the
// hand and its keys, the zoom and rotate tools, rectangle zoom, rotate to vertical, the centre
// tool, the held-key hand and rotate, the stale-message rule, and the routes that reach them.
#include <cmath>

#include "canvas/canvas_fixture.h"
#include "paint/canvas/navigation_state.h"
#include "paint/seams/app_tool_services.h"

namespace {

using namespace paint;

constexpr double kDegree = M_PI / 180;

// The signed difference of two angles, folded into (-pi, pi].
double angle_gap(double a, double b) { return std::remainder(a - b, 2 * M_PI); }

class NavigationTest : public CanvasTest {
protected:
    void TearDown() override
    {
        kvplatform::set_message_time_stamp(std::nullopt);
        space_scroll_option = false;
        CanvasTest::TearDown();
    }

    // The picture point under a client point.
    std::array<double, 2> under(double x, double y)
    {
        double p[2];
        view->screen_to_picture(x, y, p);
        return {p[0], p[1]};
    }
    // The client point at the given screen angle (degrees, y down) and radius around (256, 256).
    static QPoint around_centre(double degrees, double radius = 100)
    {
        return QPoint(256 + static_cast<int>(std::lround(radius * std::cos(degrees * kDegree))),
                      256 + static_cast<int>(std::lround(radius * std::sin(degrees * kDegree))));
    }
    void move_to(QPoint p) { move(p.x(), p.y()); }
    // A key as GetKeyState reports it, without telling the tool state (which would choose a
    // temporary tool for it).
    static void key(int virtual_key, bool down)
    {
        kvplatform::set_key_down(virtual_key, down);
        modifier_state& held = held_modifiers();
        if (virtual_key == VK_SHIFT)
            held.shift = down;
        if (virtual_key == VK_MENU)
            held.alt = down;
        if (virtual_key == VK_SPACE)
            held.space = down;
    }
};

// Each navigation tool the canvas view routes a gesture to changes the view as its own.
TEST_F(NavigationTest, EveryNavigationToolIsReachedByItsGesture)
{
    struct Row {
        int tool;
        bool changes_centre, changes_zoom, changes_angle;
    };
    const Row rows[] = {
        {TOOL_HAND, true, false, false},           {TOOL_ZOOM, true, true, false},
        {TOOL_ROTATE, false, false, true},         {TOOL_ROTATE_VERTICAL, true, false, true},
        {TOOL_CENTRE_VIEW, true, false, false},    {TOOL_ZOOM_IN, true, true, false},
        {TOOL_ZOOM_OUT, true, true, false},        {TOOL_MULTITOUCH, true, false, false},
        {TOOL_TILT_ZOOM, true, false, false},
    };
    for (const Row& row : rows) {
        select_tool(row.tool);
        view->set_view(256, 256, 1, 0, false);
        press(100, 100);
        move(160, 130);
        move(170, 140);
        now += 1000;  // a hold, not a tap or a click
        release(170, 140);
        EXPECT_EQ(view->centre_x != 256 || view->centre_y != 256, row.changes_centre) << row.tool;
        EXPECT_EQ(view->zoom != 1, row.changes_zoom) << row.tool;
        EXPECT_EQ(view->angle != 0, row.changes_angle) << row.tool;
        EXPECT_FALSE(view->navigating) << row.tool;
        EXPECT_EQ(view->press_tool, 0);
    }
}

TEST_F(NavigationTest, RotateToolResetsTheAngleOnAClick)
{
    select_tool(TOOL_ROTATE);
    struct Case {
        int travel;
        DWORD held_ms;
        bool resets;
    };
    // Quick and short; slow without movement; slow with movement; quick but 30 pixels.
    for (const Case c : {Case{5, 0, true}, Case{0, 1000, true}, Case{5, 500, false}, Case{30, 0, false}}) {
        view->set_angle(1.0, true);
        press(300, 100);
        if (c.travel)
            move(300 + c.travel, 100);
        now += c.held_ms;
        release(300 + c.travel, 100);
        EXPECT_EQ(view->angle == 0, c.resets) << c.travel << " " << c.held_ms;
        EXPECT_FALSE(view->navigating);
    }
}

TEST_F(NavigationTest, RotateToolWithShiftSnapsToQuarterTurnsAndKeepsItsPointWhileSnapped)
{
    select_tool(TOOL_ROTATE);
    press(356, 256);  // straight right of the centre
    key(VK_SHIFT, true);
    move_to(around_centre(-50));
    EXPECT_NEAR(angle_gap(view->angle, M_PI / 2), 0, 1e-12);
    const double kept[2] = {view->tools->nav.last_point[0], view->tools->nav.last_point[1]};
    move_to(around_centre(-55));  // snaps to the same quarter: ignored
    EXPECT_EQ(view->tools->nav.last_point[0], kept[0]);
    EXPECT_EQ(view->tools->nav.last_point[1], kept[1]);
    // Swept 50 degrees from the kept point: the next quarter.
    move_to(around_centre(-100));
    EXPECT_NEAR(angle_gap(view->angle, M_PI), 0, 1e-12);
    release(around_centre(-100).x(), around_centre(-100).y());
    key(VK_SHIFT, false);

    view->set_angle(0, true);
    press(356, 256);
    key(VK_SHIFT, true);
    move_to(around_centre(-44));
    EXPECT_EQ(view->angle, 0);
    release(around_centre(-44).x(), around_centre(-44).y());
}

// The snap ignores a move only when it lands exactly on the view's angle: from 3 pi/2, a move
// just past the start turns the view to -pi/2 (the same quarter, stored as 3 pi/2 again) and
// takes the point as the last one.
TEST_F(NavigationTest, RotateToolSnapIgnoresOnlyTheViewsOwnAngle)
{
    select_tool(TOOL_ROTATE);
    view->set_angle(3 * M_PI / 2, true);
    press(356, 256);
    key(VK_SHIFT, true);
    move(356, 254);
    EXPECT_NEAR(angle_gap(view->angle, 3 * M_PI / 2), 0, 1e-12);
    EXPECT_EQ(view->tools->nav.last_point[0], 356);
    EXPECT_EQ(view->tools->nav.last_point[1], 254);
    // 50 degrees further on from that point: the next quarter.
    move_to(around_centre(-51));
    EXPECT_NEAR(angle_gap(view->angle, 0), 0, 1e-12);
    release(around_centre(-51).x(), around_centre(-51).y());
    key(VK_SHIFT, false);
}

TEST_F(NavigationTest, RotateToolTurnsByTheMirrorParity)
{
    select_tool(TOOL_ROTATE);
    const auto turn = [this](bool mx, bool my) {
        view->set_mirror_x(mx);
        view->set_mirror_y(my);
        view->set_angle(1.0, true);
        press(356, 256);
        move_to(around_centre(-30));
        const double turned = angle_gap(view->angle, 1.0);
        now += 1000;
        release(around_centre(-30).x(), around_centre(-30).y());
        return turned;
    };
    const double plain = turn(false, false);
    EXPECT_NEAR(plain, 30 * kDegree, 0.01);
    EXPECT_NEAR(turn(true, true), plain, 1e-12);
    EXPECT_NEAR(turn(true, false), -plain, 1e-12);
    EXPECT_NEAR(turn(false, true), -plain, 1e-12);
}

TEST_F(NavigationTest, HandSwitchesToRotationWithAltAndBackToPanning)
{
    select_tool(TOOL_HAND);
    press(200, 200);
    move(210, 200);
    EXPECT_EQ(view->centre_x, 246);  // the picture follows the pointer
    key(VK_MENU, true);
    move(220, 200);  // only the anchor
    EXPECT_EQ(view->angle, 0);
    EXPECT_EQ(view->centre_x, 246);
    const auto anchored = under(220, 200);
    move(230, 200);
    EXPECT_NEAR(std::fabs(angle_gap(view->angle, 0)), M_PI / 20, 1e-12);
    EXPECT_NEAR(under(220, 200)[0], anchored[0], 1e-9);
    EXPECT_NEAR(under(220, 200)[1], anchored[1], 1e-9);
    key(VK_MENU, false);
    const double angle = view->angle, cx = view->centre_x, cy = view->centre_y;
    move(240, 200);  // back to panning: nothing on this move
    EXPECT_EQ(view->angle, angle);
    EXPECT_EQ(view->centre_x, cx);
    EXPECT_EQ(view->centre_y, cy);
    move(250, 200);
    EXPECT_NE(view->centre_x, cx);
    EXPECT_EQ(view->angle, angle);
    release(250, 200);
    EXPECT_FALSE(view->navigating || view->held_navigation);
}

TEST_F(NavigationTest, HandZoomsWithMuhenkanAboutWhereZoomingBegan)
{
    select_tool(TOOL_HAND);
    press(200, 200);
    kvplatform::set_key_down(VK_NONCONVERT, true);
    move(205, 205);
    EXPECT_EQ(view->zoom, 1);
    const auto anchored = under(205, 205);
    move(215, 215);
    EXPECT_NEAR(view->zoom, 1.21, 1e-12);
    EXPECT_NEAR(under(205, 205)[0], anchored[0], 1e-9);
    EXPECT_NEAR(under(205, 205)[1], anchored[1], 1e-9);
    release(215, 215);
}

TEST_F(NavigationTest, ZoomToolScalesByTheDistanceFromTheCentre)
{
    select_tool(TOOL_ZOOM);
    view->set_view(256, 256, 1.5, 0, false);
    press(356, 256);
    move(300, 300);
    move(256, 456);
    EXPECT_NEAR(view->zoom, 3, 1e-12);
    move(406, 256);
    EXPECT_NEAR(view->zoom, 2.25, 1e-12);
    release(406, 256);
    // Pressed at the centre itself: drags do nothing.
    press(256, 256);
    move(400, 256);
    EXPECT_NEAR(view->zoom, 2.25, 1e-12);
    release(400, 256);
}

TEST_F(NavigationTest, RectangleZoomFitsTheRectangleAndAClickZoomsInAboutThePoint)
{
    widget->resize(800, 600);
    view->resize_buffers(800, 600);
    view->set_view(256, 256, 1, 0, false);
    select_tool(TOOL_ZOOM_IN);
    const auto a = under(100, 100), b = under(300, 200);
    press(100, 100);
    move(200, 150);
    EXPECT_TRUE(view->rubber_band_shown);
    EXPECT_TRUE(view->tools->line_preview_shown);
    move(300, 200);
    release(300, 200);
    EXPECT_EQ(view->zoom, 4);
    EXPECT_EQ(view->centre_x, (a[0] + b[0]) / 2);
    EXPECT_EQ(view->centre_y, (a[1] + b[1]) / 2);
    EXPECT_FALSE(view->rubber_band_shown || view->tools->line_preview_shown);
    // A degenerate rectangle changes nothing.
    press(100, 100);
    move(300, 100);
    now += 1000;
    release(300, 100);
    EXPECT_EQ(view->zoom, 4);
    // A click zooms one step in, the clicked point kept.
    view->set_view(256, 256, 1, 0, false);
    const auto clicked = under(150, 120);
    press(150, 120);
    release(150, 120);
    EXPECT_GT(view->zoom, 1);
    EXPECT_NEAR(under(150, 120)[0], clicked[0], 1e-9);
    EXPECT_NEAR(under(150, 120)[1], clicked[1], 1e-9);
    // The zoom-out tool steps back.
    const double zoomed = view->zoom;
    select_tool(TOOL_ZOOM_OUT);
    press(150, 120);
    release(150, 120);
    EXPECT_LT(view->zoom, zoomed);
}

// The rectangle is drawn inverted on the window and drawn again to take it off.
TEST_F(NavigationTest, TheZoomRectangleFollowsThePointerOnTheWindow)
{
    select_tool(TOOL_ZOOM_IN);
    HDC dc = GetDC(control->window);
    const COLORREF right_edge = GetPixel(dc, 300, 150), later_edge = GetPixel(dc, 250, 120);
    press(100, 100);
    move(300, 200);
    EXPECT_EQ(GetPixel(dc, 300, 150), ~right_edge & 0xFFFFFF);
    move(250, 150);
    EXPECT_EQ(GetPixel(dc, 300, 150), right_edge);
    EXPECT_EQ(GetPixel(dc, 250, 120), ~later_edge & 0xFFFFFF);
    ReleaseDC(control->window, dc);
    release(250, 150);
}

TEST_F(NavigationTest, RotateToVerticalTurnsTheDraggedDirectionUpKeepingThePressPoint)
{
    select_tool(TOOL_ROTATE_VERTICAL);
    struct Case {
        QPoint release;
        double turn;
    };
    // Dragged straight down (the release below the press), straight up, and to the right.
    for (const Case c : {Case{{256, 400}, 0}, Case{{256, 200}, M_PI}, Case{{356, 300}, M_PI / 2}}) {
        view->set_view(256, 256, 1, 0.3, false);
        const auto pressed = under(256, 300);
        press(256, 300);
        move(c.release.x(), c.release.y());
        release(c.release.x(), c.release.y());
        EXPECT_NEAR(angle_gap(view->angle, 0.3 - c.turn), 0, 1e-9) << c.release.x() << "," << c.release.y();
        EXPECT_NEAR(under(256, 300)[0], pressed[0], 1e-9);
        EXPECT_NEAR(under(256, 300)[1], pressed[1], 1e-9);
    }
    // A click turns back to 0 keeping the clicked point.
    view->set_view(256, 256, 1, 0.7, false);
    const auto clicked = under(200, 150);
    press(200, 150);
    release(202, 151);
    EXPECT_EQ(view->angle, 0);
    EXPECT_NEAR(under(200, 150)[0], clicked[0], 1e-9);
    EXPECT_NEAR(under(200, 150)[1], clicked[1], 1e-9);
}

TEST_F(NavigationTest, CentreToolCentresThePressedPoint)
{
    select_tool(TOOL_CENTRE_VIEW);
    const auto pressed = under(100, 300);
    press(100, 300);
    release(100, 300);
    EXPECT_EQ(view->centre_x, pressed[0]);
    EXPECT_EQ(view->centre_y, pressed[1]);
}

// The window system's moves that waited 100 ms or more behind a slow repaint are dropped, by the
// time their events happened; the next fresh move applies the whole delta.
TEST_F(NavigationTest, AHandDragsMovesThatWaitedBehindASlowRepaintAreDropped)
{
    select_tool(TOOL_HAND);
    QWidget* canvas = canvas_widget();
    const auto bring = [canvas](QEvent::Type type, int x, Qt::MouseButtons held, int happened) {
        const QPoint at = canvas->mapTo(canvas->window(), QPoint(x, 200));
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        qt_handleMouseEvent(canvas->window()->windowHandle(), at, canvas->window()->mapToGlobal(at), held, button, type,
                            Qt::NoModifier, happened);
    };
    now = 200000;
    bring(QEvent::MouseButtonPress, 200, Qt::LeftButton, 1000);
    now = 200010;
    bring(QEvent::MouseMove, 210, Qt::LeftButton, 1010);
    EXPECT_EQ(view->centre_x, 246);
    now = 200150;  // a slow repaint held the next two moves
    bring(QEvent::MouseMove, 220, Qt::LeftButton, 1020);
    bring(QEvent::MouseMove, 230, Qt::LeftButton, 1030);
    EXPECT_EQ(view->centre_x, 246) << "the moves that waited were dropped";
    now = 200160;
    bring(QEvent::MouseMove, 240, Qt::LeftButton, 1158);
    EXPECT_EQ(view->centre_x, 216) << "the fresh move applies the whole delta";
    bring(QEvent::MouseButtonRelease, 240, Qt::NoButton, 1161);
}

TEST_F(NavigationTest, AStaleMoveIsDroppedAndTheNextAppliesTheWholeDelta)
{
    select_tool(TOOL_HAND);
    press(200, 200);
    kvplatform::set_message_time_stamp(static_cast<LONG>(now - 150));
    move(220, 200);
    EXPECT_EQ(view->centre_x, 256);
    EXPECT_EQ(view->tools->nav.last_point[0], 200);
    // 99 ms staler still counts.
    kvplatform::set_message_time_stamp(static_cast<LONG>(now - 98));
    move(210, 200);
    EXPECT_EQ(view->centre_x, 246);
    kvplatform::set_message_time_stamp(std::nullopt);
    move(240, 200);
    EXPECT_EQ(view->centre_x, 216);
    release(240, 200);
}

// A press that waited behind a repaint: the moves after it are fresher and each changes the view
// (hand, zoom, rotate); a move 100 ms older than the press was is still dropped.
TEST_F(NavigationTest, MovesFresherThanAPressThatWaitedAreNotStale)
{
    for (const int tool : {TOOL_HAND, TOOL_ZOOM, TOOL_ROTATE}) {
        select_tool(tool);
        view->set_view(256, 256, 1, 0, false);
        const auto shown = [&] { return std::array<double, 4>{view->centre_x, view->centre_y, view->zoom, view->angle}; };
        kvplatform::set_message_time_stamp(static_cast<LONG>(now - 300));
        press(300, 200);
        auto before = shown();
        const struct {
            int lag, x, y;
        } moves[] = {{40, 360, 270}, {5, 342, 235}, {0, 340, 230}};
        for (const auto& m : moves) {
            kvplatform::set_message_time_stamp(static_cast<LONG>(now - m.lag));
            move(m.x, m.y);
            EXPECT_NE(shown(), before) << tool << ": a move " << m.lag << " ms old";
            before = shown();
        }
        kvplatform::set_message_time_stamp(static_cast<LONG>(now - 450));
        move(200, 100);
        EXPECT_EQ(shown(), before) << tool << ": a move 150 ms older than the press was";
        kvplatform::set_message_time_stamp(std::nullopt);
        release(200, 100);
    }
}

TEST_F(NavigationTest, HeldKeyHandScrollsAndItsFirstHoverAfterAChangeOnlyRecords)
{
    space_scroll_option = true;
    hold_key(VK_SPACE);
    ASSERT_EQ(tool_data.temp_tool, TOOL_TEMP_HAND);
    EXPECT_TRUE(view->navigating && view->held_navigation);
    move(100, 100);  // hover: the counter changed, only the point is taken
    EXPECT_EQ(view->centre_x, 256);
    move(120, 110);
    EXPECT_EQ(view->centre_x, 236);
    EXPECT_EQ(view->centre_y, 246);
    press(120, 110);
    move(130, 110);
    EXPECT_EQ(view->centre_x, 226);
    release(130, 110);
    kvplatform::set_key_down(VK_SPACE, false);
    tool_data.on_key_up(VK_SPACE);
    EXPECT_EQ(tool_data.temp_tool, TOOL_NONE);
    EXPECT_FALSE(view->navigating || view->held_navigation);
    // Without the held-key tool, hovering moves nothing.
    move(200, 200);
    EXPECT_EQ(view->centre_x, 226);
}

TEST_F(NavigationTest, HeldKeyRotateTurnsOnHoverAndAClickResetsForTheRestOfThePress)
{
    space_scroll_option = true;
    hold_key(VK_MENU);
    hold_key(VK_SPACE);
    ASSERT_EQ(tool_data.temp_tool, TOOL_TEMP_ROTATE);
    move_to(around_centre(0));  // first hover after the change: recorded only
    EXPECT_EQ(view->angle, 0);
    move_to(around_centre(-30));
    EXPECT_NEAR(angle_gap(view->angle, 30 * kDegree), 0, 0.01);
    press(around_centre(-30).x(), around_centre(-30).y());
    release(around_centre(-30).x(), around_centre(-30).y());
    EXPECT_EQ(view->angle, 0);
    EXPECT_TRUE(view->tools->nav.reset_done);
    move_to(around_centre(-60));
    EXPECT_EQ(view->angle, 0);
    release_keys();
    EXPECT_FALSE(view->navigating || view->held_navigation);
}

}  // namespace

// A slow turn of the rotate tools moves a fraction of a degree at a time: the view, which shows
// an angle within half a degree of none as none, must not swallow each such move near 0 (a
// quarter of a degree a move, 120 degrees either way, from no rotation and from 10 degrees).
TEST_F(NavigationTest, ASlowTurnEndsAtTheAngleDragged)
{
    for (const int tool : {TOOL_ROTATE, TOOL_TEMP_ROTATE}) {
        for (const double start : {0.0, 10.0}) {
            for (const double turn : {120.0, -120.0}) {
                select_tool(tool == TOOL_TEMP_ROTATE ? TOOL_HAND : tool);
                if (tool == TOOL_TEMP_ROTATE) {
                    space_scroll_option = true;
                    hold_key(VK_MENU);
                    hold_key(VK_SPACE);
                    ASSERT_EQ(tool_data.temp_tool, TOOL_TEMP_ROTATE);
                }
                view->set_view(256, 256, 1, start * kDegree, false);
                move_to(around_centre(0, 200));
                press(around_centre(0, 200).x(), around_centre(0, 200).y());
                for (double a = 0.25; std::fabs(a) <= std::fabs(turn) + 1e-9; a += 0.25)
                    move_to(around_centre(std::copysign(a, turn), 200));
                release(around_centre(turn, 200).x(), around_centre(turn, 200).y());
                EXPECT_NEAR(angle_gap(view->angle, (start - turn) * kDegree), 0, 0.5 * kDegree)
                    << tool << " from " << start << " by " << turn;
                release_keys();
            }
        }
    }
}

// The last moves of a drag waited behind repaints: they are skipped (the view stays where the
// last fresh move put it), and the release takes the view to where the pointer was let go, as a
// drag whose every move came fresh does (hand, zoom and rotate tools).
TEST_F(NavigationTest, ADragWhoseLastMovesWaitedEndsWhereItWasReleased)
{
    const QPoint path[] = {{300, 200}, {330, 230}, {350, 270}, {360, 310}, {350, 350}, {330, 380}};
    constexpr int kMoves = sizeof path / sizeof path[0];
    for (const int tool : {TOOL_HAND, TOOL_ZOOM, TOOL_ROTATE}) {
        select_tool(tool);
        const auto shown = [&] { return std::array<double, 4>{view->centre_x, view->centre_y, view->zoom, view->angle}; };
        // The drag with its moves from `waited_from` on 150 ms older than the press was.
        const auto drag = [&](int waited_from) {
            view->set_view(256, 256, 1, 0, false);
            move_to(path[0]);
            press(path[0].x(), path[0].y());
            std::array<double, 4> before = shown();
            for (int i = 1; i < kMoves; ++i) {
                const bool waited = i >= waited_from;
                if (waited)
                    kvplatform::set_message_time_stamp(static_cast<LONG>(now - 150));
                move_to(path[i]);
                EXPECT_TRUE(!waited || shown() == before) << tool << ": move " << i << " waited";
                before = shown();
            }
            release(path[kMoves - 1].x(), path[kMoves - 1].y());
            kvplatform::set_message_time_stamp(std::nullopt);
            return shown();
        };
        const std::array<double, 4> fresh = drag(kMoves), waited = drag(3);
        EXPECT_NE(fresh, (std::array<double, 4>{256, 256, 1, 0})) << tool;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(waited[k], fresh[k], 1e-9) << tool << ": " << k;
    }
}
