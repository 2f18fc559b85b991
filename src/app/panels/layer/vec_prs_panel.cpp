/*
 * Keeps one shared sink and passes it the current window's pressure panel together with a view and
 * points.
 */
#include "app/panels/layer/vec_prs_panel.h"
#include "app/core/windows.h"

#include <QWidget>
#include <utility>


namespace {

vec_prs_sink& installed_sink()
{
    static vec_prs_sink sink;
    return sink;
}

}  // namespace

vec_prs_sink set_vec_prs_sink(vec_prs_sink sink)
{
    return std::exchange(installed_sink(), std::move(sink));
}

paint::CanvasView* vec_prs_panel_set_points_in_window(paint::CanvasView* view, paint::c_pen_points* points)
{
    const paint::c_windows* windows = paint::get_windows();
    QWidget* panel = windows ? windows->current_pressure_panel() : nullptr;
    // Without a panel or a sink nothing is stored, and returning the view tells the caller so.
    if (!panel || !installed_sink())
        return view;
    installed_sink()(panel, view, points);
    panel->update();
    return nullptr;
}
