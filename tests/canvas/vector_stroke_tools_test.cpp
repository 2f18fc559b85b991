// The tools that edit vector data already on the layer, through a view holder's canvas window:
// the stroke eraser, the stroke deform that pulls a recorded stroke toward the pen, and the node
// insertion into a vector object's path.
#include "canvas/window_tool_fixture.h"
#include "paint/canvas/vec_path_record.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/color_services.h"
#include "paint/undo/undo_data.h"
#include "paint/undo/undo_stacks.h"

namespace {

using namespace paint;

class VectorStrokeToolsTest : public WindowToolTest {
protected:
    void SetUp() override
    {
        WindowToolTest::SetUp();
        layer->vector_flags[1] = 1;  // a raster layer that records its strokes
        select_tool(TOOL_BRUSH, 1);
        (*brushes)->set_param((*brushes)->current_brush(), 16, 1);  // no packet held back
    }
    void TearDown() override
    {
        cv->pen_in_range = false;
        tool_modes::vec_shape = 6;
        WindowToolTest::TearDown();
    }
    static std::vector<std::pair<double, double>> points_of(const c_pen_points* stroke)
    {
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i < stroke->points.size(); ++i)
            out.emplace_back(stroke->points[i]->x, stroke->points[i]->y);
        return out;
    }
    // Queues a pen packet at the window point.
    void packet(int x, int y, int pressure)
    {
        POINT origin{0, 0};
        ClientToScreen(window(), &origin);
        cv->get_tablet()->add_point(origin.x + x, origin.y + y, pressure);
    }
    // A shift drag of the pen from the press point through packets at the given points.
    void pen_deform(QPoint press, const std::vector<QPoint>& packets)
    {
        cv->pen_in_range = true;
        wpress(press.x(), press.y());
        for (const QPoint& p : packets) {
            packet(p.x(), p.y(), 4000);
            wmove(p.x(), p.y());
        }
        wrelease(packets.back().x(), packets.back().y());
    }
};

TEST_F(VectorStrokeToolsTest, TheEraserTakesTheNearestStrokeAsOneStepAndNothingWithoutOne)
{
    select_tool(TOOL_STROKE_ERASER);
    const int empty = records();
    wclick(200, 200);
    EXPECT_EQ(records(), empty);
    line({100, 100}, {300, 100});
    c_pen_points* lower = line({100, 300}, {300, 300});
    // Without a current layer nothing happens.
    pic->replace_current_layer(nullptr, false);
    const int two = records();
    cv->tools->erase_nearest_stroke(200, 290, 0);
    EXPECT_EQ(records(), two);
    pic->replace_current_layer(layer, false);
    command_notes_probe commands(*pic);
    wclick(200, 290);
    ASSERT_EQ(layer->strokes.size(), 1);
    EXPECT_NE(layer->strokes[0], lower);
    EXPECT_EQ(commands.ids, (std::vector<int32_t>{36901}));
    EXPECT_EQ(records(), two + 1);
    EXPECT_EQ(pic->undo(), REDO_VEC_BRUSH);
    EXPECT_EQ(layer->strokes.size(), 2);
}

TEST_F(VectorStrokeToolsTest, AShiftPressOnALayerWithoutStrokesChangesNothing)
{
    const int before = records();
    hold_key(VK_SHIFT);
    wdrag({QPoint(100, 100), QPoint(150, 120)});
    release_keys();
    EXPECT_EQ(cv->tools->grabbed_stroke, nullptr);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(layer->strokes.size(), 0);
}

// With the mouse the packets are not read: the stroke keeps its points, and the release still
// applies the copy as one step.
TEST_F(VectorStrokeToolsTest, AMouseDeformLeavesTheStrokeAndMakesOneStep)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    const auto before = points_of(stroke);
    const int count = records();
    hold_key(VK_SHIFT);
    wdrag({QPoint(250, 200), QPoint(250, 260), QPoint(250, 300)});
    release_keys();
    EXPECT_EQ(cv->tools->current, cv->tools->vec_brush_move.get());
    EXPECT_EQ(points_of(stroke), before);
    EXPECT_EQ(records(), count + 1);
    EXPECT_EQ(pic->undo_stacks().undo.back()->kind, UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(layer->strokes.at(0), stroke);
}

TEST_F(VectorStrokeToolsTest, ShiftHeldKeepsTheGrabAndReleasingItGrabsAnew)
{
    c_pen_points* first = line({100, 200}, {400, 200});
    c_pen_points* second = line({100, 400}, {400, 400});
    hold_key(VK_SHIFT);
    pen_deform(QPoint(250, 200), {QPoint(250, 230), QPoint(250, 240)});
    const auto once = points_of(first);
    EXPECT_GT(once[once.size() / 2].second, 205);
    // The second press lies nearer the other stroke, yet the grab stays.
    pen_deform(QPoint(250, 390), {QPoint(250, 380)});
    EXPECT_EQ(cv->tools->grabbed_stroke, first);
    EXPECT_NE(points_of(first), once);
    EXPECT_EQ(second->points[second->points.size() / 2]->y, 400);
    let_go(VK_SHIFT);
    EXPECT_EQ(cv->tools->grabbed_stroke, nullptr);
    hold_key(VK_SHIFT);
    pen_deform(QPoint(250, 390), {QPoint(250, 370)});
    EXPECT_EQ(cv->tools->grabbed_stroke, second);
    EXPECT_LT(second->points[second->points.size() / 2]->y, 399);
    release_keys();
    // Each drag was one step: undo gives the points back in turn.
    EXPECT_EQ(pic->undo(), UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(second->points[second->points.size() / 2]->y, 400);
}

// The pull of one full-pressure packet on the grabbed point: about 62 % of the way to the pen
// (the smoothing about it then evens it with its neighbours), falling off slowly along the
// stroke; a light touch pulls far less and falls off fast.
TEST_F(VectorStrokeToolsTest, AFullPressurePacketPullsTheGrabbedPointMostOfTheWay)
{
    c_pen_points* stroke = line({100, 200}, {400, 200});
    const int b = stroke->points.size() / 2;
    c_pen_points work;
    for (int i = 0; i < stroke->points.size(); ++i)
        work.add_point(stroke->points[i]->x, stroke->points[i]->y, 4095, 0);
    const double pen[2] = {stroke->points[b]->x, 300};
    cv->tools->vec_brush_move->mode = 0;
    cv->tools->deform_points(&work, stroke, pen, 4096);
    const double pulled = (work.points[b]->y - 200) / 100;
    EXPECT_NEAR(pulled, 0.6, 0.03);
    EXPECT_LT(work.points[b + 10]->y, work.points[b]->y);
    EXPECT_GT(work.points[b + 10]->y, 200 + 0.4 * 100);
    c_pen_points light;
    for (int i = 0; i < stroke->points.size(); ++i)
        light.add_point(stroke->points[i]->x, stroke->points[i]->y, 4095, 0);
    cv->tools->deform_points(&light, stroke, pen, 20);
    EXPECT_GT(light.points[b]->y, 200);
    EXPECT_LT(light.points[b]->y - 200, 5);
    EXPECT_LT(light.points[b + 10]->y - 200, 1e-3);
}

// Undo can take the grabbed stroke out of its layer and a new edit free it: the next press must
// grab anew, not write into it.
TEST_F(VectorStrokeToolsTest, AGrabOfAStrokeUndoneAndFreedIsDropped)
{
    line({100, 400}, {400, 400});
    c_pen_points* grabbed = line({100, 200}, {400, 200});
    hold_key(VK_SHIFT);
    pen_deform(QPoint(250, 200), {QPoint(250, 230)});
    ASSERT_EQ(cv->tools->grabbed_stroke, grabbed);
    EXPECT_EQ(pic->undo(), UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(pic->undo(), UNDO_PAINT);  // the stroke leaves the layer
    pic->layer_ops->set_opacity(layer, 200);  // and is freed with the redo stack
    EXPECT_EQ(cv->tools->grabbed_stroke, nullptr);
    EXPECT_EQ(cv->tools->grabbed_copy, nullptr);
    pen_deform(QPoint(250, 210), {QPoint(250, 240)});
    EXPECT_EQ(cv->tools->grabbed_stroke, layer->strokes[0]);
    release_keys();
}

class VectorObjectNodeTest : public VectorStrokeToolsTest {
protected:
    // An opaque red triangle object with its path, current on the layer.
    c_vec_object* triangle()
    {
        auto* path = new SubPath;
        for (pos2d p : {pos2d{100, 100}, pos2d{300, 100}, pos2d{200, 300}})
            path->add_item(p, p, p, 1.0, 2.0);
        auto* object = new c_vec_object(pic.get());
        c_fill_path_data fill(cv);
        fill.add_sub_path(*path);
        const uint8_t red[3] = {255, 0, 0};
        fill.render_to_tiles(*object->tiles, red, 256, true);
        object->record = new c_vec_path_record(path);
        layer->add_vec_object(object);
        return object;
    }
    const SubPath& path_of(const c_vec_object* object)
    {
        return *static_cast<const c_vec_path_record*>(object->record)->sub_path;
    }
    std::vector<int> pixel(int x, int y)
    {
        layer->refresh_object_tiles();
        uint8_t p[4];
        layer->pixel_at(p, x, y);
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(VectorObjectNodeTest, TheShapeToolRedrawsTheObjectHalfOpaqueInTheColourAsOneStep)
{
    select_tool(TOOL_VEC_SHAPE);
    tool_modes::vec_shape = 20;
    c_vec_object* object = triangle();
    // A first press without a current object picks the one under the pointer, and only that.
    layer->image->current_object = nullptr;
    wclick(200, 150);
    EXPECT_EQ(layer->image->current_object, object);
    EXPECT_EQ(path_of(object).size(), 3);
    const std::vector<uint8_t> before = shown_pixels();
    const int count = records();
    set_selected_color(Rgb{0, 0, 255});
    wclick(200, 95);
    ASSERT_EQ(path_of(object).size(), 4);
    EXPECT_EQ(path_of(object).item(1)->anchor.y, 95);
    EXPECT_EQ(path_of(object).item(1)->smooth, 1);
    const std::vector<int> inside = pixel(200, 150);
    EXPECT_EQ(inside[2], 255);
    EXPECT_NEAR(inside[3], 128, 1);
    EXPECT_EQ(records(), count + 1);
    EXPECT_EQ(layer->image->objects.size(), 1);
    const std::vector<uint8_t> after = shown_pixels();
    EXPECT_EQ(pic->undo(), UNDO_VEC_OBJECT_CONTENTS);
    EXPECT_EQ(shown_pixels(), before);
    EXPECT_EQ(path_of(object).size(), 3);
    EXPECT_EQ(pic->redo(), UNDO_VEC_OBJECT_CONTENTS);
    EXPECT_EQ(shown_pixels(), after);
    EXPECT_EQ(path_of(object).size(), 4);
}

TEST_F(VectorObjectNodeTest, TheCurveToolsShiftPressRedrawsItOpaque)
{
    c_vec_object* object = triangle();
    set_selected_color(Rgb{0, 255, 0});
    held_modifiers().shift = true;
    cv->tools->vec_curve_press(200, 95, 0);
    held_modifiers() = modifier_state{};
    EXPECT_EQ(path_of(object).size(), 4);
    EXPECT_EQ(pixel(200, 150), (std::vector<int>{0, 255, 0, 255}));
    // An object without a path (a rectangle) is left alone.
    delete object->record;
    object->record = nullptr;
    const int count = records();
    cv->tools->vec_object_insert_node_opaque(200, 95);
    EXPECT_EQ(records(), count);
}

}  // namespace
