#include "paint/seams/app_picture_services.h"

app_picture_hooks& app_picture_services()
{
    static app_picture_hooks hooks;
    return hooks;
}

paint::Pic* get_current_pic()
{
    const app_picture_hooks& hooks = app_picture_services();
    return hooks.current_pic ? hooks.current_pic() : nullptr;
}

paint::CanvasView* get_current_canvas_view()
{
    const app_picture_hooks& hooks = app_picture_services();
    return hooks.current_canvas_view ? hooks.current_canvas_view() : nullptr;
}

void app_add_recent_file(const std::string& path)
{
    const app_picture_hooks& hooks = app_picture_services();
    if (hooks.add_recent_file)
        hooks.add_recent_file(path);
}
