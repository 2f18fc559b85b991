#pragma once
// The pen-pressure panel ("vec_prs_panel") shows the points of the vector stroke the tools last
// recorded. The panel's own code installs a sink that stores the view and points in it; until
// then the panel is a placeholder and takes nothing.
#include <functional>

class QWidget;

namespace paint {
class CanvasView;
class c_pen_points;
}

using vec_prs_sink = std::function<void(QWidget* panel, paint::CanvasView* view, paint::c_pen_points* points)>;
vec_prs_sink set_vec_prs_sink(vec_prs_sink sink);

// With a current main window whose panel takes the points: stores them, repaints the panel and
// answers null; otherwise answers the view unchanged.
paint::CanvasView* vec_prs_panel_set_points_in_window(paint::CanvasView* view, paint::c_pen_points* points);
