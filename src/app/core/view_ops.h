#pragma once
// What the application does to its view holders: the tool mode, a whole redraw, the links to a
// closing view, and the 3D mouse's motion on the current view.
#include <cstdint>

namespace paint {

class c_app0;
class c_view;

void set_view_tool_mode(c_view* view, int tool);
// Marks every cell and redraws.
void redraw_view(c_view* view);
// Every open view linked to the closing view's canvas view loses the link.
void unlink_views_of(const c_app0& app, const c_view* closing);
// The 3D mouse moves the current canvas view (nothing without one).
void apply_3d_mouse_motion(int32_t pan_x, int32_t pan_y, int32_t zoom, int32_t rotation);

}  // namespace paint

// The phase of the selection outline's stripes that the idle step hands to the current view;
// the ant timer counts it on.
int& selection_outline_phase();
// The current tool's cursor, set when it differs from the application's current one.
void update_tool_cursor();
