#pragma once
// The services of the application core that the picture and the canvas views call: the current
// picture and canvas view, which the application sets whenever a view becomes current (tests of
// the libraries below set them themselves), and the recent files, which go to the hook the
// application installs while it exists.
#include <functional>
#include <string>

namespace paint {
class CanvasView;
class Pic;
}

// The application's current picture; null when there is none.
paint::Pic* get_current_pic();

// The canvas view of the current view holder; null when there is none. The selection edits pass
// it to the paint bracket as their context.
paint::CanvasView* get_current_canvas_view();

// Make the picture / the canvas view current (null: none).
void set_current_pic(paint::Pic* pic);
void set_current_canvas_view(paint::CanvasView* view);

// Adds a saved document's path to the application's recent files; nothing without the hook.
void app_add_recent_file(const std::string& path);
// The hook; the application object fills it when made and empties it at its end.
std::function<void(const std::string& path)>& app_recent_file_hook();
