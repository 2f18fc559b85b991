#pragma once
// The services of the canvas views that the picture and the brush engine call, answered from the
// current canvas view through a source that the canvas views install; without one (or without a
// current view) every answer is 0, (0, 0) or false.

// The anchor (x, y) of the current canvas view's mirror axis in picture coordinates; (0, 0)
// when there is no current view.
void current_mirror_axis_point(double out[2]);

// The current canvas view's rotation (radians) and whether it shows the picture mirrored; 0
// and false when there is no current view.
double current_view_rotation();
bool current_view_is_mirrored();

// The current canvas view's centre of rotational symmetry and its mirror axis's angle (radians,
// 0 a vertical axis).
void current_rot_symmetry_center(double out[2]);
double current_mirror_axis_angle();

// What the current canvas view tells the engine; false without a current view.
struct canvas_view_geometry {
    double rot_symmetry_center[2] = {0, 0};
    double mirror_axis_point[2] = {0, 0};
    double mirror_axis_angle = 0;
    double rotation = 0;
    bool mirrored = false;
};
using canvas_view_geometry_source = bool (*)(canvas_view_geometry* out);
// Installs the source (null: none) and returns the one it replaces.
canvas_view_geometry_source set_canvas_view_geometry_source(canvas_view_geometry_source source);
