#include "paint/seams/canvas_view_services.h"

void current_mirror_axis_point(double out[2])
{
    out[0] = 0;
    out[1] = 0;
}

double current_view_rotation() { return 0.0; }

bool current_view_is_mirrored() { return false; }
