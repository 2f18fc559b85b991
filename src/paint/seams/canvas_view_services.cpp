/*
 * Forwards each request about a canvas view to the matching function pointer in one shared hook
 * table, and gives a neutral answer itself when the view or the pointer is missing. Functions that
 * take a view mostly replace null with the current one first, while the current-view queries look
 * it up directly. The view and the pointer are both tested before a call, and each pointer is
 * tested on its own, so a partly filled table works.
 */
#include "paint/seams/canvas_view_services.h"

#include "paint/seams/app_picture_services.h"

namespace {

paint::CanvasView* view_or_current(paint::CanvasView* view) { return view ? view : get_current_canvas_view(); }

}  // namespace

void current_mirror_axis_point(double out[2])
{
    // Zeroed before the hook test, so the caller reads (0, 0) and not stale values when no hook
    // runs.
    out[0] = 0;
    out[1] = 0;
    paint::CanvasView* view = get_current_canvas_view();
    if (view && canvas_view_hooks().mirror_axis) canvas_view_hooks().mirror_axis(view, out);
}

double current_view_rotation()
{
    paint::CanvasView* view = get_current_canvas_view();
    return view && canvas_view_hooks().rotation ? canvas_view_hooks().rotation(view) : 0.0;
}

bool current_view_is_mirrored()
{
    paint::CanvasView* view = get_current_canvas_view();
    return view && canvas_view_hooks().mirrored && canvas_view_hooks().mirrored(view);
}

canvas_view_access& canvas_view_hooks()
{
    // Built on the first call, so code that runs during static initialisation can already install
    // hooks, whatever order the files are initialised in.
    static canvas_view_access hooks;
    return hooks;
}

void get_view_cursor_pos(paint::CanvasView* view, double out[2])
{
    out[0] = 0;
    out[1] = 0;
    view = view_or_current(view);
    if (view && canvas_view_hooks().cursor_pos) canvas_view_hooks().cursor_pos(view, out);
}

paint::c_dib24* get_view_dib(paint::CanvasView* view)
{
    view = view_or_current(view);
    return view && canvas_view_hooks().render_buffer ? canvas_view_hooks().render_buffer(view) : nullptr;
}

TCanvas* get_view_canvas(paint::CanvasView* view)
{
    view = view_or_current(view);
    return view && canvas_view_hooks().canvas ? canvas_view_hooks().canvas(view) : nullptr;
}

bool current_view_is_drawing()
{
    paint::CanvasView* view = get_current_canvas_view();
    return view && canvas_view_hooks().left_held && canvas_view_hooks().left_held(view);
}

void begin_temp_view_tool(paint::CanvasView* view, int key)
{
    view = view_or_current(view);
    if (view && canvas_view_hooks().begin_temp_tool) canvas_view_hooks().begin_temp_tool(view, key);
}

void end_temp_view_tool(paint::CanvasView* view, int key)
{
    view = view_or_current(view);
    if (view && canvas_view_hooks().end_temp_tool) canvas_view_hooks().end_temp_tool(view, key);
}

paint::Pic* canvas_view_picture(paint::CanvasView* view)
{
    return view && canvas_view_hooks().picture ? canvas_view_hooks().picture(view) : nullptr;
}

void current_rot_symmetry_center(double out[2])
{
    out[0] = 0;
    out[1] = 0;
    paint::CanvasView* view = get_current_canvas_view();
    if (view && canvas_view_hooks().rot_symmetry_center) canvas_view_hooks().rot_symmetry_center(view, out);
}

double current_mirror_axis_angle()
{
    paint::CanvasView* view = get_current_canvas_view();
    return view && canvas_view_hooks().mirror_axis_angle ? canvas_view_hooks().mirror_axis_angle(view) : 0.0;
}
