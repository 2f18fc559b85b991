#include "paint/seams/main_window_services.h"

void vec_prs_panel_set_points(paint::CanvasView*, paint::c_pen_points*) {}
