#include "paint/seams/canvas_view_services.h"

#include <utility>

#include "paint/seams/app_picture_services.h"

namespace {

canvas_view_geometry_source g_geometry_source = nullptr;

canvas_view_geometry current_geometry() {
    canvas_view_geometry g;
    if (g_geometry_source && !g_geometry_source(&g)) g = canvas_view_geometry{};
    return g;
}

paint::CanvasView* view_or_current(paint::CanvasView* view) { return view ? view : get_current_canvas_view(); }

}  // namespace

void current_mirror_axis_point(double out[2])
{
    const canvas_view_geometry g = current_geometry();
    out[0] = g.mirror_axis_point[0];
    out[1] = g.mirror_axis_point[1];
}

double current_view_rotation() { return current_geometry().rotation; }

bool current_view_is_mirrored() { return current_geometry().mirrored; }

void current_rot_symmetry_center(double out[2]) {
    const canvas_view_geometry g = current_geometry();
    out[0] = g.rot_symmetry_center[0];
    out[1] = g.rot_symmetry_center[1];
}

double current_mirror_axis_angle() { return current_geometry().mirror_axis_angle; }

canvas_view_geometry_source set_canvas_view_geometry_source(canvas_view_geometry_source source) {
    return std::exchange(g_geometry_source, source);
}

canvas_view_access& canvas_view_hooks()
{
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
