#include "app/panels/layer/vec_prs_panel.h"

#include <QWidget>
#include <utility>

#include "app/window/main_window.h"
#include "app/window/window_manager.h"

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
    const paint::c_ui_mgr* mgr = paint::get_ui_mgr();
    TKovralForm* form = mgr ? mgr->current_main_form() : nullptr;
    QWidget* panel = form ? form->pen_pressure_panel : nullptr;
    if (!panel || !installed_sink())
        return view;
    installed_sink()(panel, view, points);
    panel->update();
    return nullptr;
}
