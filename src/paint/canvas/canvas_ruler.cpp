/*
 * Turns presses, drags and hovers into a ruler, kept both as a subpath of the picture for display
 * and as a kind and line in the brush engine. A press stores the start in ruler_points[0], the
 * drag or the hover works out the rest, and for the dragged kinds the release sets the engine. A
 * changed subpath is shown again and cloned into the temporary path. The perspective kinds collect
 * four clicks instead and build a grid from them. The left-button handlers return whether the
 * ruler took the event.
 */
#include "paint/canvas/canvas_ruler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "paint/base/modifier_keys.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/canvas/perspective_grid.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/app_listener.h"
#include "paint/seams/app_tool_services.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

// A point of the picture counts as the start point this close to it.
constexpr double kSamePoint = 1e-9;

// The edges count as inside, so a point exactly at the width or height has not left the picture
// yet.
bool inside_picture(pos2d p, int width, int height)
{
    return p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height;
}

// The largest k for which start + k d stays inside [0, limit] along one axis (d not 0).
double last_step_inside(double start, double d, double limit)
{
    // From 10 with d = 30 and limit 100 the result is 3; from 10 with d = -5 it is 2, where the
    // point reaches 0.
    return d > 0 ? (limit - start) / d : -start / d;
}

bool shift_alone() { return match_modifier_keys("shift"); }

bool exactly_shift() { return modifiers_match_key_text(held_modifiers(), "shift"); }

// Both handles lie on the anchor, which makes the segments between such nodes straight.
void add_node(SubPath* sub_path, pos2d p) { sub_path->add_item(p, p, p, 4095, 2.0); }

void set_node(SubPath* sub_path, int index, pos2d p)
{
    c_path_item* item = sub_path->item(index);
    item->in = item->anchor = item->out = p;
}

void set_engine_line(BrushEngine* engine, pos2d a, pos2d b)
{
    if (!engine)
        return;
    engine->ruler_p0[0] = a.x;
    engine->ruler_p0[1] = a.y;
    engine->ruler_p1[0] = b.x;
    engine->ruler_p1[1] = b.y;
}

void set_engine_kind(int kind)
{
    if (BrushEngine* engine = brush_engine())
        engine->ruler_kind = kind;
}

pos2d point_of(const double p[2]) { return {p[0], p[1]}; }

void store(double out[2], pos2d p)
{
    out[0] = p.x;
    out[1] = p.y;
}

}  // namespace

int toggle_picture_ruler(Pic* picture)
{
    if (!picture)
        return 0;
    const bool was_shown = picture->ruler_shown != 0;
    picture->show_path(picture->paths->ruler_path, was_shown ? -2 : 2, true);
    // Changed before the messages go out, so that a receiver reading the flag finds the new state.
    picture->ruler_shown = was_shown ? 0 : 1;
    set_engine_kind(params::canvas_option_30501);
    const std::string message = was_shown ? "ruler_off" : "ruler_on";
    for (int i = 0; i < picture->listener_count(); ++i)
        picture->listener_at(i)->on_message(message);
    broadcast_ruler_state();
    return 0;
}

pos2d snap_ruler_point(pos2d s, pos2d q)
{
    if (!params::canvas_option_30505)
        return q;
    const double a = params::canvas_angle * kPi / 180;
    // u is the length of the offset along the direction (cos a, -sin a), so a positive angle
    // points up the screen in an unrotated view. At 90 degrees, with s = (0, 0) and q = (5, -20),
    // u is 20 and the result is (0, -20).
    const double u = std::cos(a) * (q.x - s.x) - std::sin(a) * (q.y - s.y);
    return {s.x + std::cos(-a) * u, s.y + std::sin(-a) * u};
}

pos2d radial_ruler_far_end(pos2d start, pos2d p, int width, int height)
{
    const pos2d d{p.x - start.x, p.y - start.y};
    // A point too close to the start gives no direction, and one outside the picture is far enough
    // already; both come back unchanged.
    if (!(vec_length(d) >= kSamePoint) || !inside_picture(p, width, height))
        return p;
    // The steps that stay inside form one run of whole numbers from 1; the end is one past it.
    double last = std::numeric_limits<double>::infinity();
    // An axis without movement sets no limit, and the test above ensures that at least one axis
    // moves. From (10, 10) through (40, 20) in a picture of 100 by 100 the limits are 3 and 9, so
    // k is 4 and the end is (130, 50).
    if (d.x != 0)
        last = std::min(last, last_step_inside(start.x, d.x, width));
    if (d.y != 0)
        last = std::min(last, last_step_inside(start.y, d.y, height));
    double k = std::max(2.0, std::floor(last) + 1);
    // Rounding may leave the computed point on the edge: one more step then.
    while (inside_picture({start.x + k * d.x, start.y + k * d.y}, width, height))
        k += 1;
    return {start.x + k * d.x, start.y + k * d.y};
}

// Canvas view: the ruler stages of the left button -----------------------------------------

bool CanvasView::ruler_left_press(int x, int y)
{
    if (!ruler_shown())
        return false;
    double q[2];
    picture_point(x, y, q);
    const pos2d p = point_of(q);
    PicPaths& paths = *pic->paths;
    BrushEngine* engine = brush_engine();
    const int kind = params::canvas_option_30501;
    switch (kind) {
    case 1:
    case 2:
        if (!shift_alone())
            return false;
        store(ruler_points[0], p);
        ruler_drag = true;
        // The old ruler is hidden and reset before a new subpath begins. The new one holds a
        // single node until the first drag adds the second.
        if (paths.ruler_subpath)
            restart_ruler_path();
        pic->begin_ruler_subpath();
        add_node(paths.ruler_subpath, p);
        return true;
    case 9:
        if (!shift_alone())
            return false;
        store(ruler_points[0], p);
        return true;
    case 4:
    case 6:
        if (!exactly_shift())
            return false;
        store(ruler_points[0], p);
        ruler_drag = true;
        if (paths.ruler_subpath)
            restart_ruler_path();
        return true;
    case 3:
        // The engine's kind is set before Shift is tested, so a plain press that goes on to paint
        // also finds the radial kind set.
        set_engine_kind(3);
        if (!shift_alone())
            return false;
        store(ruler_points[0], p);
        // The second point is the one the last hover stored.
        set_engine_line(engine, p, point_of(ruler_points[1]));
        return true;
    case 5:
        set_engine_kind(5);
        // Shift is needed only to start a curve; while one is being edited, plain presses work on
        // it.
        if (!tools->curve_ruler_editing && !shift_alone())
            return false;
        if (paths.ruler_subpath)
            restart_ruler_path();
        tools->ruler_curve_press(x, y);
        return true;
    case 7:
    case 8:
        return perspective_click(kind, p);
    default:
        return false;
    }
}

bool CanvasView::perspective_click(int kind, pos2d p)
{
    // The count says how many corner points are stored, and 0 means that no grid is being entered.
    // A Shift click stores point 0, the next two clicks store points 1 and 2 without needing
    // Shift, and the fourth stores point 3, resets the count and builds the grid.
    switch (vp_click_count) {
    case 1:
    case 2:
        store(ruler_points[vp_click_count], p);
        ++vp_click_count;
        return true;
    case 3:
        store(ruler_points[3], p);
        vp_click_count = 0;
        build_grid(kind);
        return true;
    default:
        break;
    }
    if (!shift_alone())
        return false;
    pic->show_path(pic->paths->ruler_path, -2, true);
    pic->reset_ruler_path();
    vp_click_count = 1;
    store(ruler_points[0], p);
    return true;
}

void CanvasView::build_grid(int kind)
{
    const pos2d a = point_of(ruler_points[0]), b = point_of(ruler_points[1]);
    const pos2d c = point_of(ruler_points[2]), d = point_of(ruler_points[3]);
    Grid* grid = kind == 7 ? Grid::make_one_point(a, b, c, d) : Grid::make_two_point(a, b, c, d);
    // The picture's paths own the grid from here on, and the one they held before is deleted; the
    // plain pointer stays valid for the rest of the method.
    pic->paths->grid.reset(grid);
    pic->show_path(grid->outline.get(), 2, true);
    pic->paths->ruler_path->append_copies(*grid->outline);
    clear_temp_path();
    for (int i = 0; i < grid->sets.size(); ++i) {
        const c_grid_lines& set = *grid->sets[i];
        for (int j = 0; j < set.lines.size(); ++j) {
            const auto* line = static_cast<const c_grid_sline*>(set.lines[j]);
            add_temp_subpath(new_line_subpath(line->p1, line->p2, 3));
        }
    }
    mark_all_cells_for_blit();
}

void CanvasView::restart_ruler_path()
{
    clear_temp_path();
    // Hiding comes before the reset, while the pointer still refers to the subpath on show.
    pic->paths->show_subpath(pic->paths->ruler_subpath, -2, true);
    pic->reset_ruler_path();
}

void CanvasView::show_ruler_subpath()
{
    SubPath* sub_path = pic->paths->ruler_subpath;
    pic->paths->show_subpath(sub_path, 2, true);
    clear_temp_path();
    // The temporary path gets a clone, so a later change to the ruler's subpath shows there only
    // after another call.
    add_temp_subpath(sub_path->clone());
    mark_all_cells_for_blit();
}

bool CanvasView::ruler_left_drag(int x, int y)
{
    if (!ruler_shown())
        return false;
    double q[2];
    picture_point(x, y, q);
    const pos2d p = point_of(q);
    PicPaths& paths = *pic->paths;
    const int kind = params::canvas_option_30501;
    if ((kind == 1 || kind == 2) && ruler_drag) {
        const pos2d s = snap_ruler_point(point_of(ruler_points[0]), p);
        store(ruler_points[1], s);
        SubPath* sub_path = paths.ruler_subpath;
        if (!sub_path)
            return true;
        // The first drag adds the end node; later ones hide the subpath and then move that node.
        if (sub_path->size() >= 2) {
            paths.show_subpath(sub_path, -2, false);
            set_node(sub_path, 1, s);
        } else {
            add_node(sub_path, s);
        }
        show_ruler_subpath();
        return true;
    }
    if ((kind == 4 || kind == 6) && ruler_drag) {
        if (paths.ruler_subpath) {
            clear_temp_path();
            paths.show_subpath(paths.ruler_subpath, -2, false);
        } else {
            pic->begin_ruler_subpath();
        }
        const pos2d o = point_of(ruler_points[0]);
        if (kind == 4) {
            const double r = pos2d_distance(p, o);
            paths.ruler_subpath->set_ellipse({o.x - r, o.y - r}, {o.x + r, o.y + r});
        } else {
            // The press point is the centre, so the opposite corner is p mirrored in it: o = (50,
            // 50) and p = (70, 60) give (30, 40).
            paths.ruler_subpath->set_ellipse(p, {2 * o.x - p.x, 2 * o.y - p.y});
        }
        show_ruler_subpath();
        return true;
    }
    if (kind == 5 && tools->curve_ruler_editing) {
        tools->ruler_curve_drag(x, y);
        return true;
    }
    return false;
}

bool CanvasView::ruler_left_release(int x, int y)
{
    if (!ruler_shown())
        return false;
    const int kind = params::canvas_option_30501;
    if (ruler_drag && kind != 1 && kind != 2) {
        set_engine_kind(kind);
        ruler_drag = false;
        return true;
    }
    if (ruler_drag) {
        double q[2];
        picture_point(x, y, q);
        const pos2d s = snap_ruler_point(point_of(ruler_points[0]), point_of(q));
        ruler_drag = false;
        // Kind 2 is handed to the engine as kind 1 too; its hover then only moves the engine's
        // line.
        set_engine_kind(1);
        set_engine_line(brush_engine(), point_of(ruler_points[0]), s);
        return true;
    }
    if (kind == 5 && tools->curve_ruler_editing) {
        tools->end_node_drag();
        return true;
    }
    return false;
}

// Canvas view: the ruler following the cursor ------------------------------------------------

void CanvasView::ruler_hover(int x, int y, int flags)
{
    if (ruler_shown())
        ruler_preview(x, y);
    tool_hover(x, y, flags);
}

void CanvasView::ruler_preview(int x, int y)
{
    double q[2];
    picture_point(x, y, q);
    const pos2d p = point_of(q);
    switch (params::canvas_option_30501) {
    case 2:
        preview_parallel(p);
        break;
    case 9: {
        clear_temp_path();
        // The circle of the last hover goes: the ruler path keeps one circle, not one per move.
        pic->drop_ruler_subpath();
        pic->begin_ruler_subpath();
        const pos2d s = point_of(ruler_points[0]);
        const double r = pos2d_distance(p, s);
        pic->paths->ruler_subpath->set_ellipse({s.x - r, s.y - r}, {s.x + r, s.y + r});
        add_temp_subpath(pic->paths->ruler_subpath->clone());
        mark_all_cells_for_blit();
        set_engine_kind(4);
        break;
    }
    case 3:
        preview_radial(p);
        break;
    case 5:
        if (tools->curve_ruler_editing)
            tools->ruler_curve_hover(x, y);
        break;
    case 7:
    case 8:
        // While corner clicks are pending, an older grid no longer picks lines.
        if (Grid* grid = picture_grid(pic); grid && vp_click_count == 0)
            grid->pick_line(pic, this, brush_engine(), p);
        break;
    default:
        break;
    }
}

void CanvasView::preview_parallel(pos2d p)
{
    pos2d s = point_of(ruler_points[0]), t = point_of(ruler_points[1]);
    // Equal points give no direction to run parallel to.
    if (s.x == t.x && s.y == t.y)
        return;
    clear_temp_path();
    if (pic->paths->ruler_subpath) {
        pic->paths->show_subpath(pic->paths->ruler_subpath, -2, false);
        pic->reset_ruler_path();
    }
    pic->begin_ruler_subpath();
    // With the angle option on, the segment is turned about its middle to the canvas angle and
    // keeps its length: (0, 0) to (100, 0) at 90 degrees becomes (50, 50) to (50, -50).
    if (params::canvas_option_30505) {
        const double a = params::canvas_angle * kPi / 180;
        const double b = pos2d_distance(s, t);
        const pos2d m{(s.x + t.x) / 2, (s.y + t.y) / 2};
        s = {m.x - std::cos(a) * b / 2, m.y + std::sin(a) * b / 2};
        t = {m.x + std::cos(a) * b / 2, m.y - std::sin(a) * b / 2};
    }
    const line2d line = line2d_from_points(s, t);
    const line2d p1 = line2d_perpendicular_through(line, s);
    const line2d p2 = line2d_perpendicular_through(line, t);
    // A perpendicular to p1 is parallel to the ruler again, so u and v are the ends of the same
    // segment moved sideways to the cursor. For (0, 0) to (100, 0) and p = (30, 40) they are (0,
    // 40) and (100, 40).
    const line2d through = line2d_perpendicular_through(p1, p);
    const pos2d u = line2d_intersect(through, p1);
    const pos2d v = line2d_intersect(through, p2);
    SubPath* sub_path = pic->paths->ruler_subpath;
    add_node(sub_path, u);
    set_engine_line(brush_engine(), u, v);
    if (sub_path->size() < 2) {
        add_node(sub_path, v);
        show_ruler_subpath();
    }
}

void CanvasView::preview_radial(pos2d p)
{
    store(ruler_points[1], p);
    if (BrushEngine* engine = brush_engine()) {
        engine->ruler_p1[0] = p.x;
        engine->ruler_p1[1] = p.y;
    }
    if (pic->paths->ruler_subpath)
        restart_ruler_path();
    pic->begin_ruler_subpath();
    const pos2d start = point_of(ruler_points[0]);
    SubPath* sub_path = pic->paths->ruler_subpath;
    add_node(sub_path, start);
    if (sub_path->size() < 2) {
        add_node(sub_path, radial_ruler_far_end(start, p, pic->width, pic->height));
        show_ruler_subpath();
    }
}

// Canvas view: the right-button edits ---------------------------------------------------------

void CanvasView::ruler_right_edit(int edit, int x, int y)
{
    if (!ruler_shown())
        return;
    tools->temp_navigation = 0;
    const int kind = params::canvas_option_30501;
    SubPath* sub_path = pic->paths->ruler_subpath;
    // The preview rebuilds these three kinds from the cursor as it hovers, so they are not edited
    // here.
    if (kind == 2 || kind == 3 || kind == 9 || !sub_path)
        return;
    const pos2d pivot = point_of(ruler_pivot);
    if (edit == kRulerMove) {
        double now[2], then[2];
        picture_point(x, y, now);
        picture_point(right_start[0], right_start[1], then);
        sub_path->translate(now[0] - then[0], now[1] - then[1]);
        // The start follows the mouse, since each move shifts the subpath by the latest step only.
        right_start[0] = x;
        right_start[1] = y;
    } else {
        // Scaling and turning compute each node from the copy, paired by index, so the counts must
        // match and rounding does not add up over a drag.
        if (!ruler_copy || ruler_copy->size() != sub_path->size())
            return;
        double f = 1, c = 1, s = 0;
        if (edit == kRulerScale) {
            // right_start stays put here, so the factor covers the whole drag: 10 pixels down
            // gives about 1.106, 10 up about 0.904.
            f = std::pow(0.99, -(y - right_start[1]));
        } else {
            // Half a degree per pixel, so 90 pixels make 45 degrees. The total is kept in
            // ruler_rotation, which is why right_start moves on.
            ruler_rotation += (y - right_start[1]) * kPi / 360;
            c = std::cos(ruler_rotation);
            s = std::sin(ruler_rotation);
            right_start[0] = x;
            right_start[1] = y;
        }
        for (int i = 0; i < sub_path->size(); ++i) {
            const c_path_item* from = ruler_copy->item(i);
            c_path_item* to = sub_path->item(i);
            const pos2d* src[3] = {&from->in, &from->anchor, &from->out};
            pos2d* dst[3] = {&to->in, &to->anchor, &to->out};
            for (int k = 0; k < 3; ++k) {
                const double dx = src[k]->x - pivot.x, dy = src[k]->y - pivot.y;
                if (edit == kRulerScale)
                    *dst[k] = {pivot.x + dx * f, pivot.y + dy * f};
                else
                    *dst[k] = {c * dx - s * dy + pivot.x, c * dy + s * dx + pivot.y};
            }
        }
    }
    clear_temp_path();
    add_temp_subpath(sub_path->clone());
    mark_all_cells_for_blit();
    if (kind == 1 && sub_path->size() >= 2)
        set_engine_line(brush_engine(), sub_path->item(0)->anchor, sub_path->item(1)->anchor);
}

void CanvasView::ruler_change_axis()
{
    if (!pic)
        return;
    const int kind = params::canvas_option_30501;
    if (kind == 7 || kind == 8) {
        if (Grid* grid = picture_grid(pic))
            grid->cycle_set();
        return;
    }
    if (kind != 1 && kind != 2)
        return;
    const pos2d start = point_of(ruler_points[0]);
    // The ruler is turned a quarter about its start and keeps its length: from (10, 10) to (40,
    // 10), w is (0, 30) and the new end is (10, 40).
    const pos2d w{start.y - ruler_points[1][1], -(start.x - ruler_points[1][0])};
    const pos2d n{start.x + w.x, start.y + w.y};
    if (SubPath* sub_path = pic->paths->ruler_subpath) {
        clear_temp_path();
        if (sub_path->size() >= 2) {
            pic->paths->show_subpath(sub_path, -2, false);
            set_node(sub_path, 1, n);
        } else {
            add_node(sub_path, n);
        }
        show_ruler_subpath();
    }
    // Stored even without a subpath, since the parallel preview takes its direction from these two
    // points.
    store(ruler_points[1], n);
    set_engine_kind(1);
    set_engine_line(brush_engine(), start, n);
}

}  // namespace paint
