#include "paint/seams/app_picture_services.h"

paint::Pic* get_current_pic()
{
    return nullptr;
}

paint::CanvasView* get_current_canvas_view()
{
    return nullptr;
}

void app_add_recent_file(const std::string&) {}
