// The brush stroke modes of the controller: freehand strokes through the tablet's packet queue
// (the mouse path goes through the same queue as the pen), the straight line with its rubber
// band, and the clicked nodes of polylines and beziers, which the path commit strokes.
#include "paint/canvas/ctools.h"

#include <cmath>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/canvas/airbrush_timer.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/app_tool_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tablet.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "paint/view/view_host.h"
#include "core/vcvcl/tcanvas.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

// The mouse counts as full pressure minus one.
constexpr int kMousePressure = 4095;
constexpr int kAirbrushType = 2;

// The commands under which the stroke modes run.
constexpr int32_t kFreehandCommand = 36001;
// The freehand and line modes set the command back to 0 themselves. The polyline and bezier
// presses pass curve_command along with theirs and leave the command set for the clicks that
// follow.
constexpr int32_t kLineCommand = 36002;
constexpr int32_t kPolylineCommand = 36003;
constexpr int32_t kBezierCommand = 36007;

bool shift_held() { return held_modifiers().shift; }
bool ctrl_held() { return held_modifiers().ctrl; }

}  // namespace

// Keeps the press point twice: in window coordinates for the 45-degree snap, and in picture
// coordinates for the line that is stroked. The end starts equal to the start, so a release
// without a drag finds a line of no length and strokes nothing.
void c_ctools::begin_rubber_band(int x, int y)
{
    view->rubber_band_shown = 1;
    line_start_screen[0] = x;
    line_start_screen[1] = y;
    view->screen_to_picture(x, y, line_start);
    line_end[0] = line_start[0];
    line_end[1] = line_start[1];
}

// Turns the percentage into the engine's 4096 scale: 50 gives 2048.
double c_ctools::shape_pressure_4096() { return static_cast<double>(params::shape_pressure * 4096 / 100); }

// The packet queue takes mouse points in screen coordinates. Without a window the point passes
// through unchanged.
void c_ctools::to_screen(int x, int y, int out[2]) const
{
    POINT p{x, y};
    if (view->host && view->host->window())
        ClientToScreen(view->host->window(), &p);
    out[0] = p.x;
    out[1] = p.y;
}

// Freehand --------------------------------------------------------------------------------------

void c_ctools::freehand_press(int x, int y)
{
    BrushEngine* engine = brush_engine();
    if (!engine || !pic)
        return;
    c_tablet* tablet = view->get_tablet();
    double p[2];
    view->screen_to_picture(x, y, p);
    c_tool_data* data = get_tool_data();
    if (shift_held() && !key_binding_has_priority() && !params::stroke_eraser && data) {
        // Shift connects the last stroke's end to the point with a straight stroke.
        pic->set_running_command(kFreehandCommand, nullptr);
        engine->begin_stroke(pic, view, view->press_tool);
        const double pressure = shape_pressure_4096();
        const pos2d e{data->last_stroke_x, data->last_stroke_y}, q{p[0], p[1]};
        // Each control point coincides with its end, which makes the cubic a straight line; the
        // pressure is the same at both ends.
        engine->draw_bezier_segment(e, e, q, q, pressure, pressure);
        // The new end is remembered, so that further shift presses chain straight strokes one
        // after another.
        data->last_stroke_x = p[0];
        data->last_stroke_y = p[1];
        engine->end_stroke();
        engine->refresh_picture();
        pic->set_running_command(0, nullptr);
        return;
    }
    pic->set_running_command(kFreehandCommand, nullptr);
    c_brush* brush = current_brush();
    // The timer lives from the press to the release, which resets it.
    if (brush && brush_int(*brush, 22) == kAirbrushType)
        airbrush = std::make_unique<c_airbrush_timer>(this);
    if (brush)
        tablet->set_stroke_correction(brush_int(*brush, 16) - 1, brush_int(*brush, 45), brush_int(*brush, 34) != 0);
    last_pressure = 0;
    engine->begin_stroke(pic, view, view->press_tool);
    tablet->poll(x, y);
    engine->button_word = tablet->status;
    tablet->begin_stroke();
    // The packet list starts empty again: the correction feed starts at its first packet.
    g_fed_index = 0;
    tablet->pen_down = true;
    view->stroke_open = true;
    last_point[0] = p[0];
    last_point[1] = p[1];
    engine->pen_down(p[0], p[1], 0, GetMessageTime());
    // With no pen in range the mouse point is queued by hand. The first one has pressure 0, like
    // the pen_down above; the drag then queues points at kMousePressure.
    if (!view->pen_in_range) {
        int s[2];
        to_screen(x, y, s);
        tablet->add_point(s[0], s[1], 0);
    }
}

// The pen and the mouse differ only in who queues the point: for the mouse it is added here, and
// the feed then passes on whatever the queue holds.
void c_ctools::freehand_drag(int x, int y)
{
    c_tablet* tablet = view->get_tablet();
    tablet->poll(x, y);
    if (!view->pen_in_range) {
        int s[2];
        to_screen(x, y, s);
        tablet->add_point(s[0], s[1], kMousePressure);
    }
    view->feed_tablet_packets();
}

// Ends the stroke in a fixed order: the last point is queued and fed, then the engine gets its
// pen_up, then the tablet and the engine close the stroke. A pen_up before the feed would leave
// the last packets outside the stroke.
void c_ctools::freehand_release(int x, int y)
{
    BrushEngine* engine = brush_engine();
    c_tablet* tablet = view->get_tablet();
    tablet->pen_down = false;
    tablet->poll(x, y);
    airbrush.reset();
    if (!engine)
        return;
    double p[2];
    view->screen_to_picture(x, y, p);
    // Both flags are set before the last feed, so the engine already knows that the stroke is
    // ending when those packets arrive.
    engine->released = 1;
    engine->ending = 1;
    double time = 0;
    if (view->pen_in_range) {
        view->feed_tablet_packets();
        time = tablet->time;
    } else {
        int s[2];
        to_screen(x, y, s);
        tablet->add_point(s[0], s[1], kMousePressure);
        view->feed_tablet_packets();
        time = GetMessageTime();
    }
    engine->pen_up(p[0], p[1], 0, time);
    tablet->end_stroke();
    engine->flush_stroke_tiles();
    engine->end_stroke_in_frames();
    view->stroke_open = false;
    // A later shift press starts its straight stroke at the end stored here.
    if (c_tool_data* data = get_tool_data()) {
        data->last_stroke_x = p[0];
        data->last_stroke_y = p[1];
        if (const c_brush* brush = current_brush())
            data->last_stroke_size = brush->size();
    }
    pic->set_running_command(0, nullptr);
}

// 45-degree snap and the straight line ----------------------------------------------------------

void c_ctools::snap_45(int sx, int sy, int& ex, int& ey)
{
    if (!shift_held())
        return;
    const double f = std::hypot(double(ex - sx), double(ey - sy));
    const double g = f * std::sin(M_PI / 4);
    // From (0, 0) to (100, 30) the length f is 104.4 and g is 73.8. The candidate (104.4, 0) lies
    // 30.3 away and (73.8, 73.8) lies 51.0 away, so the end becomes (104, 0) after truncation.
    const double candidates[8][2] = {{-f, 0}, {-g, -g}, {0, -f}, {g, -g}, {f, 0}, {g, g}, {0, f}, {-g, g}};
    double best_x = sx + candidates[0][0], best_y = sy + candidates[0][1];
    double best = std::hypot(best_x - ex, best_y - ey);
    for (int i = 1; i < 8; ++i) {
        const double cx = sx + candidates[i][0], cy = sy + candidates[i][1];
        const double d = std::hypot(cx - ex, cy - ey);
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (d < best) {
            best = d;
            best_x = cx;
            best_y = cy;
        }
    }
    ex = static_cast<int>(best_x);
    ey = static_cast<int>(best_y);
}

void c_ctools::line_press(int x, int y)
{
    pic->set_running_command(kLineCommand, nullptr);
    snap_to_koma_intersection(x, y);
    begin_rubber_band(x, y);
}

// Serves both to show and to erase the line: a second drawing over the same pixels in the
// rubber-band mode takes the first away. That holds only while line_start, line_end and the view
// stay the same between the two calls.
void c_ctools::draw_line_preview()
{
    if (!surface)
        return;
    double a[2], b[2];
    view->picture_to_screen(line_start[0], line_start[1], a);
    view->picture_to_screen(line_end[0], line_end[1], b);
    // The pen belongs to the shared surface, so its mode is put back afterwards.
    const int mode = surface->pen.mode;
    surface->pen.set_mode(TCanvas::kRubberBandMode);
    surface->move_to(static_cast<int>(a[0]), static_cast<int>(a[1]));
    surface->line_to(static_cast<int>(b[0]), static_cast<int>(b[1]));
    surface->pen.set_mode(mode);
}

// The old line must be erased before line_end changes, because the erasing draws it again from the
// same ends. The angle snap comes first, so the koma snap works on its result.
void c_ctools::line_drag(int x, int y)
{
    snap_45(static_cast<int>(line_start_screen[0]), static_cast<int>(line_start_screen[1]), x, y);
    snap_to_koma_intersection(x, y);
    erase_line_preview();
    view->screen_to_picture(x, y, line_end);
    draw_line_preview();
    line_preview_shown = 1;
}

// The flag keeps drawings paired: without a line on the surface, drawing again would show one
// instead of erasing it.
void c_ctools::erase_line_preview()
{
    if (!line_preview_shown)
        return;
    draw_line_preview();
    line_preview_shown = 0;
}

void c_ctools::line_release(int x, int y)
{
    // The line ends where the last drag left it: the release point is snapped but not used.
    snap_45(static_cast<int>(line_start_screen[0]), static_cast<int>(line_start_screen[1]), x, y);
    snap_to_koma_intersection(x, y);
    erase_line_preview();
    BrushEngine* engine = brush_engine();
    // A click without a drag leaves both ends equal and makes no stroke.
    if (engine && (line_start[0] != line_end[0] || line_start[1] != line_end[1])) {
        engine->begin_stroke(pic, view, view->press_tool);
        const double pressure = shape_pressure_4096();
        const pos2d s{line_start[0], line_start[1]}, e{line_end[0], line_end[1]};
        engine->draw_bezier_segment(s, s, e, e, pressure, pressure);
        engine->end_stroke();
        engine->refresh_picture();
    }
    view->rubber_band_shown = 0;
    pic->set_running_command(0, nullptr);
}

// Polyline and bezier ---------------------------------------------------------------------------

void c_ctools::begin_path_if_none()
{
    if (pic->paths->work_subpath)
        return;
    pic->new_work_subpath();
    curve_command.remember_path_tool(pic->paths->work_subpath, view->press_tool, tool_modes::shape,
                                     tool_modes::vec_shape);
}

void c_ctools::show_work_path()
{
    // The view gets a copy of its own, so nodes added later show only after another call.
    view->clear_canvas_path();
    if (SubPath* work = pic->paths->work_subpath)
        view->add_canvas_subpath(work->clone());
    view->mark_all_cells_for_blit();
}

// A ctrl click commits the path and adds no node. Otherwise the first click makes the path and
// each further one adds a straight segment.
void c_ctools::polyline_press(int x, int y)
{
    if (ctrl_held()) {
        curve_command.commit();
        return;
    }
    pic->set_running_command(kPolylineCommand, &curve_command);
    snap_to_koma_intersection(x, y);
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    // Both handles sit on the anchor, which keeps the segments straight. The pressure here is a
    // fraction: 50 percent is stored as 0.5.
    work->add_item(q, q, q, params::shape_pressure / 100.0, 2.0);
    const int n = work->size();
    // One node makes no segment yet, so the listeners are told from the second node on.
    if (n >= 2)
        pic->relay_to_listeners_6(reinterpret_cast<intptr_t>(work->item(n - 2)),
                                  reinterpret_cast<intptr_t>(work->item(n - 1)), 2, 1);
    show_work_path();
}

void c_ctools::bezier_press(int x, int y)
{
    if (ctrl_held()) {
        curve_command.commit();
        return;
    }
    pic->set_running_command(kBezierCommand, &curve_command);
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    // The handles start on the anchor; bezier_drag pulls them out while the button is held.
    work->add_item(q, q, q, 1.0, 2.0);
    const int n = work->size();
    if (n >= 2)
        pic->relay_to_listeners_6(reinterpret_cast<intptr_t>(work->item(n - 2)),
                                  reinterpret_cast<intptr_t>(work->item(n - 1)), 2, 1);
}

// Shapes the node that the last press added. The listeners receive pointers to the live nodes, so
// the call with -2 must come before the handles change and the one with 2 after it; otherwise they
// would see the new shape in both.
void c_ctools::bezier_drag(int x, int y)
{
    SubPath* work = pic ? pic->paths->work_subpath : nullptr;
    if (!work || work->size() == 0)
        return;
    const int n = work->size();
    c_path_item* last = work->item(n - 1);
    if (n >= 2)
        pic->relay_to_listeners_6(reinterpret_cast<intptr_t>(work->item(n - 2)), reinterpret_cast<intptr_t>(last), -2, 0);
    double p[2];
    view->screen_to_picture(x, y, p);
    last->out = pos2d{p[0], p[1]};
    // The in-handle mirrors the out-handle through the anchor, which keeps the curve smooth there:
    // with the anchor at (100, 100) and the pointer at (130, 110) it lands at (70, 90).
    last->in = pos2d{2 * last->anchor.x - p[0], 2 * last->anchor.y - p[1]};
    if (n >= 2)
        pic->relay_to_listeners_6(reinterpret_cast<intptr_t>(work->item(n - 2)), reinterpret_cast<intptr_t>(last), 2, 1);
}

}  // namespace paint
