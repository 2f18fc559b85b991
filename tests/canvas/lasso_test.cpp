// The lasso and the lasso fill through the canvas window: freehand outlines, polygons kept open
// by shift or by the key that chose the lasso, the rubber-band vertex, replacing, adding and
// subtracting selections, filling and erasing, the click that deselects, and the pen's packets.
#include "canvas/window_tool_fixture.h"
#include "paint/layer/path.h"
#include "paint/picture/pic_listener.h"
#include "paint/seams/lasso_key.h"

namespace {

using namespace paint;

constexpr int kLassoKey = 'L';

// Counts the segments announced and notes the codes of the sub-paths shown or hidden.
class announcements : public PicListener {
public:
    void relay6(intptr_t, intptr_t, intptr_t code, intptr_t) override { segments += code == 2; }
    void subpath_shown(SubPath*, int32_t code, uint8_t) override { shown.push_back(code); }
    int segments = 0;
    std::vector<int32_t> shown;
};

class LassoTest : public WindowToolTest {
protected:
    void SetUp() override
    {
        WindowToolTest::SetUp();
        select_tool(TOOL_LASSO);
    }
    void TearDown() override
    {
        kvplatform::set_key_down(kLassoKey, false);
        set_lasso_key(0);
        params::lasso_shift_key = 1;
        params::lasso_add = false;
        WindowToolTest::TearDown();
    }
    // A freehand square outline from (x0, y0) to (x1, y1).
    void square(int x0, int y0, int x1, int y1) { wdrag({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0 + 1}}); }
    SubPath* work() const { return pic->paths->work_subpath; }
    // The overlay shows the work sub-path node for node.
    bool overlay_shows_work() const
    {
        if (!work() || !cv->canvas_path || cv->canvas_path->subpaths.size() != 1)
            return false;
        const SubPath& shown = *cv->canvas_path->subpaths[0];
        if (shown.size() != work()->size())
            return false;
        for (int i = 0; i < shown.size(); ++i) {
            const c_path_item &a = *shown.item(i), &b = *work()->item(i);
            if (a.anchor.x != b.anchor.x || a.anchor.y != b.anchor.y || a.in.x != b.in.x || a.out.y != b.out.y)
                return false;
        }
        return true;
    }
};

TEST_F(LassoTest, AFreehandLassoSelectsItsOutlineAndDropsItsPath)
{
    command_notes_probe notes(*pic);
    announcements heard;
    pic->add_listener(&heard);
    square(100, 100, 200, 200);
    pic->remove_listener(&heard);
    // Six nodes (the press, four moves and the release): five segments; the outline hidden at
    // the end.
    EXPECT_EQ(heard.segments, 5);
    EXPECT_EQ(heard.shown, (std::vector<int32_t>{-2}));
    EXPECT_EQ(notes.ids, (std::vector<int32_t>{35874}));
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_EQ(selected_at(150, 150), 255);
    EXPECT_EQ(selected_at(250, 150), 0);
    EXPECT_EQ(work(), nullptr);
    EXPECT_FALSE(cv->canvas_path);
    // A second lasso replaces the first.
    square(300, 300, 400, 400);
    EXPECT_EQ(selected_at(150, 150), 0);
    EXPECT_EQ(selected_at(350, 350), 255);
}

TEST_F(LassoTest, AClickThatStaysInsideFivePixelsDeselects)
{
    pic->select_all();
    wdrag({{100, 100}, {103, 102}, {104, 103}});
    EXPECT_EQ(pic->has_selection, 0);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(pic->running_command, 0);
}

TEST_F(LassoTest, ShiftClicksMakeAPolygonWhoseShiftReleaseAppliesIt)
{
    hold_key(VK_SHIFT);
    ASSERT_EQ(get_current_tool(), TOOL_LASSO);
    wclick(100, 100);
    wmove(200, 100);  // the rubber-band vertex appears...
    wclick(300, 100);
    wclick(300, 300);
    wmove(150, 320);
    wmove(100, 300);  // ...and follows the mouse
    ASSERT_NE(work(), nullptr);
    const c_path_item* end = work()->item(work()->size() - 1);
    EXPECT_EQ(end->anchor.x, 100);
    EXPECT_EQ(end->anchor.y, 300);
    EXPECT_EQ(end->anchor_flag, 0);
    EXPECT_TRUE(overlay_shows_work());
    EXPECT_EQ(pic->has_selection, 0);  // still open
    let_go(VK_SHIFT);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(selected_at(120, 280), 255);
    EXPECT_EQ(selected_at(200, 200), 255);
    EXPECT_EQ(selected_at(200, 350), 0);
    EXPECT_EQ(pic->running_command, 0);
}

TEST_F(LassoTest, TheHeldLassoKeyKeepsThePolygonOpenWhateverTheShiftSetting)
{
    params::lasso_shift_key = 0;
    note_key_binding_for_lasso(kLassoKey, 0x8C03);
    EXPECT_EQ(lasso_key(), 0);
    note_key_binding_for_lasso(kLassoKey, 35874);
    ASSERT_EQ(lasso_key(), kLassoKey);
    kvplatform::set_key_down(kLassoKey, true);
    for (const QPoint p : {QPoint{100, 100}, QPoint{300, 100}, QPoint{300, 300}})
        wclick(p.x(), p.y());
    EXPECT_EQ(pic->has_selection, 0);
    cv->send_key_up(VK_SHIFT, 0);  // another key does nothing
    EXPECT_NE(work(), nullptr);
    let_go(kLassoKey);
    EXPECT_EQ(work(), nullptr);
    EXPECT_EQ(selected_at(280, 150), 255);
    EXPECT_EQ(selected_at(150, 280), 0);
}

TEST_F(LassoTest, ShiftAddsWhenItDoesNotKeepPolygonsOpenAndAddOnAlwaysAdds)
{
    params::lasso_shift_key = 0;
    square(100, 100, 200, 200);
    square(300, 300, 400, 400);
    EXPECT_EQ(selected_at(150, 150), 0);  // replaced
    hold_key(VK_SHIFT);
    ASSERT_EQ(get_current_tool(), TOOL_LASSO);
    square(100, 100, 200, 200);
    EXPECT_EQ(selected_at(150, 150), 255);
    EXPECT_EQ(selected_at(350, 350), 255);
    release_keys();
    // With shift keeping polygons open, "add" decides.
    params::lasso_shift_key = 1;
    square(50, 400, 90, 450);
    EXPECT_EQ(selected_at(150, 150), 0);
    params::lasso_add = true;
    square(100, 100, 200, 200);
    EXPECT_EQ(selected_at(150, 150), 255);
    EXPECT_EQ(selected_at(70, 420), 255);
}

TEST_F(LassoTest, AltTakesTheAreaFromTheSelectionAndTheLassoFillErasesWithIt)
{
    pic->select_all();
    hold_key(VK_MENU);
    ASSERT_EQ(tool_modes::subtract, 1);
    square(100, 100, 200, 200);
    EXPECT_EQ(selected_at(150, 150), 0);
    EXPECT_EQ(selected_at(250, 250), 255);
    release_keys();
    pic->deselect();
    // The lasso fill paints in the selected colour; with alt it erases.
    select_tool(TOOL_LASSO_FILL);
    square(100, 100, 300, 300);
    uint8_t px[4];
    layer->pixel_at(px, 200, 200);
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[3], 255);
    hold_key(VK_MENU);
    square(150, 150, 250, 250);
    EXPECT_EQ(alpha_at(200, 200), 0);
    EXPECT_EQ(alpha_at(120, 120), 255);
    // The lasso in its fill mode paints as well.
    release_keys();
    select_tool(TOOL_LASSO);
    tool_modes::lasso = 1;
    square(160, 160, 240, 240);
    EXPECT_EQ(alpha_at(200, 200), 255);
    EXPECT_EQ(pic->has_selection, 0);
}

TEST_F(LassoTest, WithThePenInRangeThePacketsArePointsAndThoseWithoutPressureAreNot)
{
    cv->pen_in_range = true;
    wpress(100, 100);
    POINT origin{0, 0};
    ClientToScreen(window(), &origin);
    c_tablet* tablet = cv->get_tablet();
    tablet->add_point(origin.x + 200, origin.y + 100, 3000);
    tablet->add_point(origin.x + 250, origin.y + 400, 0);
    tablet->add_point(origin.x + 200, origin.y + 200, 2000);
    wmove(10, 10);  // the pointer's own position is not used
    ASSERT_NE(work(), nullptr);
    EXPECT_TRUE(overlay_shows_work());
    ASSERT_EQ(work()->size(), 3);
    EXPECT_EQ(work()->item(1)->anchor.x, 200);
    EXPECT_EQ(work()->item(1)->anchor.y, 100);
    EXPECT_EQ(work()->item(2)->anchor.y, 200);
    tablet->add_point(origin.x + 100, origin.y + 200, 1000);
    wrelease(10, 10);
    cv->pen_in_range = false;
    EXPECT_EQ(selected_at(150, 150), 255);
    EXPECT_EQ(selected_at(250, 350), 0);
}

// Finishing the tool operation closes only a lasso that is open: a path another tool left
// pending is not turned into a selection.
TEST_F(LassoTest, FinishingTheToolLeavesAPathTheLassoDidNotOpen)
{
    select_tool(TOOL_BRUSH, 3);
    wclick(100, 100);
    wclick(300, 100);
    wclick(300, 300);
    select_tool(TOOL_LASSO);
    cv->finish_tool_operation();
    EXPECT_EQ(pic->has_selection, 0);
    ASSERT_NE(work(), nullptr);
    EXPECT_EQ(work()->size(), 3);
    // An open lasso is closed and applied.
    hold_key(VK_SHIFT);
    wclick(320, 320);  // the pending polyline is stroked first
    EXPECT_GT(alpha_at(300, 200), 0);
    wclick(450, 320);
    wclick(450, 450);
    cv->finish_tool_operation();
    EXPECT_EQ(selected_at(430, 350), 255);
    EXPECT_EQ(work(), nullptr);
}

}  // namespace
