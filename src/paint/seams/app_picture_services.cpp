/*
 * Holds the current picture and canvas view as unowned pointers that are set independently of each
 * other, and passes recent files to a replaceable hook.
 */
#include "paint/seams/app_picture_services.h"

namespace {
paint::Pic* current_pic = nullptr;
paint::CanvasView* current_canvas_view = nullptr;
}  // namespace

paint::Pic* get_current_pic()
{
    return current_pic;
}

paint::CanvasView* get_current_canvas_view()
{
    return current_canvas_view;
}

void set_current_pic(paint::Pic* pic)
{
    current_pic = pic;
}

void set_current_canvas_view(paint::CanvasView* view)
{
    current_canvas_view = view;
}

std::function<void(const std::string& path)>& app_recent_file_hook()
{
    // Built on first use, so static initialisers elsewhere can already fill it.
    static std::function<void(const std::string& path)> hook;
    return hook;
}

void app_add_recent_file(const std::string& path)
{
    if (app_recent_file_hook())
        app_recent_file_hook()(path);
}
