#include "paint/seams/canvas_view_services.h"

void current_mirror_axis_point(double out[2])
{
    out[0] = 0;
    out[1] = 0;
}
