#pragma once
// What the drawing tools call of the main window: the pressure panel shows a recorded stroke.
// Nothing until the main window exists.
namespace paint {
class CanvasView;
class c_pen_points;
}  // namespace paint

// Hands the stroke to the pressure panel of the current main window, which repaints it.
void vec_prs_panel_set_points(paint::CanvasView* view, paint::c_pen_points* stroke);
