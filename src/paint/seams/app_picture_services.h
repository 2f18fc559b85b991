#pragma once
// The services of the application core that the picture calls: the current picture and canvas
// view, and the recent files. The application object installs its answers while it exists;
// without it there is no current picture or view and nothing is recorded.
#include <functional>
#include <string>

namespace paint {
class CanvasView;
class Pic;
}

struct app_picture_hooks {
    std::function<paint::Pic*()> current_pic;
    std::function<paint::CanvasView*()> current_canvas_view;
    std::function<void(const std::string& path)> add_recent_file;
};
// The installed hooks; the application fills them when it is made and empties them at its end.
app_picture_hooks& app_picture_services();

// The application's current picture; null when there is none.
paint::Pic* get_current_pic();

// The canvas view of the current view holder; null when there is none. The selection edits pass
// it to the paint bracket as their context.
paint::CanvasView* get_current_canvas_view();

// Adds a saved document's path to the application's recent files.
void app_add_recent_file(const std::string& path);
