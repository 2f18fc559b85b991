// The tool controller: the path commit (pressures, recorded form, shape fills and selections,
// vector objects), the commands that leave a pending path alone, and the 45-degree snap.
#include "canvas/canvas_fixture.h"
#include "canvas/recording_doubles.h"
#include "paint/canvas/vec_path_record.h"
#include "paint/layer/image_object.h"
#include "paint/layer/pen_points.h"
#include "paint/layer/path.h"
#include "paint/picture/pic_listener.h"

namespace {

using namespace paint;

// Copies the item pressures of a sub-path hidden at the end of a commit.
class hidden_path_listener : public PicListener {
public:
    // Copies the values instead of keeping the pointer, because the commit drops the work
    // sub-path. A call with another code or a null sub-path leaves the last copy untouched.
    void subpath_shown(SubPath* sub_path, int32_t code, uint8_t) override
    {
        if (code != -2 || !sub_path)
            return;
        // A later matching call replaces the earlier copy, so the vector holds one sub-path's
        // pressures, in item order.
        pressures.clear();
        for (int i = 0; i < sub_path->size(); ++i)
            pressures.push_back(sub_path->item(i)->pressure);
    }
    std::vector<double> pressures;
};

class ControllerTest : public CanvasTest {
protected:
    std::unique_ptr<BrushEngine> make_engine() override { return std::make_unique<recording_engine>(); }
    // The unchecked cast holds because make_engine() supplies a recording_engine.
    recording_engine& recorder() { return static_cast<recording_engine&>(*engine); }
    c_ctools& tools() { return *view->tools; }

    // A work sub-path through the points (in = out = anchor), pressure 0.5.
    void build_path(const std::vector<pos2d>& points)
    {
        // Must come first: the loop adds its items through paths->work_subpath.
        pic->new_work_subpath();
        for (const pos2d& p : points)
            pic->paths->work_subpath->add_item(p, p, p, 0.5, 2.0);
    }
};

// Both items are built with pressure 0.5, but each is an end of the path, so the commit brings
// both down to 0.01.
TEST_F(ControllerTest, ATwoItemPathTapersAtBothEndsAndRecordsItsBezierForm)
{
    layer->vector_flags[1] = 1;  // records strokes, not a vector layer
    select_tool(TOOL_BRUSH, 3);
    hidden_path_listener listener;
    pic->add_listener(&listener);
    build_path({{100, 100}, {200, 150}});
    tools().curve_command.commit();
    // The listener lives on the stack, so it is removed before it goes out of scope.
    pic->remove_listener(&listener);
    EXPECT_EQ(listener.pressures, (std::vector<double>{0.01, 0.01}));
    // Full pressure in the engine's and the record's scale: 0.01 becomes 20.48.
    const double s = 2048;
    ASSERT_EQ(recorder().beziers.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder().beziers[0].pressure_a, s * 0.01);
    EXPECT_DOUBLE_EQ(recorder().beziers[0].pressure_b, s * 0.01);
    ASSERT_EQ(layer->strokes.size(), 1);
    const vec::Path* form = layer->strokes[0]->path;
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->items.size(), 2u);
    // The start value, then a quarter, half and three quarters of full scale: 20.48, 512, 1024,
    // 1536.
    const double first[4] = {s * 0.01, s * 0.25, s * 0.5, s * 0.75};
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(form->items[0].pressure[k], first[k]) << k;
    EXPECT_DOUBLE_EQ(form->items[1].pressure[0], s * 0.01);
    EXPECT_EQ(form->items[1].anchor.x, 200);
    EXPECT_GT(layer->strokes[0]->points.size(), 2);  // rebuilt from the form
    // The path is gone and the command ended.
    EXPECT_EQ(pic->paths->work_subpath, nullptr);
    EXPECT_EQ(pic->running_command, 0);
}

TEST_F(ControllerTest, PathBuildingCommandsLeaveThePathAndAnyOtherCommitsIt)
{
    select_tool(TOOL_BRUSH, 3);
    for (int id : {36003, 36004, 36007, 36008, 35874}) {
        build_path({{10, 10}, {60, 10}});
        pic->set_running_command(36003, &tools().curve_command);
        // Cleared just before the switch, so the count below covers only what the switch to id
        // commits: one bezier for two nodes, or none.
        recorder().beziers.clear();
        pic->set_running_command(id, nullptr);
        const bool kept = id == 36003 || id == 36004 || id == 36007;
        EXPECT_EQ(pic->paths->work_subpath != nullptr, kept) << id;
        EXPECT_EQ(recorder().beziers.size(), kept ? 0u : 1u) << id;
        pic->set_running_command(0, nullptr);
        // Each round starts with a fresh path, whether or not the last one was kept.
        pic->new_work_path();
    }
}

TEST_F(ControllerTest, TheShapeToolSelectsInOddModesAndFillsInEvenOnes)
{
    select_tool(TOOL_SHAPE);
    for (int mode : {5, 6}) {
        tool_modes::shape = mode;
        // Mode 5 leaves a selection that would otherwise still be there when mode 6 is checked.
        // Mode 5 also has to run first, since the fill of mode 6 stays on the layer.
        pic->deselect();
        // The square repeats its first point to close; (150, 150) is its centre and (50, 50) lies
        // outside.
        build_path({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}});
        tools().curve_command.commit();
        const bool selected = pic->selection_mask()->row(150)[150] == 255;
        EXPECT_EQ(selected, mode == 5) << mode;
        EXPECT_EQ(alpha_at(150, 150) != 0, mode == 6) << mode;
        EXPECT_EQ(alpha_at(50, 50), 0);
        EXPECT_EQ(pic->paths->work_subpath, nullptr);
    }
}

TEST_F(ControllerTest, TheVectorCurveCommitAddsAnObjectHoldingACopyOfThePath)
{
    select_tool(TOOL_VEC_SHAPE);
    tool_modes::vec_shape = 6;
    build_path({{100, 100}, {200, 100}, {200, 200}, {100, 100}});
    // Kept only to compare addresses after the commit, never dereferenced.
    const SubPath* work = pic->paths->work_subpath;
    tools().curve_command.commit();
    ASSERT_EQ(layer->image->objects.size(), 1);
    const c_vec_object* object = layer->image->objects[0];
    const auto* record = dynamic_cast<const c_vec_path_record*>(object->record);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->sub_path, work);
    ASSERT_EQ(record->sub_path->size(), 4);
    EXPECT_EQ(record->sub_path->item(1)->anchor.x, 200);
    uint8_t px[4];
    // Inside the triangle, whose slanted edge runs along y = x: 120 is less than 170.
    object->pixel_at(px, 170, 120);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[0], 200);  // the selected colour
}

TEST_F(ControllerTest, ACommitWithoutTwoItemsOnlyDropsThePathAndEndsTheCommand)
{
    select_tool(TOOL_BRUSH, 3);
    build_path({{10, 10}});
    // Sets a running command, so that the 0 checked below shows the commit ended it.
    pic->set_running_command(36003, &tools().curve_command);
    tools().curve_command.commit();
    EXPECT_EQ(pic->paths->work_subpath, nullptr);
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_TRUE(recorder().beziers.empty());
}

TEST_F(ControllerTest, SnapTo45DegreesOnlyWithShift)
{
    // The snapped end keeps the drag's length along the nearest 45-degree direction, cut toward
    // zero. For (-7, -8) the length is 10.63, or 7.52 on each axis, giving -7 and not -8.
    struct Case {
        int ex, ey, want_x, want_y;
    } cases[] = {
        {10, 3, 10, 0},     // 10.44 along x, truncated
        {-7, -8, -7, -7},   // the diagonal up-left
        {1, 20, 0, 20},     // straight down
    };
    for (const Case& c : cases) {
        // snap_45 changes x and y in place; the call without shift leaves them as they were, so
        // the second call starts from the same end.
        int x = c.ex, y = c.ey;
        tools().snap_45(0, 0, x, y);
        EXPECT_EQ(x, c.ex);  // shift not held: unchanged
        held_modifiers().shift = true;
        tools().snap_45(0, 0, x, y);
        held_modifiers().shift = false;
        EXPECT_EQ(x, c.want_x) << c.ex << "," << c.ey;
        EXPECT_EQ(y, c.want_y) << c.ex << "," << c.ey;
    }
}

}  // namespace
