/*
 * Offers a stroke to the panel hook, whose return value tells the caller whether it was taken.
 */
#include "paint/seams/main_window_services.h"

#include "paint/seams/ui_mgr_services.h"

paint::CanvasView* vec_prs_panel_set_points(paint::CanvasView* view, paint::c_pen_points* stroke)
{
    if (auto hook = ui_mgr_services().vec_prs_points)
        return hook(view, stroke);
    return view;
}
