#pragma once
// What the drawing tools call of the main window: the pressure panel shows a recorded stroke.
// Nothing until the main window exists.
namespace paint {
class CanvasView;
class c_pen_points;
}  // namespace paint

// Hands the stroke to the pressure panel of the current main window, which repaints it; null
// when the panel took it, the view unchanged when there is no such panel (the user-interface
// manager's answer, ui_mgr_services.h).
paint::CanvasView* vec_prs_panel_set_points(paint::CanvasView* view, paint::c_pen_points* stroke);
