// Ruler editing on the canvas: the shift drags and clicks of every kind, the hover that moves the
// parallel, radial and concentric rulers, the right-button move, scale and rotation, the axis
// change, the ruler switch, the perspective grid by clicks, and strokes landing on the rulers.
#include <cmath>
#include <string>
#include <vector>

#include "canvas/canvas_fixture.h"
#include "paint/canvas/canvas_ruler.h"
#include "paint/canvas/perspective_grid.h"
#include "paint/canvas/view_commands.h"

using namespace paint;

namespace {

// Notes the ruler messages and the ruler sub-paths' display codes it is told.
class message_probe : public PicListener {
public:
    message_probe(std::vector<std::string>* log, const char* tag) : log_(log), tag_(tag) {}
    void on_message(std::string text) override { log_->push_back(tag_ + text); }
    void subpath_shown(SubPath*, int32_t code, uint8_t) override { codes.push_back(code); }

    std::vector<int32_t> codes;

private:
    std::vector<std::string>* log_;
    std::string tag_;
};

// The far end as the plain walk finds it: step from the cursor until outside the picture.
pos2d walked_far_end(pos2d s, pos2d p, int w, int h)
{
    pos2d e = p;
    if (p.x == s.x && p.y == s.y)
        return e;
    while (e.x >= 0 && e.x <= w && e.y >= 0 && e.y <= h) {
        e.x += p.x - s.x;
        e.y += p.y - s.y;
    }
    return e;
}

class RulerTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        params::canvas_option_30505 = false;
        params::canvas_angle = 0;
    }
    void TearDown() override
    {
        params::canvas_option_30501 = 1;
        params::canvas_option_30505 = false;
        CanvasTest::TearDown();
    }
    // The ruler of the kind, shown.
    void show_ruler(int kind)
    {
        params::canvas_option_30501 = kind;
        if (!pic->ruler_shown)
            toggle_picture_ruler(pic.get());
    }
    void shift_drag(QPoint from, QPoint to)
    {
        hold_key(VK_SHIFT);
        drag({from, to});
        release_keys();
    }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    SubPath* ruler() const { return pic->paths->ruler_subpath; }
    pos2d line_a() const { return {engine->ruler_p0[0], engine->ruler_p0[1]}; }
    pos2d line_b() const { return {engine->ruler_p1[0], engine->ruler_p1[1]}; }
    // The painted pixels' largest distance from the shape, by pixel centre. The faint fringe of
    // the dabs' anti-aliased edge (alpha up to 16) reaches a little further and is not counted.
    template <class Distance>
    double farthest_painted(Distance distance)
    {
        double worst = -1;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (alpha_at(x, y) > 16)
                    worst = std::max(worst, distance(x + 0.5, y + 0.5));
        return worst;
    }
};

}  // namespace

TEST_F(RulerTest, AParallelRulerIsStoredAsALineAndFollowsTheCursorKeepingItsDirection)
{
    show_ruler(2);
    shift_drag({100, 100}, {200, 150});
    EXPECT_EQ(engine->ruler_kind, 1);
    EXPECT_DOUBLE_EQ(line_a().x, 100);
    EXPECT_DOUBLE_EQ(line_b().y, 150);
    move(150, 300);
    const pos2d a = line_a(), b = line_b();
    // Through the cursor, parallel to (100, 50).
    EXPECT_NEAR((b.x - a.x) * 50 - (b.y - a.y) * 100, 0, 1e-6);
    EXPECT_NEAR((150 - a.x) * (b.y - a.y) - (300 - a.y) * (b.x - a.x), 0, 1e-6);
    ASSERT_NE(ruler(), nullptr);
    EXPECT_EQ(ruler()->size(), 2);
}

TEST_F(RulerTest, TheAngleSnapMakesALineRulerRunAtItsAngleThroughTheStart)
{
    show_ruler(1);
    params::canvas_option_30505 = true;
    for (const QPoint end : {QPoint{200, 170}, QPoint{40, 20}, QPoint{101, 400}}) {
        shift_drag({100, 100}, end);
        EXPECT_DOUBLE_EQ(line_a().y, 100);
        EXPECT_NEAR(line_b().y, 100, 1e-9) << end.x();
        EXPECT_NEAR(line_b().x, end.x(), 1e-9);
        EXPECT_NEAR(ruler()->item(1)->anchor.y, 100, 1e-9);
    }
    params::canvas_angle = 90;
    shift_drag({100, 100}, {180, 300});
    EXPECT_NEAR(line_b().x, 100, 1e-9);
    EXPECT_NEAR(line_b().y, 300, 1e-9);
}

TEST_F(RulerTest, TheRadialRulersFarEndLeavesThePictureAndACursorOnTheStartGivesThePoint)
{
    show_ruler(3);
    hold_key(VK_SHIFT);
    click(100, 100);
    release_keys();
    EXPECT_EQ(engine->ruler_kind, 3);
    move(100, 100);
    ASSERT_EQ(ruler()->size(), 2);
    EXPECT_EQ(ruler()->item(1)->anchor.x, 100);
    EXPECT_EQ(ruler()->item(1)->anchor.y, 100);
    move(150, 120);
    EXPECT_DOUBLE_EQ(ruler()->item(1)->anchor.x, 100 + 9 * 50.0);  // the first step beyond 512
    // The direct computation gives the walk's end, and returns at once where the walk would not.
    const struct {
        pos2d s, p;
    } cases[] = {{{100, 100}, {150, 120}}, {{10, 500}, {11, 499}}, {{256, 256}, {256, 300}},
                 {{0, 0}, {0.3, 0.7}},     {{512, 512}, {500, 511}}, {{100, 100}, {600, 100}},
                 {{-50, 40}, {10, 40}}};
    for (const auto& c : cases) {
        const pos2d got = radial_ruler_far_end(c.s, c.p, kSide, kSide);
        const pos2d want = walked_far_end(c.s, c.p, kSide, kSide);
        EXPECT_NEAR(got.x, want.x, 1e-6) << c.s.x << "," << c.s.y << " " << c.p.x << "," << c.p.y;
        EXPECT_NEAR(got.y, want.y, 1e-6) << c.s.x << "," << c.s.y << " " << c.p.x << "," << c.p.y;
    }
    const pos2d on_start{100 + 1e-10, 100};
    const pos2d same = radial_ruler_far_end({100, 100}, on_start, kSide, kSide);
    EXPECT_EQ(same.x, on_start.x);
    // A nanometre-sized step that the walk would repeat 4e11 times.
    const pos2d tiny = radial_ruler_far_end({100, 100}, {100 + 1e-9, 100}, kSide, kSide);
    EXPECT_GT(tiny.x, kSide);
    EXPECT_LT(tiny.x, kSide + 1e-8);
}

TEST_F(RulerTest, RightDragsScaleAndRotateAboutThePressAndMoveWithSpace)
{
    show_ruler(1);
    shift_drag({100, 100}, {200, 100});
    view->tools->temp_navigation = 1;
    hold_key(VK_CONTROL);
    press(150, 100, Qt::RightButton);
    EXPECT_EQ(view->press_tool, CanvasView::kRulerScale);
    move(150, 110);
    EXPECT_NEAR(ruler()->item(1)->anchor.x, 150 + 50 * std::pow(1 / 0.99, 10), 1e-9);
    EXPECT_NEAR(line_b().x, ruler()->item(1)->anchor.x, 1e-12);
    EXPECT_EQ(view->tools->temp_navigation, 0);
    move(150, 90);
    EXPECT_NEAR(ruler()->item(0)->anchor.x, 150 - 50 * std::pow(0.99, 10), 1e-9);
    release(150, 90, Qt::RightButton);
    release_keys();
    // Rotation: 180 pixels down turn it by half a turn about the press.
    shift_drag({100, 100}, {200, 100});
    hold_key(VK_MENU);
    press(150, 100, Qt::RightButton);
    // Each move turns it by the pixels since the last one: 360 pixels in all are half a turn.
    for (int y : {190, 280, 370, 460})
        move(150, y);
    EXPECT_NEAR(ruler()->item(0)->anchor.x, 200, 1e-9);
    EXPECT_NEAR(ruler()->item(0)->anchor.y, 100, 1e-9);
    release(150, 460, Qt::RightButton);
    release_keys();
    // Space moves it by the drag; a parallel ruler stays where it is.
    hold_key(VK_SPACE);
    press(10, 10, Qt::RightButton);
    move(30, 50);
    release(30, 50, Qt::RightButton);
    release_keys();
    EXPECT_NEAR(ruler()->item(1)->anchor.x, 120, 1e-9);
    EXPECT_NEAR(ruler()->item(1)->anchor.y, 140, 1e-9);
    params::canvas_option_30501 = 2;
    hold_key(VK_SPACE);
    press(10, 10, Qt::RightButton);
    move(30, 50);
    release(30, 50, Qt::RightButton);
    release_keys();
    EXPECT_NEAR(ruler()->item(1)->anchor.x, 120, 1e-9);
}

TEST_F(RulerTest, ChangingTheAxisTwiceTurnsTheSecondPointHalfAroundTheStart)
{
    show_ruler(1);
    shift_drag({100, 100}, {200, 130});
    view->run_command(0x8B25);
    EXPECT_DOUBLE_EQ(line_b().x, 70);  // a quarter turn
    EXPECT_DOUBLE_EQ(line_b().y, 200);
    view->run_command(0x8B25);
    EXPECT_DOUBLE_EQ(line_b().x, 0);
    EXPECT_DOUBLE_EQ(line_b().y, 70);
    EXPECT_DOUBLE_EQ(ruler()->item(1)->anchor.x, 0);
    EXPECT_EQ(engine->ruler_kind, 1);
}

TEST_F(RulerTest, TogglingTwiceRestoresTheDisplayAndTellsTheListenersInOrder)
{
    std::vector<std::string> log;
    message_probe first(&log, "a:"), second(&log, "b:");
    pic->add_listener(&first);
    pic->add_listener(&second);
    pic->begin_ruler_subpath();
    struct counter : AppListener {
        int calls = 0;
        void on_ruler_state_changed() override { ++calls; }
    } app;
    add_app_listener(&app);
    params::canvas_option_30501 = 6;
    EXPECT_EQ(toggle_picture_ruler(pic.get()), 0);
    EXPECT_EQ(pic->ruler_shown, 1);
    EXPECT_EQ(engine->ruler_kind, 6);
    EXPECT_EQ(toggle_picture_ruler(pic.get()), 0);
    EXPECT_EQ(pic->ruler_shown, 0);
    EXPECT_EQ(toggle_picture_ruler(nullptr), 0);
    remove_app_listener(&app);
    pic->remove_listener(&first);
    pic->remove_listener(&second);
    EXPECT_EQ(log, (std::vector<std::string>{"a:ruler_on", "b:ruler_on", "a:ruler_off", "b:ruler_off"}));
    EXPECT_EQ(first.codes, (std::vector<int32_t>{2, -2}));
    EXPECT_EQ(app.calls, 2);
}

TEST_F(RulerTest, FourClicksBuildAGridWhoseNearestLineBecomesTheRuler)
{
    show_ruler(8);
    hold_key(VK_SHIFT);
    click(100, 100);
    release_keys();
    click(400, 120);
    click(420, 400);
    EXPECT_EQ(picture_grid(pic.get()), nullptr);
    click(80, 380);
    Grid* grid = picture_grid(pic.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(view->vp_click_count, 0);
    ASSERT_NE(view->temp_path, nullptr);
    EXPECT_EQ(view->temp_path->subpaths.size(), 10);
    EXPECT_GE(pic->paths->ruler_path->subpaths.size(), 10);
    // Hovering just beside the edge A-D picks it.
    move(92, 240);
    EXPECT_EQ(engine->ruler_kind, 1);
    EXPECT_DOUBLE_EQ(line_a().x, 100);
    EXPECT_DOUBLE_EQ(line_b().x, 80);
    ASSERT_NE(ruler(), nullptr);
    EXPECT_EQ(ruler()->item(0)->width, 3);
    view->run_command(0x8B25);
    EXPECT_EQ(grid->current_set, 1);
    move(250, 104);
    EXPECT_DOUBLE_EQ(line_a().y, 100);  // the edge A-B
    EXPECT_DOUBLE_EQ(line_b().y, 120);
}

TEST_F(RulerTest, AStrokeNearAShownLineRulerLandsOnIt)
{
    show_ruler(1);
    shift_drag({100, 200}, {400, 200});
    select_tool(TOOL_BRUSH, 1);
    drag({{150, 212}, {250, 190}, {350, 208}});
    const double radius = current_brush()->size() / 2;
    const double worst = farthest_painted([](double, double y) { return std::fabs(y - 200); });
    EXPECT_GE(worst, 0);  // something was painted
    EXPECT_LE(worst, radius + 1);
}

TEST_F(RulerTest, AStrokeNearAShownCircleRulerLandsOnIt)
{
    show_ruler(4);
    shift_drag({256, 256}, {356, 256});
    EXPECT_EQ(engine->ruler_kind, 4);
    select_tool(TOOL_BRUSH, 1);
    // A wobbly arc around the circle, sampled densely as a mouse reports it.
    std::vector<QPoint> arc;
    for (int i = 0; i <= 100; ++i) {
        const double a = -0.2 + i * 0.02, r = 100 + 9 * std::sin(i * 0.3);
        arc.emplace_back(int(256 + r * std::cos(a)), int(256 + r * std::sin(a)));
    }
    drag(arc);
    const double radius = current_brush()->size() / 2;
    const double worst =
        farthest_painted([](double x, double y) { return std::fabs(std::hypot(x - 256, y - 256) - 100); });
    EXPECT_GE(worst, 0);
    // The samples land on the circle exactly; the dabs between them follow the curve within
    // about a pixel more than along a straight line. Unsnapped, the 9-pixel wobble would show.
    EXPECT_LE(worst, radius + 2);
}

TEST_F(RulerTest, ConcentricAndEllipseRulersFollowTheirCentre)
{
    // Concentric: a shift click sets the centre; each hover makes the circle through the cursor,
    // which replaces the last one.
    show_ruler(9);
    hold_key(VK_SHIFT);
    click(200, 200);
    release_keys();
    for (const QPoint p : {QPoint{230, 240}, QPoint{260, 200}, QPoint{200, 170}}) {
        move(p.x(), p.y());
        EXPECT_EQ(engine->ruler_kind, 4);
        ASSERT_NE(ruler(), nullptr);
        const double r = std::hypot(p.x() - 200.0, p.y() - 200.0);
        EXPECT_NEAR(ruler()->max_x() - ruler()->min_x(), 2 * r, 1e-9);
    }
    EXPECT_EQ(pic->paths->ruler_path->subpaths.size(), 1);
    // Ellipse: the box spanned by the release point and its reflection through the centre.
    params::canvas_option_30501 = 6;
    shift_drag({200, 200}, {260, 230});
    EXPECT_EQ(engine->ruler_kind, 6);
    EXPECT_NEAR(ruler()->min_x(), 140, 1e-9);
    EXPECT_NEAR(ruler()->max_y(), 230, 1e-9);
    // Without shift a drag goes to the tool and leaves the ruler as it is.
    select_tool(TOOL_BRUSH, 1);
    drag({{50, 50}, {60, 50}});
    EXPECT_FALSE(view->ruler_drag);
    EXPECT_NEAR(ruler()->min_x(), 140, 1e-9);
}
