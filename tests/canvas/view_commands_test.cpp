// The view commands: the enable rules over every id of the block, the reset, the rotation steps,
// the relative rotations, the stale scroll keys, the saved vanishing points and the new views.
#include <cmath>
#include <vector>

#include "canvas/canvas_fixture.h"
#include "paint/canvas/view_commands.h"
#include "paint/seams/app_view_services.h"
#include "paint/seams/zoom_steps.h"
#include "paint/settings/config_file.h"

using namespace paint;

namespace {

// Drives the view commands by their numeric ids, through free functions that accept a null view or
// through the view's own run_command, and checks what they leave in the view, the ruling engine
// and the configuration. Several tests chain commands, so each step starts from the zoom, angle or
// flags the step before it left. The service hooks are shared by the whole process, so the tests
// that install them put them back before they end.
class ViewCommandsTest : public CanvasTest {
protected:
    // Brings an angle into [0, 2 pi). fmod keeps the sign of its argument, so a full turn is added
    // and the remainder taken again: -pi/16 becomes 31 pi/16.
    double normalised(double a) const
    {
        const double full = 2 * kPi;
        return std::fmod(std::fmod(a, full) + full, full);
    }
};

// Two runs of six ids: 0x8B7n saves slot n and 0x8B6n brings it back, so 0x8B73 and 0x8B63 share
// slot 3.
bool vanishing(int id) { return (id >= 0x8B61 && id <= 0x8B66) || (id >= 0x8B71 && id <= 0x8B76); }

}  // namespace

TEST_F(ViewCommandsTest, EveryIdOfTheBlockFollowsItsEnableRule)
{
    // Without a view only the vanishing points are enabled, and running them does nothing.
    for (int id = 0x8B00; id <= 0x8BFF; ++id)
        EXPECT_EQ(is_view_command_enabled(nullptr, id), vanishing(id)) << std::hex << id;
    run_view_command(nullptr, 0x8B73);
    // The default of -1 comes back only if the command wrote no key for slot 3.
    EXPECT_EQ(config_get_double(get_main_config(), "vp3_p1.x", -1), -1);
    // On a view at zoom 1, angle 0 and the exact centre, with a mirror flag on.
    view->set_mirror_x(true);
    // The reset 0x8B11 is absent although a mirror flag is on: the flag alone does not enable it.
    const int kViewOnly[] = {0x8B01, 0x8B02, 0x8B03, 0x8B04, 0x8B05, 0x8B20, 0x8B21, 0x8B22, 0x8B26,
                             0x8B27, 0x8B28, 0x8B29, 0x8B30, 0x8B31, 0x8B32, 0x8B33, 0x8B38, 0x8B39,
                             0x8B40, 0x8B41, 0x8B42, 0x8B43, 0x8B44, 0x8B45, 0x8B46, 0x8B47, 0x8B48,
                             0x8B24, 0x8B50, 0x8B51, 0x8B52, 0x8B53, 0x8B12, 0x8B13, 0x8B18, 0x8B19};
    std::vector<int> enabled(std::begin(kViewOnly), std::end(kViewOnly));
    for (int id = 0x8B00; id <= 0x8BFF; ++id) {
        // The two fit commands depend on the view's present state, so the expectation asks the
        // view instead of fixing an answer.
        const bool want = vanishing(id) || std::find(enabled.begin(), enabled.end(), id) != enabled.end() ||
                          (id == 0x8B15 && !view->is_fit_rotated()) || (id == 0x8B16 && !view->is_fit());
        EXPECT_EQ(is_view_command_enabled(view.get(), id), want) << std::hex << id;
    }
    // Running the reset anyway clears the mirror flags.
    view->run_command(0x8B11);
    EXPECT_EQ(view->mirror_x, 0);
    // The zoom limits, the angle, the ruler.
    view->set_zoom(max_zoom_step());
    EXPECT_FALSE(is_view_command_enabled(view.get(), 0x8B12));
    EXPECT_TRUE(is_view_command_enabled(view.get(), 0x8B11));
    EXPECT_TRUE(is_view_command_enabled(view.get(), 0x8B14));
    view->set_zoom(min_zoom_step());
    EXPECT_FALSE(is_view_command_enabled(view.get(), 0x8B13));
    EXPECT_FALSE(is_view_command_enabled(view.get(), 0x8B19));
    view->set_angle(1, false);
    EXPECT_TRUE(is_view_command_enabled(view.get(), 0x8B17));
    pic->ruler_shown = 1;
    EXPECT_TRUE(is_view_command_enabled(view.get(), 0x8B25));
    pic->ruler_shown = 0;
    // Starts from the smallest zoom and angle 1. Once both are back at their defaults the reset
    // disables itself again.
    view->run_command(0x8B11);
    EXPECT_EQ(view->zoom, 1);
    EXPECT_EQ(view->angle, 0);
    EXPECT_FALSE(is_view_command_enabled(view.get(), 0x8B11));
    // The next view needs more than one open view.
    app_view_services().open_view_count = [] { return 2; };
    // The null view shows that this command depends on the count alone.
    EXPECT_TRUE(is_view_command_enabled(nullptr, 0x8B23));
    app_view_services().open_view_count = nullptr;
}

TEST_F(ViewCommandsTest, RotationStepsWalkMultiplesOf150TenthsAndFollowTheFlip)
{
    // Angles in tenths of a degree, 3600 to the turn. An angle between steps goes to the next
    // multiple in its direction (75 gives 0 or 150), and passing a full turn changes the sign:
    // 3450 up is -3600, -3450 down is 3600.
    const struct {
        int from, down, up;
    } steps[] = {{-3600, 3450, -3450}, {3600, 3450, -3450}, {0, -150, 150}, {75, 0, 150}, {3450, 3300, -3600}, {-3450, 3600, -3300}};
    for (const auto& s : steps) {
        EXPECT_EQ(rotation_step_down(s.from), s.down) << s.from;
        EXPECT_EQ(rotation_step_up(s.from), s.up) << s.from;
    }
    view->run_command(0x8B38);
    EXPECT_EQ(view->angle_tenths, -150);
    view->set_mirror_y(true);
    // With one mirror flag on, the same command steps up, from -150 to 0, and its counterpart
    // below steps down again.
    view->run_command(0x8B38);
    EXPECT_EQ(view->angle_tenths, 0);
    view->run_command(0x8B39);
    EXPECT_EQ(view->angle_tenths, -150);
}

TEST_F(ViewCommandsTest, RelativeRotationsTurnAgainstTheCommandUnlessTheViewIsFlipped)
{
    // One mirror flag reverses the turn and two cancel out, so 0x8B42 with both set still turns by
    // -pi/4.
    const struct {
        bool mirror_x, mirror_y;
        int id;
        double turn;
    } cases[] = {{false, false, 0x8B40, -kPi / 16}, {true, false, 0x8B40, kPi / 16}, {false, true, 0x8B41, -kPi / 16},
                 {true, true, 0x8B42, -kPi / 4},   {false, false, 0x8B43, kPi / 4}};
    for (const auto& c : cases) {
        // The turns are relative, so each case has to start from angle 0.
        view->set_angle(0, true);
        view->set_mirror_x(c.mirror_x);
        view->set_mirror_y(c.mirror_y);
        view->run_command(c.id);
        EXPECT_NEAR(view->angle, normalised(c.turn), 1e-12) << std::hex << c.id << c.mirror_x << c.mirror_y;
        // Unlike the angle, the tenths keep their sign and are cut towards zero: -pi/16 is -112.5
        // tenths and gives -112.
        EXPECT_EQ(view->angle_tenths, int(std::trunc(c.turn * 3600 / (2 * kPi))));
    }
}

TEST_F(ViewCommandsTest, AScrollKeyMessageOf100MsOrMoreScrollsNoMore)
{
    // The expected shift of 100 below holds only with this step.
    ASSERT_EQ(get_config()->scroll_step, 100);
    for (const int age : {99, 150}) {
        // Read anew for each age, because the first pass moves the centre.
        const double before = view->centre_x;
        kvplatform::stamp_message_time();
        now += age - 1;  // the next clock reading is one later
        view->run_command(0x8B30);
        if (age < 100) {
            EXPECT_NEAR(view->centre_x, before - 100, 1e-9) << age;
        } else {
            EXPECT_EQ(view->centre_x, before) << age;
        }
    }
}

TEST_F(ViewCommandsTest, VanishingPointSlotsSurviveTheSettingsFileAndAnUnsavedSlotIsTheOrigin)
{
    view->ruler_points[0][0] = 12.5;
    view->ruler_points[0][1] = -3;
    view->ruler_points[1][0] = 400;
    view->ruler_points[1][1] = 7.25;
    view->run_command(0x8B73);
    // Written to "\config\kv.cfg" and read again by a new configuration.
    set_config(nullptr);
    // The global pointer is cleared before the object it pointed to is destroyed.
    config.reset();
    config = std::make_unique<paint::c_config>();
    set_config(config.get());
    config->load();
    // Spoils one coordinate of each point, so that the checks below can't pass on values left in
    // the view.
    view->ruler_points[0][0] = view->ruler_points[1][1] = 0;
    view->run_command(0x8B63);
    EXPECT_EQ(view->ruler_points[0][0], 12.5);
    EXPECT_EQ(view->ruler_points[0][1], -3);
    EXPECT_EQ(view->ruler_points[1][0], 400);
    EXPECT_EQ(view->ruler_points[1][1], 7.25);
    // Recalling a slot also hands the points to the engine.
    EXPECT_EQ(engine->ruler_p1[1], 7.25);
    view->run_command(0x8B65);
    EXPECT_EQ(view->ruler_points[0][0], 0);
    EXPECT_EQ(view->ruler_points[1][1], 0);
    EXPECT_EQ(engine->ruler_p0[0], 0);
}

TEST_F(ViewCommandsTest, NewViewCommandsOpenWindowsAndViewsOfTheirKinds)
{
    // Static, so the hooks can reach it without a capture; it therefore outlives the test and is
    // cleared first.
    static std::vector<std::string> calls;
    calls.clear();
    app_view_services().new_main_window = [] { calls.push_back("window"); };
    app_view_services().open_view = [](Pic*, int kind) { calls.push_back("view " + std::to_string(kind)); };
    // The order counts: where a new window is wanted, it opens before its view.
    const struct {
        int id;
        std::vector<std::string> want;
    } cases[] = {{0x8B01, {"window", "view 0"}}, {0x8B02, {"window", "view 0"}}, {0x8B03, {"view 0"}},
                 {0x8B04, {"window", "view 1"}}, {0x8B05, {"view 1"}}};
    for (const auto& c : cases) {
        calls.clear();
        run_view_command(view.get(), c.id);
        EXPECT_EQ(calls, c.want) << std::hex << c.id;
    }
    app_view_services() = app_view_hooks{};
}

TEST_F(ViewCommandsTest, TheSymmetryCommandsArmTheModesAndTakeTheCursor)
{
    view->run_command(0x8B50);
    EXPECT_EQ(view->active_mode, &view->rot_center_mode);
    view->run_command(0x8B51);
    EXPECT_EQ(view->active_mode, &view->mirror_mode);
    // Disarms the mode by hand before the last command.
    view->active_mode = nullptr;
    view->set_angle(kPi / 2, true);
    view->run_command(0x8B53);
    // The axis takes the opposite of the view's angle.
    EXPECT_NEAR(view->mirror_mode.axis_angle, -kPi / 2, 1e-12);
}
