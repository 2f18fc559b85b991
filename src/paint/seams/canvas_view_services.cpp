#include "paint/seams/canvas_view_services.h"

paint::CanvasView* get_current_canvas_view()
{
    return nullptr;
}

void current_mirror_axis_point(double out[2])
{
    out[0] = 0;
    out[1] = 0;
}
