#pragma once
// The services of the canvas views that the picture calls. No canvas view is built into this
// library yet: there is no current view.

// The anchor (x, y) of the current canvas view's mirror axis in picture coordinates; (0, 0)
// when there is no current view.
void current_mirror_axis_point(double out[2]);

// The current canvas view's rotation (radians) and whether it shows the picture mirrored; 0
// and false when there is no current view.
double current_view_rotation();
bool current_view_is_mirrored();
