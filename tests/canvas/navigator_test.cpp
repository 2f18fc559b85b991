// The navigator on a plain toolkit control in a TWinHost, following the fixture's canvas view:
// its zones, the drags that move, recentre, zoom and turn the canvas view, the rotating
// navigator's fit, and the frame it draws on its window and erases again.
#include <cmath>

#include "canvas/canvas_fixture.h"
#include "paint/canvas/navi_view.h"

namespace {

using namespace paint;

// The navigator panel's control as its tests need it: mouse and size to the navigator.
class navi_control : public sgui::TWinControl2 {
public:
    // The four mouse handlers forward client coordinates straight to the navigator, so navi must
    // be set before a test sends events to the control.
    void on_left_down(int x, int y, WPARAM) override { navi->press(x, y); }
    void on_left_drag(int x, int y, WPARAM) override { navi->drag(x, y); }
    void on_left_up(int x, int y, WPARAM) override { navi->release(x, y); }
    void on_hover(int x, int y, WPARAM) override { navi->hover(x, y); }
    void on_resize() override
    {
        // Hosting and showing the control can size it before make_navigator has set navi, and
        // drop_navigator clears navi first, so a resize without a navigator or window is ignored.
        if (navi && window)
            navi->resize_buffers(client_width(), client_height());
    }

    // Not owned: the fixture holds the navigator in its own unique_ptr and clears this pointer
    // before destroying it.
    NaviView* navi = nullptr;
};

// Sets a 200 pixel navigator beside the fixture's canvas view and links the two, so a test can
// drive either one and check the effect on the other.
class NavigatorTest : public CanvasTest {
protected:
    static constexpr int kNavi = 200;

    void SetUp() override
    {
        CanvasTest::SetUp();
        // The navigator sits at x 520 and is 200 wide, so it ends at 720 and needs a host wider
        // than the canvas alone.
        host_->resize(800, 600);
        params::navigator_option_30570 = true;
        params::navigator_option_30571 = false;
        make_navigator(false);
        // The canvas view shows the middle 256 x 256 picture pixels: navigator pixels 50..150.
        view->set_view(256, 256, 2, 0, false);
    }
    void TearDown() override
    {
        // The navigator points at the fixture's view and picture, so it goes before the base class
        // tears down.
        drop_navigator();
        params::navigator_option_30570 = true;
        params::navigator_option_30571 = false;
        CanvasTest::TearDown();
    }

    void make_navigator(bool follow_rotation)
    {
        // A test may call this again to swap the kind of navigator, so the previous one is taken
        // down first.
        drop_navigator();
        control = std::make_unique<navi_control>();
        nhost = std::make_unique<navi_host>(control.get());
        hosted = std::make_unique<TWinHost>(control.get(), host_.get());
        hosted->move(520, 0);
        hosted->resize(kNavi, kNavi);
        hosted->show();
        navi = std::make_unique<NaviView>(nhost.get(), pic.get());
        navi->set_follow_rotation(follow_rotation);
        control->navi = navi.get();
        // The resize above ran while control->navi was still null and was ignored, so the buffers
        // are sized here by hand.
        navi->resize_buffers(kNavi, kNavi);
        navi->set_main_view(view.get());
    }
    void drop_navigator()
    {
        // The control outlives the navigator for a moment, so its raw pointer is cleared before
        // the navigator is destroyed.
        if (control)
            control->navi = nullptr;
        navi.reset();
        hosted.reset();
        control.reset();
        nhost.reset();
    }

    QWidget* navi_widget() { return kvplatform::widget_for_window(control->window); }
    void navi_press(int x, int y) { QTest::mousePress(navi_widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y)); }
    // The held buttons decide whether the control sees a drag or a hover; pass Qt::NoButton for a
    // hover. The event is delivered before the call returns, so results can be checked at once.
    void navi_move(int x, int y, Qt::MouseButtons held = Qt::LeftButton)
    {
        const QPoint pos(x, y);
        QMouseEvent event(QEvent::MouseMove, pos, navi_widget()->mapToGlobal(pos), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(navi_widget(), &event);
    }
    void navi_release(int x, int y)
    {
        QTest::mouseRelease(navi_widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }
    // The navigator's window, pixel by pixel.
    std::vector<COLORREF> navi_pixels()
    {
        // Pixels are stored row by row, so point (x, y) is at index y * kNavi + x.
        HDC dc = GetDC(control->window);
        std::vector<COLORREF> out;
        for (int y = 0; y < kNavi; ++y)
            for (int x = 0; x < kNavi; ++x)
                out.push_back(GetPixel(dc, x, y));
        ReleaseDC(control->window, dc);
        return out;
    }
    // The navigator point over a picture point.
    std::array<double, 2> on_navigator(double px, double py)
    {
        double s[2];
        navi->picture_to_screen(px, py, s);
        return {s[0], s[1]};
    }

    std::unique_ptr<navi_control> control;
    std::unique_ptr<navi_host> nhost;
    std::unique_ptr<TWinHost> hosted;
    std::unique_ptr<NaviView> navi;
};

TEST_F(NavigatorTest, ZonesFollowTheFrameAndTheSettings)
{
    // The coordinates in the table hold only at this scale: 256 picture pixels cover 100 navigator
    // pixels, giving the frame 50..150.
    ASSERT_DOUBLE_EQ(navi->zoom, double(kNavi) / kSide);
    struct Case {
        int x, y;
        bool edge_setting;
        int zone;
        int cursor;
    };
    // g = 6 navigator pixels = 30.72 canvas pixels; corner squares 1.5 g.
    const Case cases[] = {
        {100, 100, false, NaviView::kMoveFrame, 3},   {180, 100, false, NaviView::kCentreOnPoint, 0},
        {52, 52, false, NaviView::kZoom, 1},          {148, 148, false, NaviView::kZoom, 1},
        {46, 46, false, NaviView::kZoom, 1},          {100, 52, false, NaviView::kMoveFrame, 3},
        {100, 52, true, NaviView::kRotate, 2},        {100, 47, true, NaviView::kRotate, 2},
        {100, 60, true, NaviView::kMoveFrame, 3},     {40, 100, true, NaviView::kCentreOnPoint, 0},
    };
    // The edge setting trades moving for turning near a side: (100, 52) is 2 pixels inside the top
    // edge and moves or rotates by the setting, while (100, 60), 10 pixels inside, still moves.
    for (const Case& c : cases) {
        params::navigator_option_30571 = c.edge_setting;
        EXPECT_EQ(navi->hit_test(c.x, c.y), c.zone) << c.x << "," << c.y;
        navi_move(c.x, c.y, Qt::NoButton);
        EXPECT_EQ(control->cursor_id, c.cursor) << c.x << "," << c.y;
    }
    params::navigator_option_30570 = false;
    params::navigator_option_30571 = false;
    // With both settings off the handles vanish and only inside or outside the frame counts: 52 is
    // inside the edge at 50, 46 is outside.
    EXPECT_EQ(navi->hit_test(52, 52), NaviView::kMoveFrame);
    EXPECT_EQ(navi->hit_test(46, 46), NaviView::kCentreOnPoint);
}

TEST_F(NavigatorTest, ACornerDragOutwardToTwiceTheDistanceHalvesTheZoom)
{
    navi_press(52, 52);
    EXPECT_EQ(navi->drag_mode, NaviView::kZoom);
    EXPECT_TRUE(view->navigating);
    // The press is 48 pixels from the centre on each axis and this point 96, so the zoom goes from
    // 2 to 2 * 48 / 96 = 1.
    navi_move(4, 4);
    EXPECT_NEAR(view->zoom, 1, 1e-12);
    navi_move(100, 100);  // onto the centre: no change
    EXPECT_NEAR(view->zoom, 1, 1e-12);
    navi_release(100, 100);
    EXPECT_FALSE(view->navigating);
    EXPECT_EQ(navi->drag_mode, NaviView::kNone);
}

TEST_F(NavigatorTest, TheEdgeBandTurnsAndADragThroughTheCentreLeavesTheAngle)
{
    params::navigator_option_30571 = true;
    navi_press(100, 52);  // straight above the centre
    ASSERT_EQ(navi->drag_mode, NaviView::kRotate);
    navi_move(148, 100);  // a quarter turn clockwise
    // Turning the frame clockwise raises the angle, the reverse of dragging the canvas itself. The
    // remainder folds away whole turns, so the check does not depend on how the angle is stored.
    EXPECT_NEAR(std::remainder(view->angle - M_PI / 2, 2 * M_PI), 0, 1e-12);
    const double angle = view->angle;
    const auto centre = on_navigator(view->centre_x, view->centre_y);
    // At the centre the pointer gives no direction to measure, so the angle must stay as it was.
    navi_move(static_cast<int>(centre[0]), static_cast<int>(centre[1]));
    EXPECT_EQ(view->angle, angle);
    navi_release(100, 100);
}

TEST_F(NavigatorTest, APressOutsideTheFrameRecentresAndDraggingKeepsCentring)
{
    double p[2];
    // The target is read before the press, which moves the view: navigator x 180 is picture x 180
    // * 256 / 100 = 460.8.
    navi->screen_to_picture(180, 100, p);
    navi_press(180, 100);
    EXPECT_EQ(navi->drag_mode, NaviView::kCentreOnPoint);
    EXPECT_NEAR(view->centre_x, p[0], 0.5);
    EXPECT_NEAR(view->centre_y, p[1], 0.5);
    navi->screen_to_picture(30, 170, p);
    // The mode was fixed at the press, so the drag goes on centring wherever the pointer is
    // relative to the frame, which has moved.
    navi_move(30, 170);
    EXPECT_NEAR(view->centre_x, p[0], 0.5);
    EXPECT_NEAR(view->centre_y, p[1], 0.5);
    navi_release(30, 170);
}

TEST_F(NavigatorTest, DraggingInsideTheFrameMovesTheView)
{
    navi_press(100, 100);
    EXPECT_EQ(navi->drag_mode, NaviView::kMoveFrame);
    navi_move(110, 95);
    // 10 navigator pixels are 25.6 picture pixels, 51.2 canvas pixels, panned in whole pixels.
    EXPECT_NEAR(view->centre_x, 256 + 25.6, 0.5);
    EXPECT_NEAR(view->centre_y, 256 - 12.8, 0.5);
    // The stored centre follows the drag: after a move it holds the current centre, not the one at
    // the press.
    EXPECT_EQ(navi->main_centre_at_press[0], view->centre_x);
    navi_release(110, 95);
}

TEST_F(NavigatorTest, TheRotatingNavigatorFitsWithRoomAndTurnsWithTheView)
{
    make_navigator(true);
    // Dividing the fit by 1.4 leaves the picture about 143 of the 200 pixels, so its diagonal,
    // about 202, nearly fits at any angle.
    EXPECT_DOUBLE_EQ(navi->zoom, double(kNavi) / kSide / 1.4);
    view->set_angle(0.5, true);
    EXPECT_EQ(navi->angle, view->angle);
    view->set_mirror_x(true);
    EXPECT_TRUE(navi->mirror_x);
    // The plain one stays upright.
    make_navigator(false);
    view->set_angle(0.9, true);
    EXPECT_EQ(navi->angle, 0);
}

TEST_F(NavigatorTest, TheFrameLiesOnTheViewsCornersAndErasingGivesTheWindowBack)
{
    // The view change in SetUp may already have put a frame on the window, so it is erased to get
    // a frameless baseline.
    navi->erase_view_frame();
    const std::vector<COLORREF> clean = navi_pixels();
    navi->draw_view_frame();
    const overlay_point expected[4] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(navi->frame_corners[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(navi->frame_corners[i].y, expected[i].y);
    }
    const std::vector<COLORREF> framed = navi_pixels();
    const auto at = [&](const std::vector<COLORREF>& pixels, int x, int y) { return pixels[y * kNavi + x]; };
    // The middle of each side, plus two points near corners, show that the outline is continuous
    // along the sides.
    for (auto [x, y] : {std::pair{100, 50}, {150, 100}, {100, 150}, {50, 100}, {60, 50}, {140, 150}})
        EXPECT_EQ(at(framed, x, y), RGB(0, 0, 0)) << x << "," << y;
    EXPECT_NE(at(framed, 100, 100), RGB(0, 0, 0));
    EXPECT_NE(at(clean, 100, 50), RGB(0, 0, 0));
    navi->erase_view_frame();
    EXPECT_EQ(navi_pixels(), clean);
    // A change of the view moves the frame.
    view->set_view(256, 256, 4, 0, false);
    // Zoom 4 shows 128 picture pixels, 50 on the navigator, so the frame runs from 75 to 125 and
    // the old edge at 50 must be gone.
    EXPECT_DOUBLE_EQ(navi->frame_corners[0].x, 75);
    EXPECT_EQ(at(navi_pixels(), 100, 75), RGB(0, 0, 0));
    EXPECT_NE(at(navi_pixels(), 100, 50), RGB(0, 0, 0));
}

TEST_F(NavigatorTest, ANavigatorLetsGoOfAClosedViewAndCanFollowAnother)
{
    close_view();
    // Closing the view clears the navigator's pointer without a call from the test; presses after
    // that must find no zone and do nothing.
    EXPECT_EQ(navi->main_view, nullptr);
    EXPECT_EQ(navi->hit_test(100, 100), NaviView::kNone);
    navi_press(100, 100);
    navi_release(100, 100);
    open_view();
    navi->set_main_view(view.get());
    EXPECT_EQ(navi->main_view, view.get());
    navi->set_main_view(nullptr);
    // Detaching by hand drops the picture along with the view.
    EXPECT_EQ(navi->pic, nullptr);
}

}  // namespace
