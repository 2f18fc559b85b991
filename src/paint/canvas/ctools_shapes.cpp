// The dragged shapes of the controller: the ellipse and the rectangle (stroked with the brush,
// filled, erased, selected or made a vector object), the clicked quadrilateral, the move tool,
// and the gradation's line. Their rubber bands are drawn on the view's window in the rubber-band
// pen mode, so that drawing the same figure again takes it off.
#include "paint/canvas/ctools.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/base/modifier_keys.h"
#include "paint/brush/tool_textures.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/app_commands.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/screen_int.h"
#include "paint/fill/fill_stroke.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_types.h"
#include "core/vcvcl/tcanvas.h"
#include "platform/win32_input.h"

namespace paint {

namespace {

// Passed to set_running_command while the matching tool works; the shape code passes 0 once it is
// done.
constexpr int32_t kEllipseCommand = 36005;
constexpr int32_t kRectangleCommand = 36006;
constexpr int32_t kQuadCommand = 36003;
constexpr int32_t kGradationCommand = 36002;
constexpr int32_t kMoveCommand = 35904;
// A press becomes a drag once the pointer is farther than this from it (client pixels).
constexpr double kShapeMoveSlop = 5;
// Half the side times the circle's handle factor 0.5522847498.
constexpr double kEllipseHandle = 0.2761423749153968;
// Vector shape objects are drawn half transparent (opacity on the 0..256 scale).
constexpr int kVectorShapeOpacity = 128;

bool shape_shift_held() { return held_modifiers().shift; }
bool shape_ctrl_held() { return held_modifiers().ctrl; }

// The comparison is strict, so a pointer offset of (3, 4), exactly 5 pixels away, still counts as
// a click, while (4, 4), about 5.66 away, is a drag.
bool moved_beyond_slop(const int32_t press[2], int x, int y)
{
    return std::hypot(double(x - press[0]), double(y - press[1])) > kShapeMoveSlop;
}

// With shift held, the box from the start to (x, y) becomes a square of its shorter side, the
// point moving toward where it was.
void square_against(const double start[2], int& x, int& y)
{
    if (!shape_shift_held())
        return;
    // The start is cut to whole pixels and only the longer side is shortened. From (10, 10) to
    // (50, 30) the sides are 40 and 20, so x becomes 30 and y stays. Equal sides change nothing,
    // and a side of 0 collapses the box to a point.
    const int sx = static_cast<int>(start[0]), sy = static_cast<int>(start[1]);
    const int dx = std::abs(x - sx), dy = std::abs(y - sy);
    if (dy < dx)
        x = x >= sx ? sx + dy : sx - dy;
    else
        y = y >= sy ? sy + dx : sy - dx;
}

// The screen corners of the controller's start and end picture points, truncated.
RECT shape_screen_box(const c_ctools& tools)
{
    // The corners are projected afresh from picture points at each call. Drawing a band a second
    // time removes it only while line_start, line_end and the view are the same as at the first
    // drawing.
    double a[2], b[2];
    tools.view->picture_to_screen(tools.line_start[0], tools.line_start[1], a);
    tools.view->picture_to_screen(tools.line_end[0], tools.line_end[1], b);
    return RECT{clamped_int(a[0]), clamped_int(a[1]), clamped_int(b[0]), clamped_int(b[1])};
}

void draw_ellipse_band(const c_ctools& tools)
{
    TCanvas* surface = tools.surface;
    if (!surface)
        return;
    const RECT r = shape_screen_box(tools);
    // The surface's own pen mode is put back after the band, so that later drawing with this pen
    // does not come out in the rubber-band mode.
    const int mode = surface->pen.mode;
    surface->pen.set_mode(TCanvas::kRubberBandMode);
    surface->ellipse(r.left, r.top, r.right, r.bottom);
    surface->pen.set_mode(mode);
}

void draw_rect_band(const c_ctools& tools)
{
    if (tools.surface)
        tools.surface->xor_rectangle(shape_screen_box(tools));
}

// Takes doubles so that fractional screen points, such as an ellipse centre at 30.5, reach the
// conversion uncut.
pos2d picture_at(CanvasView* view, double x, double y)
{
    double p[2];
    view->screen_to_picture(x, y, p);
    return {p[0], p[1]};
}

// A box without width or without height encloses no area, so the releases make no shape unless
// both coordinates differ.
bool differs_in_both(const double a[2], const double b[2]) { return a[0] != b[0] && a[1] != b[1]; }

// What the shape tool (15) does with a rasterised outline: fill or erase the layer in its fill
// modes, select or deselect in its selection modes (alt, the subtract flag, takes away).
void apply_shape_fill(CanvasView* view, const SubPath& outline, bool fills)
{
    // Erasing and deselecting take their strength from the erase density, filling and selecting
    // from the draw opacity; antialiasing and texture are shared by all four branches.
    c_fill_path_data fill(view);
    fill.add_sub_path(outline);
    const c_bitmap<unsigned char>* texture = shape_tool_texture();
    const bool subtract = tool_modes::subtract != 0;
    if (fills && subtract)
        fill.erase_layer(params::draw_erase_density, params::draw_antialias, texture);
    else if (fills)
        fill.fill_layer(params::draw_opacity, params::draw_antialias, texture, fill_kernel::plain,
                        fill_engine().colours_from_texture());
    else if (subtract)
        fill.deselect_area(params::draw_erase_density, params::draw_antialias, texture);
    else
        fill.select_area(params::draw_opacity, params::draw_antialias, texture, false);
}

// The vector shape tool (16): a new image object of the current layer holding the outline in the
// selected colour, half transparent.
void add_vector_shape(CanvasView* view, Pic* pic, const SubPath& outline)
{
    Layer* layer = pic->current_layer();
    if (!layer)
        return;
    c_fill_path_data fill(view);
    fill.add_sub_path(outline);
    auto object = std::make_unique<c_vec_object>(pic);
    const Rgb colour = selected_color();
    const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
    fill.render_to_tiles(*object->tiles, rgb, kVectorShapeOpacity, true);
    // The unique_ptr gives up the object here, so from this call on the layer has to own it. Until
    // then an early exit would still free it.
    layer->add_vec_object(object.release());
}

// The segments a -> b -> ... drawn as straight cubics with the brush of the press's tool.
void stroke_straight_outline(CanvasView* view, Pic* pic, const pos2d* points, int count, double pressure)
{
    BrushEngine* engine = brush_engine();
    if (!engine)
        return;
    // One begin and end pair wraps all the segments, so the outline is a single stroke. Each end
    // point doubles as its own control point, which makes the cubic straight. The count points
    // give count - 1 segments, so a closed figure has to repeat its first point: 5 corners give 4
    // sides.
    engine->begin_stroke(pic, view, view->press_tool);
    for (int i = 0; i + 1 < count; ++i)
        engine->draw_bezier_segment(points[i], points[i], points[i + 1], points[i + 1], pressure, pressure);
    engine->end_stroke();
    engine->refresh_picture();
}

}  // namespace

// Ellipse -------------------------------------------------------------------------------------

void c_ctools::ellipse_press(int x, int y, int)
{
    // The raw pointer position is stored ahead of the snap, so the click-or-drag test measures how
    // far the hand moved and not how far snapping shifted the point.
    ellipse_press_point[0] = x;
    ellipse_press_point[1] = y;
    ellipse_moved = 0;
    pic->set_running_command(kEllipseCommand, nullptr);
    snap_to_koma_intersection(x, y);
    begin_rubber_band(x, y);
}

void c_ctools::ellipse_drag(int x, int y)
{
    // Tested before the square and the snap can alter x and y. The flag is cleared only by the
    // next press, so a drag that comes back to its start is still a drag.
    if (moved_beyond_slop(ellipse_press_point, x, y))
        ellipse_moved = 1;
    square_against(line_start_screen, x, y);
    snap_to_koma_intersection(x, y);
    // The band shown runs to the old end: it goes before the end moves.
    erase_ellipse_preview();
    view->screen_to_picture(x, y, line_end);
    draw_ellipse_band(*this);
    line_preview_shown = 1;
}

void c_ctools::erase_ellipse_preview()
{
    // Without this test a call with no band on screen would draw one instead of removing it.
    if (!line_preview_shown)
        return;
    draw_ellipse_band(*this);
    line_preview_shown = 0;
}

void c_ctools::ellipse_release(int x, int y, int)
{
    const int tool = view->press_tool;
    // With the shape tool in its ellipse selection mode, a press and release without a drag means
    // deselect all; no outline is built.
    if (!ellipse_moved && tool == TOOL_SHAPE && tool_modes::shape == 1) {
        erase_ellipse_preview();
        pic->set_running_command(0, nullptr);
        run_command(kDeselectAllCommand);
        return;
    }
    square_against(line_start_screen, x, y);
    snap_to_koma_intersection(x, y);
    // The band has to go while line_end still holds the last drag's point, because that is where
    // it was drawn. The figure below is built from the release point x, y.
    erase_ellipse_preview();
    if (differs_in_both(line_start, line_end)) {
        double s[2];
        // The box is sorted into left, right, top and bottom on the screen, so the drag may run in
        // any direction.
        view->picture_to_screen(line_start[0], line_start[1], s);
        const double left = std::min<double>(x, s[0]), right = std::max<double>(x, s[0]);
        const double top = std::min<double>(y, s[1]), bottom = std::max<double>(y, s[1]);
        const double cx = (left + right) / 2, cy = (top + bottom) / 2;
        // The handle length comes from the full side: a box 100 pixels wide has a half axis of 50
        // and a handle of about 27.6.
        const double hx = (right - left) * kEllipseHandle, hy = (bottom - top) * kEllipseHandle;
        // Each point is converted on its own after the ellipse is laid out on the screen, so its
        // axes stay level with the window on a rotated view. The minus and plus names mean the
        // smaller and larger screen coordinate of the handle.
        const pos2d t = picture_at(view, cx, top), l = picture_at(view, left, cy);
        const pos2d b = picture_at(view, cx, bottom), r = picture_at(view, right, cy);
        const pos2d t_minus = picture_at(view, cx - hx, top), t_plus = picture_at(view, cx + hx, top);
        const pos2d l_minus = picture_at(view, left, cy - hy), l_plus = picture_at(view, left, cy + hy);
        const pos2d b_minus = picture_at(view, cx - hx, bottom), b_plus = picture_at(view, cx + hx, bottom);
        const pos2d r_plus = picture_at(view, right, cy + hy), r_minus = picture_at(view, right, cy - hy);
        if (is_brush_tool(tool)) {
            if (BrushEngine* engine = brush_engine()) {
                engine->begin_stroke(pic, view, tool);
                // The four quarters run top, left, bottom, right and back to the top, each
                // starting at the anchor where the one before ended, with the same pressure
                // throughout.
                const double p = shape_pressure_4096();
                engine->draw_bezier_segment(t, t_minus, l_minus, l, p, p);
                engine->draw_bezier_segment(l, l_plus, b_minus, b, p, p);
                engine->draw_bezier_segment(b, b_plus, r_plus, r, p, p);
                engine->draw_bezier_segment(r, r_minus, t_plus, t, p, p);
                engine->end_stroke();
                engine->refresh_picture();
            }
        } else {
            SubPath outline;
            // Each item holds the handle toward the previous anchor, the anchor, then the handle
            // toward the next one, in the same order as the brush stroke. The top is added again
            // at the end to close the outline.
            outline.add_item(t_plus, t, t_minus, 1.0, 2.0);
            outline.add_item(l_minus, l, l_plus, 1.0, 2.0);
            outline.add_item(b_minus, b, b_plus, 1.0, 2.0);
            outline.add_item(r_plus, r, r_minus, 1.0, 2.0);
            outline.add_item(t_plus, t, t_minus, 1.0, 2.0);
            // Mode 1 changes the selection and mode 2 the layer's pixels. A tool and mode that
            // match neither branch leave the picture as it is.
            if (tool == TOOL_SHAPE && (tool_modes::shape == 1 || tool_modes::shape == 2))
                apply_shape_fill(view, outline, tool_modes::shape == 2);
            else if (tool == TOOL_VEC_SHAPE && tool_modes::vec_shape == 2)
                add_vector_shape(view, pic, outline);
        }
    }
    view->rubber_band_shown = 0;
    pic->set_running_command(0, nullptr);
}

// Rectangle -----------------------------------------------------------------------------------

void c_ctools::rect_press(int x, int y, int)
{
    rect_press_point[0] = x;
    rect_press_point[1] = y;
    rect_moved = 0;
    pic->set_running_command(kRectangleCommand, nullptr);
    snap_to_koma_intersection(x, y);
    begin_rubber_band(x, y);
}

void c_ctools::rect_drag(int x, int y)
{
    if (moved_beyond_slop(rect_press_point, x, y))
        rect_moved = 1;
    square_against(line_start_screen, x, y);
    snap_to_koma_intersection(x, y);
    erase_xor_rect();
    view->screen_to_picture(x, y, line_end);
    draw_rect_band(*this);
    line_preview_shown = 1;
}

void c_ctools::erase_xor_rect()
{
    if (!line_preview_shown)
        return;
    draw_rect_band(*this);
    line_preview_shown = 0;
}

void c_ctools::rect_release(int x, int y, int)
{
    const int tool = view->press_tool;
    // The rectangle's counterpart of the ellipse click: mode 3 is the selecting rectangle, and a
    // click with it deselects all.
    if (!rect_moved && tool == TOOL_SHAPE && tool_modes::shape == 3) {
        erase_xor_rect();
        pic->set_running_command(0, nullptr);
        run_command(kDeselectAllCommand);
        return;
    }
    square_against(line_start_screen, x, y);
    snap_to_koma_intersection(x, y);
    erase_xor_rect();
    if (differs_in_both(line_start, line_end)) {
        // The corners are taken on the screen: the rectangle stays upright on a rotated view.
        const double sx = line_start_screen[0], sy = line_start_screen[1];
        const pos2d s{line_start[0], line_start[1]};
        const pos2d a = picture_at(view, x, sy), r = picture_at(view, x, y), b = picture_at(view, sx, y);
        // Runs around the box and repeats the release corner to close it. For a start at (10, 10)
        // and a release at (50, 30), a is the screen point (50, 10) and b is (10, 30). Swapping
        // two neighbours would make the sides cross.
        const pos2d corners[5] = {r, a, s, b, r};
        if (is_brush_tool(tool)) {
            stroke_straight_outline(view, pic, corners, 5, shape_pressure_4096());
        } else {
            SubPath outline;
            // Handles equal to the anchor give straight sides.
            for (const pos2d& c : corners)
                outline.add_item(c, c, c, 1.0, 2.0);
            if (tool == TOOL_SHAPE && (tool_modes::shape == 3 || tool_modes::shape == 4))
                apply_shape_fill(view, outline, tool_modes::shape == 4);
            else if (tool == TOOL_VEC_SHAPE && tool_modes::vec_shape == 4)
                add_vector_shape(view, pic, outline);
        }
    }
    view->rubber_band_shown = 0;
    pic->set_running_command(0, nullptr);
}

// Quadrilateral -------------------------------------------------------------------------------

void c_ctools::quad_press(int x, int y, int)
{
    // With ctrl the click places no corner; it commits the path as it stands, so an outline can
    // end before its fourth corner.
    if (shape_ctrl_held()) {
        curve_command.commit();
        return;
    }
    pic->set_running_command(kQuadCommand, &curve_command);
    // Has to come before work_subpath is read, as the pointer is used below without a null test.
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    const pos2d p = picture_at(view, x, y);
    work->add_item(p, p, p, params::shape_pressure / 100.0, 2.0);
    // The listeners get the newest side as its two end items, so the first click, which has no
    // side yet, sends nothing.
    const int n = work->size();
    if (n >= 2)
        pic->relay_to_listeners_6(reinterpret_cast<intptr_t>(work->item(n - 2)),
                                  reinterpret_cast<intptr_t>(work->item(n - 1)), 2, 1);
    show_work_path();
    if (n != 4)
        return;
    // The fourth corner closes the outline and strokes it.
    const c_path_item& first = *work->item(0);
    // The closing item copies the first corner's pressure and width as well as its position, so
    // the path ends just as it began.
    work->add_item(first.anchor, first.anchor, first.anchor, first.pressure, first.width);
    curve_command.commit();
}

void c_ctools::quad_hover(int x, int y, int)
{
    SubPath* work = pic ? pic->paths->work_subpath : nullptr;
    if (!work || !view->canvas_path || view->canvas_path->subpaths.size() == 0)
        return;
    const pos2d p = picture_at(view, x, y);
    // The pointer's trial corner goes on a clone, which keeps it out of the work path and out of
    // the corner count that quad_press tests. The clone replaces what the view showed, so trial
    // corners from earlier moves do not pile up.
    SubPath* shown = work->clone();
    shown->add_item(p, p, p, params::shape_pressure / 100.0, 2.0);
    view->clear_canvas_path();
    view->add_canvas_subpath(shown);
    view->mark_all_cells_for_blit();
}

// Move ----------------------------------------------------------------------------------------

void c_ctools::move_press(int x, int y, int)
{
    // Without a visible current layer nothing is lifted, and press_tool is set to 0 before any
    // command is marked as running.
    if (!pic->current_layer() || !current_layer_is_visible(pic)) {
        view->press_tool = 0;
        return;
    }
    pic->set_running_command(kMoveCommand, nullptr);
    // An object already floating is picked up again as it is. The second test is needed because
    // begin_move_selection may leave no float.
    if (!pic->float_object)
        pic->begin_move_selection();
    if (pic->float_object) {
        move_float_at_press[0] = pic->float_object->x;
        move_float_at_press[1] = pic->float_object->y;
        view->screen_to_picture(x, y, move_press_point);
    }
    view->rubber_band_shown = 1;
}

void c_ctools::move_drag(int x, int y, int)
{
    if (pic->float_object) {
        // The offset is always taken from the press, not from the last move, so rounding does not
        // add up over a long drag. With the float at 100, a press at 20 and the pointer now at 35,
        // the new position is 115.
        double q[2];
        view->screen_to_picture(x, y, q);
        double dx = q[0] - move_press_point[0], dy = q[1] - move_press_point[1];
        // Shift keeps the object on the axis it has moved farther along.
        if (GetKeyState(VK_SHIFT) < 0) {
            // The axes are those of the picture, so on a rotated view the locked direction is
            // slanted on the screen. When both distances are equal, the move keeps dx.
            if (std::abs(dy) > std::abs(dx))
                dx = 0;
            else
                dy = 0;
        }
        pic->move_float(clamped_int(move_float_at_press[0] + dx), clamped_int(move_float_at_press[1] + dy));
    }
    pic->set_running_command(0, nullptr);
}

// Gradation and the guide tool's line -------------------------------------------------------

void c_ctools::line_tool_press(int x, int y, int)
{
    begin_rubber_band(x, y);
}

void c_ctools::gradation_release(int x, int y, int)
{
    snap_45(static_cast<int>(line_start_screen[0]), static_cast<int>(line_start_screen[1]), x, y);
    pic->set_running_command(kGradationCommand, nullptr);
    const pos2d a = picture_at(view, line_start_screen[0], line_start_screen[1]);
    const pos2d b = picture_at(view, x, y);
    BrushEngine* engine = brush_engine();
    // Both ends must fall in different whole picture coordinates on at least one axis. From (10.2,
    // 5.1) to (10.9, 5.8) both cut to (10, 5), so no gradient is drawn; a level or upright line is
    // enough, unlike for the shapes.
    const bool differs = std::trunc(a.x) != std::trunc(b.x) || std::trunc(a.y) != std::trunc(b.y);
    if (engine && differs) {
        // The stroke is opened for PAINT_LAYER_PIXELS and not for the press's tool, as the shape
        // outlines are.
        engine->begin_stroke(pic, view, PAINT_LAYER_PIXELS);
        if (tool_modes::gradation == 2)
            engine->fill_radial_gradient(a, b);
        else
            engine->fill_linear_gradient(a, b);
        engine->end_stroke();
        engine->refresh_picture();
    }
    // Reached with or without a gradient drawn, so a click too short for one also clears the
    // command and the band flag.
    pic->set_running_command(0, nullptr);
    view->rubber_band_shown = 0;
}

}  // namespace paint
