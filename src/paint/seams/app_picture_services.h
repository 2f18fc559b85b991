#pragma once
// The services of the application core that the picture and the canvas views call. The
// application object is not built into this library yet: the current picture and canvas view are
// whatever was last set here (null at start).
#include <string>

namespace paint {
class CanvasView;
class Pic;
}

// The application's current picture; null when there is none (no application object yet).
paint::Pic* get_current_pic();

// The canvas view of the current view holder; null when there is none (no views yet). The
// selection edits pass it to the paint bracket as their context.
paint::CanvasView* get_current_canvas_view();

// Make the picture / the canvas view current (null: none); the application core sets them when
// a view holder becomes current.
void set_current_pic(paint::Pic* pic);
void set_current_canvas_view(paint::CanvasView* view);

// Adds a saved document's path to the application's recent files; nothing yet (no application
// object).
void app_add_recent_file(const std::string& path);
