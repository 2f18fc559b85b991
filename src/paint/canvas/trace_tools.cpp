// The traces of the controller. The image trace fits the clicked nodes and dragged handles to the
// dark lines of the picture and strokes the fitted path with a pressure that follows the darkness
// under it. The stroke trace clicks an outline, following recorded strokes between shift-clicks,
// and selects or fills it; Esc and Delete step back through snapshots of each click and drag.
#include "paint/canvas/ctools.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/base/modifier_keys.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/trace_fit.h"
#include "paint/fill/bezier_geometry.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/app_tool_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// The same number as the bezier mode's command.
constexpr int32_t kTraceCommand = 36007;
constexpr int32_t kStrokeTraceCommand = 36004;
constexpr int kTraceEnterKey = 13;
constexpr int kTraceShiftKey = 16;
constexpr int kTraceEscKey = 27;
constexpr int kTraceDeleteKey = 46;
// A click snaps onto an earlier trace point within so many screen pixels.
constexpr double kTraceSnapPixels = 5;
// Halvings of each fitted segment before the commit gives its nodes their pressures.
constexpr int kTraceCommitLevels = 4;
constexpr int kTraceSmoothingPasses = 100;
// Two stroke-trace clicks within this many milliseconds end the shape.
constexpr uint32_t kTraceDoubleClickMs = 350;
// Pressure of a stroke-trace node: full pressure less one.
constexpr double kTraceNodePressure = 4095;

}  // namespace

// Image trace -------------------------------------------------------------------------------------

SubPath* c_ctools::fit_trace(const SubPath* sub_path)
{
    // Made anew for each call, so that it sees the present channel and picture size.
    const trace_darkness source(*pic);
    // The qualifier is needed: the plain name would find this member function instead of the free
    // one.
    return paint::fit_trace(source, *sub_path);
}

double c_ctools::darkness_at(pos2d point)
{
    const trace_darkness source(*pic);
    const c_brush* brush = current_brush();
    return trace_darkness_at(source, point, brush ? brush->size() : 1.0, params::shape_pressure);
}

// Takes ownership of the path and makes it the picture's work subpath in place of the present one.
// When there is no work subpath yet, paths.work_path must already exist, since a new one is made
// only when an old subpath is replaced.
void c_ctools::show_work_subpath(SubPath* sub_path)
{
    std::unique_ptr<SubPath> taken(sub_path);
    PicPaths& paths = *pic->paths;
    const SubPath* old = paths.work_subpath;
    if (old) {
        // The old path is announced with -2 while it is still in place. After the replacement its
        // pointer is only compared, not followed.
        pic->show_subpath(paths.work_subpath, -2, true);
        pic->new_work_path();
    }
    // Ownership is given up only after the push, so a failing push does not leak the path.
    paths.work_path->subpaths.push_back(taken.get());
    paths.work_subpath = taken.release();
    // The path stays the one its first press started, for the tool that commits it.
    if (old && curve_command.path == old)
        curve_command.path = paths.work_subpath;
    pic->show_subpath(paths.work_subpath, 2, true);
}

// Adds a node to trace_subpath, which keeps the nodes as the user set them. The path on show is a
// fitted copy made from it on each press and drag, so the fits do not build up on one another.
void c_ctools::trace_press(int x, int y, int)
{
    if (match_modifier_keys("ctrl")) {
        trace_commit(kTraceEnterKey);
        return;
    }
    pic->set_running_command(kTraceCommand, &curve_command);
    const bool starting = !trace_subpath;
    if (starting)
        trace_subpath = new SubPath;
    double p[2];
    view->screen_to_picture(x, y, p);
    pos2d q{p[0], p[1]};
    const pos2d* nearest = nullptr;
    double best = 1e11;
    for (int i = 0; i < trace_snap_points.size(); ++i) {
        const pos2d* t = trace_snap_points[i];
        const double d = std::hypot(t->x - q.x, t->y - q.y);
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    // The limit is converted from screen to picture length, so snapping feels the same at each
    // zoom. A click that snaps takes over the earlier point exactly and records no new one.
    if (nearest && best < view->screen_to_picture_length(kTraceSnapPixels)) {
        q = *nearest;
    } else {
        auto point = std::make_unique<pos2d>(q);
        trace_snap_points.push_back(point.get());
        point.release();
    }
    trace_subpath->add_item(q, q, q, 1.0, 2.0);
    // The fitted path must become the work subpath first, because show_work_path copies that one.
    show_work_subpath(fit_trace(trace_subpath));
    show_work_path();
    // Done once the work subpath exists, and for the first press only; show_work_subpath carries
    // the remembered path over to each replacement.
    if (starting)
        curve_command.remember_path_tool(pic->paths->work_subpath, view->press_tool, tool_modes::shape,
                                         tool_modes::vec_shape);
}

// Pulls the handles of the last clicked node, the in-handle mirrored through the anchor, and fits
// the whole path again.
void c_ctools::trace_drag(int x, int y, int)
{
    if (!trace_subpath || trace_subpath->size() == 0)
        return;
    double p[2];
    view->screen_to_picture(x, y, p);
    c_path_item& last = *trace_subpath->item(trace_subpath->size() - 1);
    last.out = {p[0], p[1]};
    last.in = {2 * last.anchor.x - p[0], 2 * last.anchor.y - p[1]};
    SubPath* fitted = fit_trace(trace_subpath);
    // The picture owns the fitted path from here on, so the view is given a clone.
    show_work_subpath(fitted);
    view->clear_canvas_path();
    view->add_canvas_subpath(fitted->clone());
    view->mark_all_cells_for_blit();
}

// Gives the fitted path a pressure at many nodes and commits it; keys other than Enter are
// ignored.
void c_ctools::trace_commit(int key)
{
    if (key != kTraceEnterKey || !trace_subpath)
        return;
    const std::unique_ptr<SubPath> fitted(fit_trace(trace_subpath));
    // Four halvings cut each segment into 16 pieces, so a path of 3 nodes becomes one of 33, close
    // enough for the pressure to follow the picture.
    std::unique_ptr<SubPath> nodes(fitted->subdivided(kTraceCommitLevels));
    const int n = nodes->size();
    std::vector<double> pressure(n);
    for (int i = 0; i < n; ++i)
        pressure[i] = darkness_at(nodes->item(i)->anchor);
    if (n > 0) {
        // Half pressure tapers both ends. With a single node both lines act on it and leave a
        // quarter: 0.8 becomes 0.2.
        pressure[0] *= 0.5;
        pressure[n - 1] *= 0.5;
    }
    // Light smoothing in place, so that the pressure does not jump between neighbouring nodes.
    for (int pass = 0; pass < kTraceSmoothingPasses; ++pass)
        for (int i = 1; i + 1 < n; ++i)
            pressure[i] = 0.01 * pressure[i - 1] + 0.98 * pressure[i] + 0.01 * pressure[i + 1];
    // The first and last nodes keep their halved values, as the smoothing changes only the nodes
    // between them.
    for (int i = 0; i < n; ++i)
        nodes->item(i)->pressure = pressure[i];
    // The commit works on the path remembered in curve_command, so the nodes with their pressures
    // must be put in place before it.
    show_work_subpath(nodes.release());
    curve_command.commit();
    // With trace_subpath null again, the next press starts a new trace.
    delete trace_subpath;
    trace_subpath = nullptr;
}

// Stroke trace ------------------------------------------------------------------------------------

c_pen_points* c_ctools::followed_stroke()
{
    if (trace.followed && !picture_owns_stroke(*pic, trace.followed)) {
        trace.followed = nullptr;
        trace.point = -1;
    }
    return trace.followed;
}

// The same check for the stroke the view highlights; a stale one is cleared in the view as well.
c_pen_points* c_ctools::highlighted_stroke()
{
    auto* stroke = static_cast<c_pen_points*>(view->trace_highlight);
    if (stroke && !picture_owns_stroke(*pic, stroke)) {
        view->trace_highlight = nullptr;
        stroke = nullptr;
    }
    return stroke;
}

// Gives -1 when the stroke yields no nearest point; append_stroke_run then adds nothing.
int c_ctools::nearest_point_index(const c_pen_points* stroke, const double p[2])
{
    const c_pen_point* nearest = stroke->nearest_point(vec::Point{p[0], p[1]});
    return nearest ? stroke->points.index_of(nearest) : -1;
}

// Saves the state before a click or drag step changes it. The work subpath is cloned because the
// original goes on growing, and it must exist: both callers test for it.
void c_ctools::push_trace_snapshot()
{
    auto snapshot = std::make_unique<vec_trace_data>(trace);
    snapshot->sub_path = pic->paths->work_subpath->clone();
    trace_snapshots.push_back(snapshot.get());
    snapshot.release();
}

void c_ctools::append_trace_node(SubPath* work, const double p[2])
{
    const pos2d q{p[0], p[1]};
    work->add_item(q, q, q, kTraceNodePressure, 2.0);
    view->mark_all_cells_dirty();
    show_work_path();
}

// Adds the stroke's points from one index to the other, both included, in either direction: 7 to 4
// adds 7, 6, 5 and 4. Equal indices add one node; an index outside the stroke adds nothing.
void c_ctools::append_stroke_run(SubPath* work, c_pen_points* stroke, int from, int to)
{
    const int count = stroke->points.size();
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    const int step = from <= to ? 1 : -1;
    // The loop leaves through the test at its end, so that the last point is added before it
    // stops.
    for (int k = from;; k += step) {
        const c_pen_point& point = *stroke->points[k];
        const pos2d q{point.x, point.y};
        c_path_item* node = work->add_item(q, q, q, kTraceNodePressure, 2.0);
        // Only the two ends of the run are flagged, which tells them from the points between.
        node->anchor_flag = k == from || k == to ? 1 : 0;
        notify_last_segment(work, 2, true);
        if (k == to)
            break;
    }
    trace.stroke = stroke;
    trace.run_start = from;
    trace.run_end = to;
    view->mark_all_cells_dirty();
    show_work_path();
}

// Ends the shape on a double or ctrl click. Otherwise it saves a snapshot and then adds either a
// free node or, with shift, a run along the highlighted stroke.
void c_ctools::stroke_trace_press(int x, int y, int)
{
    double p[2];
    view->screen_to_picture(x, y, p);
    const uint32_t now = timeGetTime();
    const modifier_state keys = held_modifiers();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // it gives 32.
    if (now - static_cast<uint32_t>(trace_click_time) <= kTraceDoubleClickMs || keys.ctrl) {
        // A double click or a ctrl click ends the shape.
        curve_command.commit();
        trace.last_click[0] = p[0];
        trace.last_click[1] = p[1];
        return;
    }
    trace_click_time = static_cast<int32_t>(now);
    // The first click has no path to save, so stepping back ends at the path with its first node.
    if (pic->paths->work_subpath)
        push_trace_snapshot();
    pic->set_running_command(kStrokeTraceCommand, &curve_command);
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    if (keys.shift) {
        c_pen_points* followed = followed_stroke();
        if (c_pen_points* stroke = highlighted_stroke()) {
            const int q = nearest_point_index(stroke, p);
            // The first shift click sets start and end to the same point, so a click at point 12
            // adds that one node; the next at point 20 adds the run from 12 to 20.
            if (!followed) {
                followed = trace.followed = stroke;
                trace.point = q;
            }
            // A run follows one stroke: a click on another only starts from it.
            if (followed == stroke)
                append_stroke_run(work, followed, trace.point, q);
            trace.point = q;
            trace.followed = stroke;
        }
    } else {
        append_trace_node(work, p);
    }
    trace_button_down = 1;
    trace.last_click[0] = p[0];
    trace.last_click[1] = p[1];
}

// Moves count only after a press that added to the shape; one that ended it returns before setting
// the flag.
void c_ctools::stroke_trace_drag(int x, int y)
{
    if (!trace_button_down)
        return;
    double p[2];
    view->screen_to_picture(x, y, p);
    // Each move saves its own snapshot, so Esc takes back one step of the drag at a time.
    if (pic->paths->work_subpath)
        push_trace_snapshot();
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    if (!held_modifiers().shift) {
        append_trace_node(work, p);
        return;
    }
    // A drag stays on the stroke already followed, even when another is highlighted, and goes on
    // from the point reached last.
    if (c_pen_points* followed = followed_stroke()) {
        const int q = nearest_point_index(followed, p);
        append_stroke_run(work, followed, trace.point, q);
        trace.point = q;
    }
}

void c_ctools::clear_trace_moved() { trace_button_down = 0; }

void c_ctools::trace_shape_key(int key)
{
    if (key == kTraceEnterKey) {
        // Enter is ignored while the button is down, so a shape is not committed in the middle of
        // a drag.
        if (!trace_button_down)
            curve_command.commit();
        return;
    }
    if (key == kTraceShiftKey) {
        view->mark_all_cells_dirty();
        return;
    }
    if ((key != kTraceEscKey && key != kTraceDeleteKey) || trace_snapshots.size() == 0)
        return;
    std::unique_ptr<vec_trace_data> snapshot(trace_snapshots[trace_snapshots.size() - 1]);
    trace_snapshots.resize(trace_snapshots.size() - 1);
    SubPath* saved = snapshot->sub_path;
    // The saved path goes to the picture, so it is detached before the copy; otherwise both trace
    // and the snapshot would still point to it.
    snapshot->sub_path = nullptr;
    trace = *snapshot;
    const SubPath* old = pic->paths->work_subpath;
    pic->replace_work_subpath(saved);
    // The command must follow the restored path, or the commit would use the replaced one.
    if (old && curve_command.path == old)
        curve_command.path = saved;
    view->mark_all_cells_dirty();
    show_work_path();
}

}  // namespace paint
