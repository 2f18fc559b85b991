// Node-by-node paths of the controller: the path tool's mirrored handles, the curve tool's smooth
// nodes with insert, grab and drag and the appending of a recorded stroke, the polygon's straight
// nodes, and the curve ruler, which is edited like a curve and committed as the picture's ruler.
// Every change of a segment is announced to the picture's listeners, -2 before and 2 after.
#include "paint/canvas/ctools.h"

#include <cmath>

#include "paint/base/modifier_keys.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/smooth_handles.h"
#include "paint/fill/bezier_geometry.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

// The command under which curves, polygons and the curve ruler are edited.
constexpr int32_t kNodeEditCommand = 36004;
constexpr int kCtrlKey = 17;
constexpr int kShiftKey = 16;
// Pressure of a polygon node: full pressure less one.
constexpr double kPolygonPressure = 4095;

// The pressure of a new smooth node: the shape pressure as a fraction.
double smooth_node_pressure() { return params::shape_pressure / 100.0; }

// Announces the segments from `first` to `last` with the code (2 with the redraw flag).
void notify_segments(Pic* pic, SubPath* sub_path, int first, int last, int code)
{
    // Callers pass ranges that run past the path's ends, for example from -1 when the first node
    // moves, so notify_segment is relied on to take such an index.
    for (int i = first; i <= last; ++i)
        notify_segment(pic, sub_path, i, code, code > 0);
}

// Moves the node's anchor and both handles to the point.
void move_node(c_path_item& node, pos2d p)
{
    // With both handles on the anchor the node gives straight segments; smooth nodes get theirs
    // back from the recomputation that follows.
    node.in = node.out = node.anchor = p;
}

double distance_to_point(pos2d a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

}  // namespace

// Automatic handles and previews ------------------------------------------------------------------

void c_ctools::recompute_segment_handles(SubPath* sub_path, int i, int x, int y, bool announce)
{
    // Callers loop over a node's neighbourhood without clipping it, so this test also has to drop
    // indices off either end.
    if (!segment_takes_smooth_handles(sub_path, i))
        return;
    // Callers that move or insert a node pass false: they must announce -2 while the old shape
    // still stands, which is before this runs. The 2 afterwards is sent either way.
    if (announce)
        notify_segment(pic, sub_path, i, -2, false);
    double p[2];
    view->screen_to_picture(x, y, p);
    recompute_segment_handles_to(sub_path, i, {p[0], p[1]});
    notify_segment(pic, sub_path, i, 2, true);
}

void c_ctools::notify_last_segment(SubPath* sub_path, int code, bool flag)
{
    // Segment i runs from node i to node i + 1, so the last of 4 nodes' segments is 2; a path of
    // one node gives -1.
    if (sub_path)
        notify_segment(pic, sub_path, sub_path->size() - 2, code, flag);
}

bool c_ctools::bend_last_segment(SubPath* sub_path, int x, int y, bool announce)
{
    // A null path is turned into index -1, so the one test covers no path, too few nodes and a
    // last segment that takes no smooth handles.
    if (!segment_takes_smooth_handles(sub_path, sub_path ? sub_path->size() - 2 : -1))
        return false;
    if (announce)
        notify_last_segment(sub_path, -2, false);
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d point{p[0], p[1]};
    const int n = sub_path->size();
    c_path_item& q = *sub_path->item(n - 2);
    c_path_item& r = *sub_path->item(n - 1);
    // The curve needs a node before q. With two nodes there is none, so the pointer mirrored
    // across the bisector of q and r stands in for it and the bend comes out symmetric; with 5
    // nodes it is node 2.
    const pos2d prev = n == 2 ? mirror_point_across_bisector(q.anchor, r.anchor, point) : sub_path->item(n - 3)->anchor;
    // The pointer plays the node after r, so the segment bends as if the next click landed there.
    // Only q.out and r.in change; q.in belongs to the segment before.
    calc_smooth_handles(prev, q.anchor, r.anchor, point, q.out, r.in);
    if (announce)
        notify_last_segment(sub_path, 2, true);
    return true;
}

void c_ctools::preview_last_segment(SubPath* sub_path, int x, int y, bool announce)
{
    if (!bend_last_segment(sub_path, x, y, announce))
        return;
    // The overlay is rebuilt from a fresh clone each time, so the work path itself is never handed
    // to the view. When nothing could be bent, the overlay stays as it was.
    view->clear_canvas_path();
    view->add_canvas_subpath(sub_path->clone());
    view->mark_all_cells_for_blit();
}

void c_ctools::ruler_preview_last_segment(SubPath* sub_path, int x, int y, bool announce)
{
    // Cleared before the null check, so that the last preview also goes away once the work path
    // has been dropped.
    view->clear_temp_path();
    if (!sub_path)
        return;
    // The result is ignored on purpose: a ruler whose last segment cannot be bent still has to be
    // shown again after the clear.
    bend_last_segment(sub_path, x, y, announce);
    show_ruler_edit(sub_path);
}

// Path tool ---------------------------------------------------------------------------------------

void c_ctools::path_tool_press(int x, int y, int)
{
    if (!pic->paths->current_subpath)
        pic->begin_temp_path();
    SubPath* path = pic->paths->current_subpath;
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    path->add_item(q, q, q, 1.0, 2.0);
    if (path->size() >= 2)
        notify_last_segment(path, 2, true);
}

// The handle follows the pointer and its partner is reflected through the anchor, keeping the
// node's tangent continuous: with the anchor at (10, 10) and the pointer at (13, 14), in becomes
// (7, 6).
void c_ctools::path_tool_drag(int x, int y, int)
{
    SubPath* path = pic->paths->current_subpath;
    if (!path || path->size() == 0)
        return;
    notify_last_segment(path, -2, false);
    double p[2];
    view->screen_to_picture(x, y, p);
    c_path_item& last = *path->item(path->size() - 1);
    last.out = {p[0], p[1]};
    last.in = {2 * last.anchor.x - p[0], 2 * last.anchor.y - p[1]};
    notify_last_segment(path, 2, true);
}

void c_ctools::path_tool_key_down(int key)
{
    // Ctrl ends the sub-path: the next press starts another in the same saved path.
    if (key == kCtrlKey)
        pic->paths->current_subpath = nullptr;
}

// Curve tool --------------------------------------------------------------------------------------

void c_ctools::curve_press(int x, int y, int)
{
    const modifier_state keys = held_modifiers();
    // Ctrl alone commits; ctrl with shift goes on, to append a recorded stroke further down.
    if (keys.ctrl && !keys.shift) {
        curve_command.commit();
        return;
    }
    // Forgets any earlier grab, so a drag after a press that merely adds a node moves nothing;
    // inserting or grabbing sets the index again.
    grabbed_node = -1;
    // The listener spares this command id, so repeated presses extend the pending path instead of
    // committing it.
    pic->set_running_command(kNodeEditCommand, &curve_command);
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    if (keys.ctrl) {
        append_nearest_stroke(work, q);
        show_work_path();
        return;
    }
    const int n = work->size();
    // Shift and alt need a segment to work on; with fewer than two nodes the press adds a node
    // whatever they say.
    if (keys.shift && n >= 2) {
        insert_smooth_node(work, x, y);
    } else if (n < 2 || !keys.alt) {
        work->add_item(q, q, q, smooth_node_pressure(), 2.0)->smooth = 1;
        preview_last_segment(work, x, y, false);
    } else {
        grab_smooth_node(work, x, y);
    }
    show_work_path();
}

bool c_ctools::insert_smooth_node(SubPath* work, int x, int y)
{
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    const int i = nearest_segment(work, q);
    if (i < 0)
        return false;
    // A smooth segment depends on the nodes next to it, so the insertion reshapes its neighbours
    // too. They are announced here under their old indices, before anything shifts.
    notify_segments(pic, work, i - 1, i + 1, -2);
    work->insert_item(i + 1, q, q, q, smooth_node_pressure())->smooth = 1;
    grabbed_node = i + 1;
    // The insertion splits one segment in two, so the three announced become four: for i = 3,
    // segments 2 to 4 before and 2 to 5 now.
    for (int k = i - 1; k <= i + 2; ++k)
        recompute_segment_handles(work, k, x, y, false);
    return true;
}

bool c_ctools::grab_smooth_node(SubPath* work, int x, int y)
{
    double p[2];
    view->screen_to_picture(x, y, p);
    const int i = nearest_anchor(work, {p[0], p[1]});
    if (i < 0)
        return false;
    grabbed_node = i;
    // The node jumps to the press point at once, without waiting for a drag.
    move_grabbed_smooth_node(work, x, y);
    return true;
}

void c_ctools::move_grabbed_smooth_node(SubPath* work, int x, int y)
{
    const int g = grabbed_node;
    // Must come before the move, and cover the same segments as the recomputation below, so that
    // listeners see both the old and the new shape of each.
    notify_segments(pic, work, g - 1, g + 1, -2);
    double p[2];
    view->screen_to_picture(x, y, p);
    move_node(*work->item(g), {p[0], p[1]});
    work->item(g)->smooth = 1;
    for (int k = g - 1; k <= g + 1; ++k)
        recompute_segment_handles(work, k, x, y, false);
}

SubPath* c_ctools::grabbed_work_subpath()
{
    SubPath* work = pic ? pic->paths->work_subpath : nullptr;
    // The index is checked against the current path on every drag, because a commit can drop or
    // replace the path while the index lives on.
    return work && grabbed_node >= 0 && grabbed_node < work->size() ? work : nullptr;
}

void c_ctools::append_nearest_stroke(SubPath* work, pos2d point)
{
    const c_pen_points* stroke = nearest_vector_stroke(*pic, point.x, point.y);
    if (!stroke || stroke->points.size() == 0)
        return;
    const c_pen_point& first = *stroke->points[0];
    const c_pen_point& last = *stroke->points[stroke->points.size() - 1];
    // The reference: the path's end once it has a segment, else the stroke's end nearer the click.
    pos2d reference;
    if (work->size() >= 2)
        reference = work->item(work->size() - 1)->anchor;
    else if (distance_to_point(point, first.x, first.y) < distance_to_point(point, last.x, last.y))
        reference = {first.x, first.y};
    else
        reference = {last.x, last.y};
    // The stroke is walked from the end nearer the reference. If the path ends at x = 100 and the
    // stroke runs from 220 to 110, the distances are 120 and 10, so it is appended backwards, 110
    // first. Equal distances, as in a stroke whose ends coincide, also go backwards.
    const bool forward = distance_to_point(reference, first.x, first.y) < distance_to_point(reference, last.x, last.y);
    const int count = stroke->points.size();
    for (int k = 0; k < count; ++k) {
        const c_pen_point& point_k = *stroke->points[forward ? k : count - 1 - k];
        const pos2d q{point_k.x, point_k.y};
        // Each node keeps the recorded pressure of its point, not the shape pressure, and its
        // handles lie on the anchor.
        work->add_item(q, q, q, point_k.pressure, 2.0);
        notify_last_segment(work, 2, true);
    }
}

void c_ctools::curve_node_drag(int x, int y)
{
    SubPath* work = grabbed_work_subpath();
    if (!work)
        return;
    move_grabbed_smooth_node(work, x, y);
    show_work_path();
}

void c_ctools::curve_hover(int x, int y, int)
{
    // Announced, unlike the preview in a press, since hovering reshapes a segment that listeners
    // already know.
    if (pic)
        preview_last_segment(pic->paths->work_subpath, x, y, true);
}

void c_ctools::vec_curve_press(int x, int y, int flags)
{
    const modifier_state keys = held_modifiers();
    // Without a pending path ctrl has nothing to commit and shift is handed to the vector objects;
    // once a path exists, both have their meaning from curve_press.
    if (!pic->paths->work_subpath && keys.ctrl)
        return;
    if (!pic->paths->work_subpath && keys.shift) {
        vec_object_insert_node_opaque(x, y);
        return;
    }
    curve_press(x, y, flags);
}

// Polygon -----------------------------------------------------------------------------------------

void c_ctools::poly_press(int x, int y, int)
{
    const modifier_state keys = held_modifiers();
    // Tested without regard to shift, so here ctrl with shift commits as well.
    if (keys.ctrl) {
        curve_command.commit();
        return;
    }
    pic->set_running_command(kNodeEditCommand, &curve_command);
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    const int n = work->size();
    if (keys.shift && n >= 2) {
        const int i = nearest_segment(work, q);
        if (i < 0)
            return;
        notify_segment(pic, work, i, -2, false);
        work->insert_item(i + 1, q, q, q, smooth_node_pressure())->smooth = 0;
        grabbed_node = i + 1;
        notify_segment(pic, work, i, 2, true);
    } else if (keys.alt && n >= 2) {
        const int i = nearest_anchor(work, q);
        if (i < 0)
            return;
        grabbed_node = i;
        notify_segments(pic, work, i - 1, i, -2);
        move_node(*work->item(i), q);
        work->item(i)->smooth = 0;
        notify_segment(pic, work, i - 1, 2, true);
    } else {
        work->add_item(q, q, q, kPolygonPressure, 2.0)->smooth = 0;
        notify_last_segment(work, 2, true);
    }
    show_work_path();
}

void c_ctools::poly_node_drag(int x, int y)
{
    SubPath* work = grabbed_work_subpath();
    if (!work)
        return;
    const int g = grabbed_node;
    // A straight segment depends on its own two nodes alone, so just the two meeting at node g are
    // announced, and no handles are recomputed.
    notify_segments(pic, work, g - 1, g, -2);
    double p[2];
    view->screen_to_picture(x, y, p);
    move_node(*work->item(g), {p[0], p[1]});
    work->item(g)->smooth = 1;
    notify_segments(pic, work, g - 1, g, 2);
    show_work_path();
}

// An alt right press in the polygon modes leaves the polygon as it is.
void c_ctools::poly_right_press(int, int) {}

// Curve ruler -------------------------------------------------------------------------------------

void c_ctools::ruler_curve_press(int x, int y)
{
    const modifier_state keys = held_modifiers();
    grabbed_node = -1;
    curve_ruler_editing = 1;
    pic->set_running_command(kNodeEditCommand, &curve_command);
    // Set at each press, so that a commit brought on by another command also makes a ruler of the
    // path.
    curve_command.ruler_mode = 1;
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    begin_path_if_none();
    SubPath* work = pic->paths->work_subpath;
    const int n = work->size();
    // Ctrl is free to insert here because a ruler is committed by the shift key, not by a ctrl
    // press.
    if (n >= 2 && (keys.ctrl || keys.alt)) {
        // Ctrl inserts a node, alt grabs the nearest (a sub-path of two nodes has both).
        view->clear_temp_path();
        if (keys.ctrl)
            insert_smooth_node(work, x, y);
        else
            grab_smooth_node(work, x, y);
        show_ruler_edit(work);
    } else {
        work->add_item(q, q, q, smooth_node_pressure(), 2.0)->smooth = 1;
        preview_last_segment(work, x, y, false);
    }
}

void c_ctools::ruler_curve_drag(int x, int y)
{
    SubPath* work = grabbed_work_subpath();
    if (!work)
        return;
    view->clear_temp_path();
    move_grabbed_smooth_node(work, x, y);
    show_ruler_edit(work);
}

// With -1 grabbed_work_subpath returns null, which turns further drag calls into no-ops.
void c_ctools::end_node_drag() { grabbed_node = -1; }

void c_ctools::ruler_curve_hover(int x, int y)
{
    if (pic)
        ruler_preview_last_segment(pic->paths->work_subpath, x, y, true);
}

void c_ctools::ruler_curve_key(int key)
{
    if (key != kShiftKey)
        return;
    curve_ruler_editing = 0;
    curve_command.commit();
}

// Adds to the temporary path without clearing it, so callers clear it first or the earlier shape
// would stay visible beside the new one. The sub-path must not be null.
void c_ctools::show_ruler_edit(SubPath* sub_path)
{
    view->add_temp_subpath(sub_path->clone());
    view->mark_all_cells_for_blit();
}

}  // namespace paint
