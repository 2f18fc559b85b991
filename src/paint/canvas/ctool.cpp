/*
 * Passes each gesture on to the controller, so the tool objects hold almost no logic of their own.
 * What they add is the state around a gesture: the freehand object checks view->stroke_open, the
 * circle and rectangle objects clear owner->current, and the curve and polygon objects let go of
 * the grabbed node. The view and owner pointers must be set before the first call, as nothing here
 * tests them for null.
 */
#include "paint/canvas/ctool.h"

#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"

namespace paint {

// The freehand object drags and releases only the stroke it opened (a shift press that
// connected to the last stroke opens none).
void c_freehand_tool::press(int x, int y, int) { owner->freehand_press(x, y); }
void c_freehand_tool::drag(int x, int y)
{
    if (view->stroke_open)
        owner->freehand_drag(x, y);
}
void c_freehand_tool::release(int x, int y, int)
{
    if (view->stroke_open)
        owner->freehand_release(x, y);
}

void c_circle_tool::press(int x, int y, int flags) { owner->ellipse_press(x, y, flags); }
void c_circle_tool::drag(int x, int y) { owner->ellipse_drag(x, y); }
void c_circle_tool::release(int x, int y, int flags)
{
    // Cleared first, so current is already null while ellipse_release() runs.
    owner->current = nullptr;
    owner->ellipse_release(x, y, flags);
}

void c_rect_tool::press(int x, int y, int flags) { owner->rect_press(x, y, flags); }
void c_rect_tool::drag(int x, int y) { owner->rect_drag(x, y); }
void c_rect_tool::release(int x, int y, int flags)
{
    owner->current = nullptr;
    owner->rect_release(x, y, flags);
}

// With no drag or release override, this shape advances by presses and hover moves alone.
void c_rect2_tool::press(int x, int y, int flags) { owner->quad_press(x, y, flags); }
void c_rect2_tool::hover(int x, int y, int flags) { owner->quad_hover(x, y, flags); }

void c_curve_tool::press(int x, int y, int flags) { owner->curve_press(x, y, flags); }
void c_curve_tool::drag(int x, int y) { owner->curve_node_drag(x, y); }
// The release position is ignored: the node stays where the last drag left it, and the path stays
// pending until a commit.
void c_curve_tool::release(int, int, int) { owner->grabbed_node = -1; }
void c_curve_tool::finish() { owner->curve_command.commit(); }

void c_poly_tool::press(int x, int y, int flags) { owner->poly_press(x, y, flags); }
void c_poly_tool::drag(int x, int y) { owner->poly_node_drag(x, y); }
void c_poly_tool::release(int, int, int) { owner->grabbed_node = -1; }
// Curve and polygon paths share one curve_command, so both end in the same commit.
void c_poly_tool::finish() { owner->curve_command.commit(); }

void c_vec_curve_tool::press(int x, int y, int flags) { owner->vec_curve_press(x, y, flags); }

void c_vec_freehand_tool::press(int x, int y, int flags) { owner->vec_freehand_press(x, y, flags); }
void c_vec_freehand_tool::drag(int x, int y) { owner->vec_freehand_drag(x, y); }
void c_vec_freehand_tool::release(int x, int y, int flags) { owner->vec_freehand_release(x, y, flags); }

void c_vec_brush_move::press(int x, int y, int) { owner->vec_move_press(x, y); }
void c_vec_brush_move::drag(int x, int y) { owner->vec_move_drag(x, y); }
void c_vec_brush_move::release(int x, int y, int) { owner->vec_move_release(x, y); }

void c_vec_trace_tool::press(int x, int y, int flags) { owner->stroke_trace_press(x, y, flags); }
void c_vec_trace_tool::drag(int x, int y) { owner->stroke_trace_drag(x, y); }
void c_vec_trace_tool::release(int, int, int) { owner->clear_trace_moved(); }

}  // namespace paint
