/*
 * Carries application-wide steps to the canvas view inside a view holder or to the current canvas
 * view, and does nothing where there is no such canvas. The outline phase is one shared counter
 * handed out by reference, so its callers read and advance the same value.
 */
#include "app/core/view_ops.h"

#include "app/core/app_object.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/seams/app_picture_services.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"

namespace paint {

void set_view_tool_mode(c_view* view, int tool)
{
    if (CanvasView* canvas = c_view_canvas_view(view))
        canvas->set_tool_mode(tool);
}

void redraw_view(c_view* view)
{
    if (CanvasView* canvas = c_view_canvas_view(view)) {
        canvas->mark_all_cells_dirty();
        canvas->redraw();
    }
}

void unlink_views_of(const c_app0& app, const c_view* closing)
{
    const CanvasView* closing_canvas = c_view_canvas_view(closing);
    if (!closing_canvas)
        return;
    // Clears the links so that no open view still points to the closing canvas.
    for (int i = 0; i < app.open_views.size(); ++i)
        if (CanvasView* canvas = c_view_canvas_view(app.open_views[i]); canvas && canvas->linked_view == closing_canvas)
            canvas->linked_view = nullptr;
}

void apply_3d_mouse_motion(int32_t pan_x, int32_t pan_y, int32_t zoom, int32_t rotation)
{
    if (CanvasView* canvas = get_current_canvas_view())
        canvas->apply_3d_mouse_motion(pan_x, pan_y, zoom, rotation);
}

}  // namespace paint

int& selection_outline_phase()
{
    static int phase = 0;
    return phase;
}

void update_tool_cursor()
{
    paint::c_app0* app = paint::get_c_app0();
    if (!app)
        return;
    const int id = paint::tool_cursor_id(get_current_tool());
    // The ids are compared first, so set_cursor_id runs only for a real change.
    if (id != app->cursor_id)
        app->set_cursor_id(id);
}
