// The dragged shapes through the canvas window: ellipses and rectangles stroked with the brush,
// filled, erased, selected or made vector objects; the clicked quadrilateral; the move tool;
// the gradation; and the rubber bands, which leave the window as it was.
#include <cmath>

#include "canvas/window_tool_fixture.h"
#include "core/vcvcl/tcanvas.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/win_scope.h"
#include "paint/canvas/ctools.h"
#include "paint/fill/fill_stroke.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/path.h"

namespace {

using namespace paint;

class ShapeToolsTest : public WindowToolTest {
protected:
    // The modes these tests use are 1 and 2 for an ellipse that selects or fills, and 3 and 4 for
    // a rectangle that does the same.
    void select_shape(int mode)
    {
        select_tool(TOOL_SHAPE);
        tool_modes::shape = mode;
    }
};

// The drag spans 30 x 10 pixels from the picture's origin, and shift cuts it to the shorter side,
// so the expected box runs from (0, 0) to (10, 10).
TEST_F(ShapeToolsTest, AShiftEllipseFromTheOriginFitsItsSquareBox)
{
    // The picture's origin at (50, 50) of the window.
    cv->set_view(kSide / 2.0 - 50, kSide / 2.0 - 50, 1, 0, false);
    select_tool(TOOL_BRUSH, 5);
    hold_key(VK_SHIFT);
    ASSERT_EQ(get_current_tool(), TOOL_BRUSH);
    wdrag({{50, 50}, {70, 58}, {80, 60}});
    ASSERT_EQ(recorder().beziers.size(), 4u);
    const auto& b = recorder().beziers;
    // Top, left, bottom, right of the 10 x 10 box, each cubic at the shape pressure.
    EXPECT_EQ(b[0].p0.x, 5);
    EXPECT_EQ(b[0].p0.y, 0);
    EXPECT_EQ(b[1].p0.x, 0);
    EXPECT_EQ(b[1].p0.y, 5);
    EXPECT_EQ(b[2].p0.x, 5);
    EXPECT_EQ(b[2].p0.y, 10);
    EXPECT_EQ(b[3].p0.x, 10);
    EXPECT_EQ(b[3].p0.y, 5);
    EXPECT_EQ(b[3].p1.x, 5);
    EXPECT_EQ(b[3].p1.y, 0);
    // The first cubic runs from the top to the left node, so its handle lies left of the top: 5 -
    // 2.76 is about 2.24. The nodes compare exactly, while this product needs a tolerance.
    EXPECT_NEAR(b[0].c1.x, 5 - 10 * 0.2761423749153968, 1e-12);
    for (const bezier_call& c : b) {
        EXPECT_EQ(c.pressure_a, 2048);
        EXPECT_EQ(c.pressure_b, 2048);
    }
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_EQ(cv->rubber_band_shown, 0);
}

TEST_F(ShapeToolsTest, AnEllipseClickPaintsNothingAndDeselectsInShapeModeOne)
{
    select_tool(TOOL_BRUSH, 5);
    // The click still sends its note, though it paints nothing and must leave this count
    // unchanged.
    const int before = records();
    command_notes_probe notes(*pic);
    wclick(100, 100);
    EXPECT_TRUE(recorder().beziers.empty());
    EXPECT_EQ(records(), before);
    EXPECT_EQ(notes.ids, (std::vector<int32_t>{36005}));
    EXPECT_EQ(pic->running_command, 0);
    // Shape mode 2 (fill): nothing either; mode 1 (select): the selection goes.
    pic->select_all();
    // Counted afresh after select_all, so that whatever that call adds is not blamed on the click.
    const int with_selection = records();
    select_shape(2);
    wclick(100, 100);
    EXPECT_EQ(records(), with_selection);
    EXPECT_EQ(selected_at(300, 300), 255);
    select_shape(1);
    wclick(100, 100);
    EXPECT_EQ(pic->has_selection, 0);
    // A drag within the 5-pixel circle still makes an ellipse in mode 1.
    wdrag({{100, 100}, {106, 104}});
    EXPECT_GT(selected_at(103, 102), 0);
}

// The tool's result is compared with a fill made directly from an outline with the same box, pixel
// for pixel.
TEST_F(ShapeToolsTest, TheFilledEllipseIsThePathFillOfItsFiveNodeOutline)
{
    double p[2];
    // The outline below reuses the drag's window points as picture points, which holds only while
    // the two coordinate systems coincide.
    cv->screen_to_picture(123, 77, p);
    ASSERT_EQ(p[0], 123);  // the window shows the picture unmoved
    ASSERT_EQ(p[1], 77);
    select_shape(2);
    const std::vector<uint8_t> blank = layer_pixels();
    wdrag({{100, 120}, {250, 160}, {301, 203}});
    const std::vector<uint8_t> drawn = layer_pixels();
    // Without this check the final comparison would also pass if both fills painted nothing.
    ASSERT_NE(drawn, blank);
    // The second fill has to start from the same blank layer, or it would add to the first.
    pic->undo();
    ASSERT_EQ(layer_pixels(), blank);
    SubPath outline;
    // The press and release points are opposite corners of the box; the point in between leaves no
    // trace in the result.
    outline.set_ellipse({100, 120}, {301, 203});
    c_fill_path_data fill(cv);
    fill.add_sub_path(outline);
    fill.fill_layer(256, true, nullptr, fill_kernel::plain, false);
    EXPECT_EQ(layer_pixels(), drawn);
}

TEST_F(ShapeToolsTest, AltErasesTheEllipseOrTakesItFromTheSelection)
{
    fill_all_with_layer_colour();
    select_shape(2);
    hold_key(VK_MENU);
    ASSERT_EQ(tool_modes::subtract, 1);
    wdrag({{100, 100}, {300, 300}});
    EXPECT_EQ(alpha_at(200, 200), 0);
    // The ellipse has its centre at (200, 200) and a radius of 100, while this pixel is 90 off
    // both ways, about 127 away.
    EXPECT_EQ(alpha_at(110, 110), 255);  // a corner of the box, outside the ellipse
    release_keys();
    pic->select_all();
    // The same gesture in mode 1 works on the selection mask instead of the paint, so the whole
    // picture is selected first to have something to take from.
    select_shape(1);
    hold_key(VK_MENU);
    wdrag({{100, 100}, {300, 300}});
    EXPECT_EQ(selected_at(200, 200), 0);
    EXPECT_EQ(selected_at(110, 110), 255);
}

TEST_F(ShapeToolsTest, VectorShapesAreHalfTransparentObjectsInTheSelectedColour)
{
    select_tool(TOOL_VEC_SHAPE);
    // Both rounds drag the same box and nothing is removed between them, so the list grows to 1
    // and then 2, and the newest object is the last.
    for (int mode : {2, 4}) {
        tool_modes::vec_shape = mode;
        wdrag({{100, 100}, {200, 180}});
        ASSERT_EQ(layer->image->objects.size(), mode == 2 ? 1 : 2) << mode;
        const c_vec_object* object = layer->image->objects[layer->image->objects.size() - 1];
        EXPECT_EQ(object->record, nullptr);
        uint8_t px[4];
        // (150, 140) is the middle of the box, inside the ellipse and the rectangle alike; (90,
        // 140) further down is 10 pixels left of both.
        object->pixel_at(px, 150, 140);
        EXPECT_EQ(px[0], 200);
        EXPECT_EQ(px[1], 40);
        EXPECT_EQ(px[2], 10);
        // Integer arithmetic: 32640 / 256 gives 127, not 127.5.
        EXPECT_EQ(px[3], 128 * 255 / 256);
        object->pixel_at(px, 90, 140);
        EXPECT_EQ(px[3], 0);
    }
}

// S is the press at (100, 100) and R the release at (300, 200); A shares its x with R and its y
// with S, and B the other way round.
TEST_F(ShapeToolsTest, StrokeModeSixPaintsTheRectanglesFourSides)
{
    select_tool(TOOL_BRUSH, 6);
    wdrag({{100, 100}, {200, 150}, {300, 200}});
    ASSERT_EQ(recorder().beziers.size(), 4u);
    // R -> A -> S -> B -> R, straight.
    const double expected[5][2] = {{300, 200}, {300, 100}, {100, 100}, {100, 200}, {300, 200}};
    for (int i = 0; i < 4; ++i) {
        const bezier_call& c = recorder().beziers[i];
        EXPECT_EQ(c.p0.x, expected[i][0]);
        EXPECT_EQ(c.p0.y, expected[i][1]);
        // Handles lying on their end nodes make the cubic a straight line.
        EXPECT_EQ(c.c1.x, c.p0.x);
        EXPECT_EQ(c.c2.x, c.p1.x);
        EXPECT_EQ(c.p1.x, expected[i + 1][0]);
        EXPECT_EQ(c.p1.y, expected[i + 1][1]);
    }
    for (const QPoint side : {QPoint{200, 100}, QPoint{300, 150}, QPoint{200, 200}, QPoint{100, 150}})
        EXPECT_GT(alpha_at(side.x(), side.y()), 0) << side.x() << "," << side.y();
    // The middle stays empty, which tells a stroked outline from a fill.
    EXPECT_EQ(alpha_at(200, 150), 0);
}

TEST_F(ShapeToolsTest, ARectangleClickOrShortDragDeselectsInShapeModeThree)
{
    select_shape(3);
    // The second gesture gets as far as (3, 4), 5 pixels from the press, and ends at (2, 2), under
    // 3 pixels away.
    for (const std::vector<QPoint>& gesture : {std::vector<QPoint>{{100, 100}}, {{100, 100}, {103, 104}, {102, 102}}}) {
        // Selected again in each round, because the gesture before has removed the selection.
        pic->select_all();
        wdrag(gesture);
        EXPECT_EQ(pic->has_selection, 0);
        EXPECT_EQ(pic->running_command, 0);
    }
    // In the fill mode a click paints nothing.
    select_shape(4);
    const std::vector<uint8_t> blank = layer_pixels();
    wclick(100, 100);
    EXPECT_EQ(layer_pixels(), blank);
}

// The drag ends 100 pixels across and 40 down, so the square runs from (100, 100) to (140, 140).
TEST_F(ShapeToolsTest, AShiftRectangleIsASquareOfItsShorterSide)
{
    select_shape(4);
    hold_key(VK_SHIFT);
    wdrag({{100, 100}, {150, 120}, {200, 140}});
    // Across the middle both ways: 40 pixels painted, from 100 on.
    int across = 0, down = 0;
    // Row 120 and column 120 both pass through the square's inside. Counting every non-zero alpha
    // means that a faint pixel beyond an edge would make the count 41.
    for (int i = 0; i < kSide; ++i) {
        across += alpha_at(i, 120) != 0;
        down += alpha_at(120, i) != 0;
    }
    EXPECT_EQ(across, 40);
    EXPECT_EQ(down, 40);
    EXPECT_EQ(alpha_at(100, 120), 255);
    EXPECT_EQ(alpha_at(120, 100), 255);
}

// The corners of a rectangle turned against the picture's axes are its topmost, bottommost,
// leftmost and rightmost points, so the mask's extremes can be held against the mapped screen
// corners.
TEST_F(ShapeToolsTest, OnARotatedViewTheRectangleIsUprightOnTheScreen)
{
    cv->set_view(kSide / 2.0, kSide / 2.0, 1, 30 * M_PI / 180, false);
    select_shape(3);
    const QPoint s(180, 200), e(340, 290);
    wdrag({s, {250, 250}, e});
    // Its corners in the picture, from the mask: the extreme selected pixels.
    int top[2] = {0, kSide}, bottom[2] = {0, -1}, left[2] = {kSide, 0}, right[2] = {-1, 0};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Pixels less than half selected are skipped, so the soft edge does not push the
            // extremes outwards.
            if (selected_at(x, y) < 128)
                continue;
            // The start values lie outside the picture, so the first selected pixel replaces all
            // four. On a tie the pixel met first stays.
            if (y < top[1]) top[0] = x, top[1] = y;
            if (y > bottom[1]) bottom[0] = x, bottom[1] = y;
            if (x < left[0]) left[0] = x, left[1] = y;
            if (x > right[0]) right[0] = x, right[1] = y;
        }
    // The screen corners mapped into the picture.
    const QPoint screen[4] = {s, {e.x(), s.y()}, e, {s.x(), e.y()}};
    double corner[4][2];
    for (int i = 0; i < 4; ++i)
        cv->screen_to_picture(screen[i].x(), screen[i].y(), corner[i]);
    const auto near_corner = [&](const int p[2]) {
        // Half a pixel is added to measure from the pixel's centre, as the mapped corners are
        // continuous coordinates.
        double best = 1e9;
        for (const auto& c : corner)
            best = std::min(best, std::hypot(p[0] + 0.5 - c[0], p[1] + 0.5 - c[1]));
        return best;
    };
    for (const int* p : {top, bottom, left, right})
        EXPECT_LT(near_corner(p), 3.0) << p[0] << "," << p[1];
    // The picture shows turned by 30 degrees on the screen; the rectangle's top edge (S to A)
    // runs at the opposite angle in the picture.
    double o[2], x_axis[2];
    // Two points are mapped and subtracted so that the view's offset cancels and only the
    // direction of the picture's x axis remains.
    cv->picture_to_screen(0, 0, o);
    cv->picture_to_screen(1, 0, x_axis);
    const double shown = std::atan2(x_axis[1] - o[1], x_axis[0] - o[0]) * 180 / M_PI;
    EXPECT_NEAR(std::abs(shown), 30, 1e-9);
    const double edge = std::atan2(corner[1][1] - corner[0][1], corner[1][0] - corner[0][0]) * 180 / M_PI;
    EXPECT_NEAR(edge, -shown, 1e-9);
}

TEST_F(ShapeToolsTest, TheQuadrilateralCommitsOnTheFourthClickAndCtrlCommitsEarlier)
{
    select_tool(TOOL_BRUSH, 9);
    command_notes_probe notes(*pic);
    wclick(100, 100);
    wclick(300, 100);
    wmove(300, 250);  // the hover shows the next side
    ASSERT_TRUE(cv->canvas_path);
    ASSERT_EQ(cv->canvas_path->subpaths.size(), 1);
    // Two clicked nodes and one that follows the cursor.
    EXPECT_EQ(cv->canvas_path->subpaths[0]->size(), 3);
    EXPECT_EQ(cv->canvas_path->subpaths[0]->item(2)->anchor.y, 250);
    wclick(300, 300);
    EXPECT_TRUE(recorder().beziers.empty());
    wclick(100, 300);
    EXPECT_EQ(pic->paths->work_subpath, nullptr);
    ASSERT_EQ(recorder().beziers.size(), 4u);
    // The fourth segment ends on the first click, so the path was closed on commit.
    EXPECT_EQ(recorder().beziers[3].p1.x, 100);
    EXPECT_EQ(recorder().beziers[3].p1.y, 100);
    EXPECT_EQ(notes.ids.front(), 36003);
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_GT(alpha_at(200, 100), 0);
    // Two clicks, then ctrl: the open two-node path is stroked.
    recorder().beziers.clear();
    // Cleared just before, the recorder now counts this path alone.
    wclick(100, 400);
    wclick(300, 400);
    hold_key(VK_CONTROL);
    wclick(400, 450);
    // One segment between two nodes: the path is not closed, and the ctrl click at (400, 450) adds
    // no node, since the segment still ends at x = 300.
    ASSERT_EQ(recorder().beziers.size(), 1u);
    EXPECT_EQ(recorder().beziers[0].p1.x, 300);
    EXPECT_EQ(pic->paths->work_subpath, nullptr);
}

// The drag is 7 right and 3 up. Shift keeps the longer part and drops the other, so the float lies
// at (7, 0).
TEST_F(ShapeToolsTest, AShiftMoveKeepsToTheLongerAxisAndOneUndoAfterTheDropRestores)
{
    select_tool(TOOL_BRUSH, 1);
    wdrag({{100, 100}, {200, 140}, {300, 150}});
    const std::vector<uint8_t> before = layer_pixels();
    select_tool(TOOL_MOVE);
    hold_key(VK_SHIFT);
    command_notes_probe notes(*pic);
    wpress(200, 200);
    EXPECT_EQ(notes.ids, (std::vector<int32_t>{35904}));
    wmove(207, 197);
    EXPECT_EQ(pic->running_command, 0);  // ended by the drag
    wrelease(207, 197);
    ASSERT_NE(pic->float_object, nullptr);
    EXPECT_EQ(pic->float_object->x, 7);
    EXPECT_EQ(pic->float_object->y, 0);
    pic->commit_float();
    EXPECT_NE(layer_pixels(), before);
    // One undo has to take back the lifting of the pixels as well as their drop, or the layer
    // would keep a hole or a copy.
    pic->undo();
    EXPECT_EQ(layer_pixels(), before);
    // A hidden layer refuses the press.
    release_keys();
    // Nothing floats after the commit and undo above, so a null float here shows that the press
    // was refused.
    layer->visible = 0;
    wdrag({{200, 200}, {220, 220}});
    EXPECT_EQ(pic->float_object, nullptr);
    layer->visible = 1;
}

TEST_F(ShapeToolsTest, AGradationOnOnePixelPaintsNothingAndADraggedOneIsTheEnginesGradient)
{
    select_tool(TOOL_GRADATION);
    const std::vector<uint8_t> blank = layer_pixels();
    const int before = records();
    {
        // The inner block ends the probe before the real drags, so it holds the notes of the
        // one-pixel gesture alone.
        command_notes_probe notes(*pic);
        wdrag({{100, 100}, {100, 100}});
        EXPECT_EQ(notes.ids, (std::vector<int32_t>{36002}));
    }
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(layer_pixels(), blank);
    // Shape 1 is compared with the engine's linear gradient and shape 2 with its radial one, both
    // from the press to the release point.
    for (int shape : {1, 2}) {
        tool_modes::gradation = shape;
        wdrag({{100, 120}, {200, 150}, {300, 220}});
        const std::vector<uint8_t> drawn = layer_pixels();
        ASSERT_NE(drawn, blank) << shape;
        // The engine has to draw on the same blank layer the tool had; the undo at the end of the
        // round does the same for the next shape.
        pic->undo();
        engine->begin_stroke(pic.get(), cv, PAINT_LAYER_PIXELS);
        if (shape == 2)
            engine->fill_radial_gradient({100, 120}, {300, 220});
        else
            engine->fill_linear_gradient({100, 120}, {300, 220});
        engine->end_stroke();
        EXPECT_EQ(layer_pixels(), drawn) << shape;
        pic->undo();
    }
}

// The window's pixels, row by row, BGR.
class RubberBandTest : public ShapeToolsTest {
protected:
    // Puts a known picture in the window and keeps what the window shows of it as the reference
    // for every band.
    void SetUp() override
    {
        ShapeToolsTest::SetUp();
        ASSERT_TRUE(pattern.create(kSide, kSide));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = pattern.pixel_ptr(x, y);
                // The channels vary from pixel to pixel and wrap at 256, so x = 100 gives 300 -
                // 256 = 44. A band pixel left behind or erased at the wrong place then stands out,
                // as it might not on a plain ground.
                p[0] = uint8_t(x * 3), p[1] = uint8_t(y * 5), p[2] = uint8_t((x ^ y) & 0xFF);
            }
        dc = GetDC(window());
        blit_dib_rect(dc, 0, 0, kSide, kSide, pattern);
        // Read back from the window rather than taken from the pattern, so a colour conversion by
        // the display affects both sides of the comparison alike.
        shown = window_pixels();
    }
    void TearDown() override
    {
        // Given back before the base class tears down, while the window it came from can still be
        // named.
        ReleaseDC(window(), dc);
        ShapeToolsTest::TearDown();
    }
    std::vector<COLORREF> window_pixels() const
    {
        std::vector<COLORREF> out;
        out.reserve(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                out.push_back(GetPixel(dc, x, y));
        return out;
    }

    c_dib24 pattern;
    HDC dc = nullptr;
    std::vector<COLORREF> shown;
};

TEST_F(RubberBandTest, RubberBandsDrawnAndErasedLeaveTheWindowAsItWas)
{
    struct Row {
        int tool, mode;
        // The eraser that belongs to the row's band, called directly so that the window can be
        // compared before the button is released.
        void (c_ctools::*erase)();
    };
    const Row rows[] = {
        {TOOL_BRUSH, 5, &c_ctools::erase_ellipse_preview},
        {TOOL_BRUSH, 6, &c_ctools::erase_xor_rect},
        {TOOL_BRUSH, 2, &c_ctools::erase_line_preview},
        {TOOL_KOMA_GUIDE, 0, &c_ctools::erase_line_preview},
    };
    for (const Row& row : rows) {
        select_tool(row.tool, row.mode == 0 ? 1 : row.mode);
        wpress(120, 130);
        // The band grows, shrinks and crosses to the other side of the press at (60, 40). Each
        // move has to take off the band before it, or its traces would survive the final erase.
        for (const QPoint p : {QPoint{300, 200}, QPoint{200, 400}, QPoint{60, 40}, QPoint{480, 500}, QPoint{300, 350}})
            wmove(p.x(), p.y());
        EXPECT_NE(window_pixels(), shown) << row.tool << " " << row.mode;  // a band is shown
        (cv->tools->*row.erase)();
        EXPECT_EQ(window_pixels(), shown) << row.tool << " " << row.mode;
        // Erasing must also put the drawing mode back to GDI's default; a mode left behind would
        // change whatever is drawn next on this context.
        EXPECT_EQ(GetROP2(cv->surface->get_dc()), R2_COPYPEN);
        EXPECT_EQ(cv->surface->pen.mode, 0);
        // Pairs with the get_dc in the check above.
        cv->surface->release_fetched_dc();
        // The release takes nothing more off: the window is as it was until the view redraws.
        cv->tools->line_preview_shown = 0;
        wrelease(300, 350);
        // The release may have changed the window, so the pattern is laid down again for the next
        // row to compare with the same reference.
        blit_dib_rect(dc, 0, 0, kSide, kSide, pattern);
    }
}

}  // namespace
