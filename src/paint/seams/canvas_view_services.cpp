#include "paint/seams/canvas_view_services.h"

#include <utility>

namespace {

canvas_view_geometry_source g_geometry_source = nullptr;

canvas_view_geometry current_geometry() {
    canvas_view_geometry g;
    if (g_geometry_source && !g_geometry_source(&g)) g = canvas_view_geometry{};
    return g;
}

}  // namespace

void current_mirror_axis_point(double out[2])
{
    const canvas_view_geometry g = current_geometry();
    out[0] = g.mirror_axis_point[0];
    out[1] = g.mirror_axis_point[1];
}

double current_view_rotation() { return current_geometry().rotation; }

bool current_view_is_mirrored() { return current_geometry().mirrored; }

void current_rot_symmetry_center(double out[2]) {
    const canvas_view_geometry g = current_geometry();
    out[0] = g.rot_symmetry_center[0];
    out[1] = g.rot_symmetry_center[1];
}

double current_mirror_axis_angle() { return current_geometry().mirror_axis_angle; }

canvas_view_geometry_source set_canvas_view_geometry_source(canvas_view_geometry_source source) {
    return std::exchange(g_geometry_source, source);
}
