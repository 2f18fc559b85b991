// The symmetry modes and the canvas overlays: the brush ghosts at the symmetry copies, the
// rotation-centre and mirror-axis modes, painting about a placed centre, the brush-size circle,
// the pick-layer label, and the bounds of a sub-path.
#include <cmath>
#include <memory>

#include "canvas/canvas_fixture.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"

using namespace paint;

namespace {

// Drives a canvas view with synthetic presses, drags and menu commands, then checks what the view
// holds or draws: brush-cursor outlines, the symmetry centre and axis, painted alpha, and pixels
// of a bitmap passed to the overlay code. Symmetry settings are globals read by cursor and
// painting alike, so a test sets them before the move or drag they should affect, and TearDown
// puts them back to no symmetry. The centre and axis modes last for one gesture, so the command
// comes before each use. Timed overlays go away only when the test advances the clock and ticks
// the view.
class SymmetryTest : public CanvasTest {
protected:
    void TearDown() override
    {
        params::rot_symmetry = 1;
        params::mirror_on = false;
        CanvasTest::TearDown();
    }
    void circle_option(bool on) { (*brushes)->set_param(current_brush(), 33, on ? 1 : 0); }
    // A missing path counts as zero outlines, so a test can expect 0 whether the view dropped the
    // path or left it empty.
    int outlines() const { return view->brush_cursor_path ? view->brush_cursor_path->subpaths.size() : 0; }
    // The centre of outline i (picture coordinates).
    pos2d outline_centre(int i) const
    {
        const SubPath& s = *view->brush_cursor_path->subpaths[i];
        // The middle of the bounds is the true centre only because a brush outline is symmetric;
        // the bounds also take in control points.
        return {(s.min_x() + s.max_x()) / 2, (s.min_y() + s.max_y()) / 2};
    }
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        press(x, y, button);
        release(x, y, button);
    }
    void tick()
    {
        int budget = 40;
        bool done = true;
        view->timed_update(&budget, &done);
    }
};

}  // namespace

TEST_F(SymmetryTest, GhostsMarkTheSymmetryCopiesAndTheCursorOnlyWithTheCircleOption)
{
    view->rot_symmetry_centre_x = 256;
    view->rot_symmetry_centre_y = 256;
    circle_option(false);
    move(300, 256);
    EXPECT_EQ(outlines(), 0);
    params::rot_symmetry = 4;
    move(356, 256);
    // Four-fold symmetry gives three ghosts, because the copy under the cursor is left out while
    // the circle option is off.
    ASSERT_EQ(outlines(), 3);
    // The cursor's pixel centre (356.5, 256.5) turned by a quarter, a half and three quarters.
    const pos2d want[3] = {{255.5, 356.5}, {155.5, 255.5}, {256.5, 155.5}};
    // The ghosts must come in turning order. The cursor lies (100.5, 0.5) from the centre, a
    // quarter turn makes that (-0.5, 100.5), and so outline 0 is at (255.5, 356.5).
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(outline_centre(i).x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(outline_centre(i).y, want[i].y, 1e-6) << i;
    }
    // The option puts one at the cursor too, of the brush's size; the mirror adds the reflections.
    circle_option(true);
    params::mirror_on = true;
    move(356, 256);
    // Four turns, the cursor's own included, times two for the reflections.
    EXPECT_EQ(outlines(), 8);
    params::rot_symmetry = 1;
    move(300, 100);
    ASSERT_EQ(outlines(), 2);
    // The cursor's own outline comes last, after its reflection at index 0.
    const SubPath& at_cursor = *view->brush_cursor_path->subpaths[1];
    EXPECT_NEAR(at_cursor.max_x() - at_cursor.min_x(), current_brush()->size(), 1e-9);
    EXPECT_NEAR(outline_centre(0).x, 256 - (300.5 - 256), 1e-6);  // across the axis x = 256
    // Nothing while the view is held for navigation.
    view->held_navigation = 1;
    move(310, 100);
    EXPECT_EQ(outlines(), 0);
    view->held_navigation = 0;
}

TEST_F(SymmetryTest, TheMirrorModeMovesTheAnchorOnAClickAndTurnsTheAxisOnADrag)
{
    // A nonzero angle lets the click test tell an angle that was kept from one that was reset to
    // 0.
    view->mirror_mode.axis_angle = 0.3;
    view->run_command(0x8B51);
    click(100, 200);
    EXPECT_EQ(view->active_mode, nullptr);
    EXPECT_EQ(view->mirror_mode.axis_anchor[0], 100);
    EXPECT_EQ(view->mirror_mode.axis_anchor[1], 200);
    EXPECT_EQ(view->mirror_mode.axis_angle, 0.3);
    view->run_command(0x8B51);
    // Only the direction from the press to the last point counts: (100, 200) to (200, 200) runs
    // right, whatever the detour through (150, 250). Angle 0 is the upright axis, so right is a
    // quarter turn.
    drag({{100, 200}, {150, 250}, {200, 200}});
    EXPECT_NEAR(view->mirror_mode.axis_angle, kPi / 2, 1e-12);  // an axis running right
    view->run_command(0x8B51);
    // The right button ignores where it is pressed and puts the axis upright through the middle of
    // the top edge.
    press(300, 300, Qt::RightButton);
    release(300, 300, Qt::RightButton);
    EXPECT_EQ(view->mirror_mode.axis_anchor[0], kSide / 2);
    EXPECT_EQ(view->mirror_mode.axis_anchor[1], 0);
    EXPECT_EQ(view->mirror_mode.axis_angle, 0);
    EXPECT_EQ(view->active_mode, nullptr);
    EXPECT_FALSE(view->mirror_mode.prompt_text().empty());
}

TEST_F(SymmetryTest, ARightClickPutsTheRotationCentreInTheMiddleWithIntegerHalves)
{
    // Odd sides make the rounding visible: 101 / 2 gives 50 and 67 / 2 gives 33, not 50.5 and
    // 33.5.
    Pic odd(get_tile_mgr(), 101, 67);
    view->set_picture(&odd);
    view->run_command(0x8B50);
    EXPECT_EQ(view->rot_center_mode.prompt_text().empty(), false);
    press(10, 10, Qt::RightButton);
    release(10, 10, Qt::RightButton);
    EXPECT_EQ(view->rot_symmetry_centre_x, 50);
    EXPECT_EQ(view->rot_symmetry_centre_y, 33);
    EXPECT_EQ(view->active_mode, nullptr);
    // The local picture is destroyed when this body ends, before TearDown runs, so the view must
    // be pointed back at the fixture's picture first.
    view->set_picture(pic.get());
}

TEST_F(SymmetryTest, AStrokeAtSymmetrySixPaintsSixCopiesAboutThePlacedCentre)
{
    view->run_command(0x8B50);
    drag({{150, 250}, {200, 300}});  // the centre follows the button
    EXPECT_EQ(view->rot_symmetry_centre_x, 200);
    EXPECT_EQ(view->rot_symmetry_centre_y, 300);
    params::rot_symmetry = 6;
    select_tool(TOOL_BRUSH, 1);
    drag({{300, 300}, {301, 300}});
    // Twelve directions 30 degrees apart on the circle of radius 100 through the stroke's start.
    // Even steps fall on copies, such as i = 2 at (250, 387); odd steps fall halfway between two,
    // such as i = 1 at (287, 350), and must stay empty.
    for (int i = 0; i < 12; ++i) {
        const double a = kPi * i / 6;
        const int x = int(std::lround(200 + 100 * std::cos(a))), y = int(std::lround(300 + 100 * std::sin(a)));
        if (i % 2 == 0) {
            EXPECT_GT(alpha_at(x, y), 0) << "copy " << i / 2;
        } else {
            EXPECT_EQ(alpha_at(x, y), 0) << "between copies " << i;
        }
    }
}

TEST_F(SymmetryTest, TheSizeCircleShowsTheClampedSizeAndVanishesAfter300Ms)
{
    select_tool(TOOL_PICK_POINT);
    press(256, 256);
    move(256 + 1000, 256);
    EXPECT_EQ(current_brush()->size(), params::max_brush_size);
    EXPECT_EQ(view->size_circle.shown, 1);
    EXPECT_DOUBLE_EQ(view->size_circle.last_radius, params::max_brush_size / 2);
    release(256 + 1000, 256);
    EXPECT_EQ(view->size_circle.shown, 0);
    // Unlike the circle of a resize drag, which the release hides at once, this one has no button
    // behind it and ends by time.
    show_brush_size_circle(view.get(), 40);
    EXPECT_EQ(view->size_circle.shown, 1);
    EXPECT_DOUBLE_EQ(view->size_circle.last_radius, 20);
    now += 250;  // every clock reading moves on by one
    tick();
    EXPECT_EQ(view->size_circle.shown, 1);
    // 250 + 60 = 310 ms, past the limit; the few clock readings in between add too little to have
    // ended it at the first tick.
    now += 60;
    tick();
    EXPECT_EQ(view->size_circle.shown, 0);
    // With no view the call just has to return; nothing is checked afterwards.
    show_brush_size_circle(nullptr, 40);
}

TEST_F(SymmetryTest, TheLayerLabelStaysInsideTheViewBesideTheCursor)
{
    select_tool(TOOL_BRUSH, 1);
    // Each point pressed later gets a short stroke across it, so that the pick has paint of this
    // layer to hit.
    for (const QPoint p : {QPoint{100, 100}, QPoint{498, 100}, QPoint{100, 496}})
        drag({{p.x() - 3, p.y()}, {p.x() + 3, p.y()}});
    layer->make_thumbnail();
    layer->name = "layer";
    select_tool(TOOL_PICK_LAYER);
    const struct {
        int x, y;
        bool left, above;
    } cases[] = {{100, 100, false, false}, {498, 100, true, false}, {100, 496, false, true}};
    for (const auto& c : cases) {
        press(c.x, c.y);
        ASSERT_EQ(view->layer_label.shown, 1);
        // The label normally sits right of and below the cursor; near the right edge it flips to
        // the left, and near the bottom edge it flips above.
        EXPECT_EQ(view->layer_label.box[0] < c.x, c.left) << c.x;
        EXPECT_EQ(view->layer_label.box[1] < c.y, c.above) << c.y;
        EXPECT_EQ(view->layer_label.thumb[1], view->layer_label.box[1] + view->layer_label.box[3]);
        EXPECT_EQ(view->rubber_band_shown, 1);
        release(c.x, c.y);
        // Erased by hand so that the next case finds a label only if its own press shows one.
        view->erase_layer_label();
    }
}

TEST(SubPathBounds, CoverEveryControlPointAndAnEmptyPathGivesTheSentinels)
{
    SubPath empty;
    EXPECT_EQ(empty.min_x(), 1e8);
    EXPECT_EQ(empty.min_y(), 1e8);
    EXPECT_EQ(empty.max_x(), -1e8);
    EXPECT_EQ(empty.max_y(), -1e8);
    SubPath s;
    // The anchors span just 0 to 2, so all four extremes come from handles: -5 and 9 from the
    // first item, -7 and 4 from the second.
    s.add_item({-5, 2}, {0, 0}, {3, 9}, 4095, 2);
    s.add_item({1, -7}, {2, 2}, {4, 1}, 4095, 2);
    EXPECT_EQ(s.min_x(), -5);
    EXPECT_EQ(s.max_x(), 4);
    EXPECT_EQ(s.min_y(), -7);
    EXPECT_EQ(s.max_y(), 9);
    s.translate(1, -1);
    EXPECT_EQ(s.min_x(), -4);
    EXPECT_EQ(s.max_y(), 8);
}

TEST_F(SymmetryTest, StrokeNodesAreMarkedEveryKthPointBelowTheLastK)
{
    // 64 points: k = max(8, 64 / 16) = 8, markers at points 8, 16, ... 48.
    c_pen_points stroke;
    for (int i = 0; i < 64; ++i) {
        auto* point = new c_pen_point;
        point->x = 10 + 7 * i;
        point->y = 200;
        stroke.points.push_back(point);
    }
    c_dib24 display;
    ASSERT_TRUE(display.create(kSide, kSide));
    display.fill_rgb(0, 0, 0);
    view->draw_stroke_nodes(&display, &stroke);
    const auto grey_at = [&](int x, int y) {
        const unsigned char* p = display.pixel_ptr(x, y);
        return p[0] == 200 && p[1] == 200 && p[2] == 200;
    };
    for (int i = 0; i < 64; ++i) {
        // Point 56 is a multiple of 8 too, but it belongs to the last k points (64 - 8 = 56) and
        // stays bare. Sampling 2 pixels right of a point keeps clear of its neighbour 7 pixels on.
        const bool marked = i >= 8 && i % 8 == 0 && i < 56;
        EXPECT_EQ(grey_at(10 + 7 * i + 2, 200), marked) << i;
    }
    held_modifiers().shift = true;
    display.fill_rgb(0, 0, 0);
    view->draw_stroke_nodes(&display, &stroke);
    const unsigned char* blue = display.pixel_ptr(10 + 56 + 2, 200);
    EXPECT_EQ(blue[0], 255);  // blue, green, red order
    EXPECT_EQ(blue[2], 0);
    // The modifier state is shared, so a shift left held would change what later tests see.
    held_modifiers() = modifier_state{};
}

TEST_F(SymmetryTest, OverlaysMarkTheTraceHighlightAndTheNodesOfShownStrokes)
{
    c_dib24 display;
    ASSERT_TRUE(display.create(kSide, kSide));
    const auto colour_at = [&](int x, int y) {
        const unsigned char* p = display.pixel_ptr(x, y);
        return std::vector<int>{p[2], p[1], p[0]};
    };
    // The shape tool's trace modes mark every point of the highlighted stroke.
    c_pen_points stroke;
    for (int i = 0; i < 3; ++i) {
        auto* point = new c_pen_point;
        point->x = 100 + 20 * i;
        point->y = 100;
        stroke.points.push_back(point);
    }
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 9;
    view->trace_highlight = &stroke;
    display.fill_rgb(0, 0, 0);
    view->draw_overlays(&display);
    // Point 1 is at x = 120, so this samples its marker 2 pixels to the right.
    EXPECT_EQ(colour_at(122, 100), (std::vector<int>{200, 200, 200}));
    tool_modes::shape = 3;
    display.fill_rgb(0, 0, 0);
    view->draw_overlays(&display);
    EXPECT_EQ(colour_at(122, 100), (std::vector<int>{0, 0, 0}));
    view->trace_highlight = nullptr;
    // In node-edit mode each node of a shown stroke gets its anchor marker and handle markers.
    stroke.path = new vec::Path;
    vec::PathItem node = vec::make_path_item({200, 200});
    node.in = {190, 200};
    node.out = {230, 200};
    stroke.path->items.push_back(node);
    stroke.path->items.push_back(vec::make_path_item({300, 200}));
    // Shown strokes are the current layer's.
    layer->strokes.push_back(&stroke);
    view->shown_strokes.push_back(&stroke);
    view->edit_mode = 2;
    for (const bool option : {false, true}) {
        params::vector_auto_deselect = option;
        display.fill_rgb(0, 0, 0);
        view->draw_overlays(&display);
        // The option recolours the markers without moving them: (203, 197) is on the anchor marker
        // at (200, 200), and (231, 200) on the out-handle's at (230, 200).
        EXPECT_EQ(colour_at(203, 197), option ? (std::vector<int>{255, 0, 0}) : (std::vector<int>{255, 80, 0}));
        EXPECT_EQ(colour_at(231, 200), option ? (std::vector<int>{0, 127, 255}) : (std::vector<int>{127, 0, 255}));
        EXPECT_EQ(colour_at(194, 200), (std::vector<int>{0, 0, 0}));  // no line to the first node's in-handle
    }
    params::vector_auto_deselect = false;
    view->edit_mode = 1;
    // The stroke is a local object, so the view and the layer must both drop their pointers to it
    // before it is destroyed.
    view->shown_strokes.remove(&stroke);
    layer->strokes.remove(&stroke);
}
