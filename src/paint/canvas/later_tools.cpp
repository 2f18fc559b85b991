// The operations of the tools built later: the navigation and gesture tools, the path, curve and
// trace tools and the vector-stroke tools. Until they are built each keeps its name and leaves it
// in the call log.
#include "paint/canvas/ctools.h"

#include "paint/canvas/call_log.h"

namespace paint {

void c_ctools::hand_press(int, int, int) { log_canvas_call("hand_press"); }
void c_ctools::hand_drag(int, int, int) { log_canvas_call("hand_drag"); }
void c_ctools::hand_release(int, int, int) { log_canvas_call("hand_release"); }
void c_ctools::zoom_press(int, int, int) { log_canvas_call("zoom_press"); }
void c_ctools::zoom_drag(int, int, int) { log_canvas_call("zoom_drag"); }
void c_ctools::rotate_press(int, int, int) { log_canvas_call("rotate_press"); }
void c_ctools::rotate_drag(int, int, int) { log_canvas_call("rotate_drag"); }
void c_ctools::rotate_release(int, int, int) { log_canvas_call("rotate_release"); }
void c_ctools::rotate2_press(int, int, int) { log_canvas_call("rotate2_press"); }
void c_ctools::rotate2_release(int, int, int) { log_canvas_call("rotate2_release"); }
void c_ctools::center_view_press(int, int, int) { log_canvas_call("center_view_press"); }
void c_ctools::tilt_gesture_press(int, int, int) { log_canvas_call("tilt_gesture_press"); }
void c_ctools::tilt_rotate_drag(int, int, int) { log_canvas_call("tilt_rotate_drag"); }
void c_ctools::tilt_rotate_release(int, int, int) { log_canvas_call("tilt_rotate_release"); }
void c_ctools::tilt_zoom_drag(int, int, int) { log_canvas_call("tilt_zoom_drag"); }
void c_ctools::tilt_zoom_release(int, int, int) { log_canvas_call("tilt_zoom_release"); }
void c_ctools::tilt_rotate_zoom_drag(int, int, int) { log_canvas_call("tilt_rotate_zoom_drag"); }
void c_ctools::tilt_rotate_zoom_release(int, int, int) { log_canvas_call("tilt_rotate_zoom_release"); }
void c_ctools::multitouch_press(int, int, int) { log_canvas_call("multitouch_press"); }
void c_ctools::multitouch_drag(int, int, int) { log_canvas_call("multitouch_drag"); }
void c_ctools::multitouch_release(int, int, int) { log_canvas_call("multitouch_release"); }
void c_ctools::zoom_in_press(int, int, int) { log_canvas_call("zoom_in_press"); }
void c_ctools::zoom_in_drag(int, int, int) { log_canvas_call("zoom_in_drag"); }
void c_ctools::zoom_in_release(int, int, int) { log_canvas_call("zoom_in_release"); }
void c_ctools::zoom_out_press(int, int, int) { log_canvas_call("zoom_out_press"); }
void c_ctools::temp_hand_press(int, int, int) { log_canvas_call("temp_hand_press"); }
void c_ctools::temp_hand_drag(int, int, int) { log_canvas_call("temp_hand_drag"); }
void c_ctools::temp_hand_hover(int, int, int) { log_canvas_call("temp_hand_hover"); }
void c_ctools::temp_rotate_press(int, int, int) { log_canvas_call("temp_rotate_press"); }
void c_ctools::temp_rotate_drag(int, int, int) { log_canvas_call("temp_rotate_drag"); }
void c_ctools::temp_rotate_release(int, int, int) { log_canvas_call("temp_rotate_release"); }
void c_ctools::temp_rotate_hover(int, int, int) { log_canvas_call("temp_rotate_hover"); }
void c_ctools::begin_temp_navigation(int) { log_canvas_call("begin_temp_navigation"); }
void c_ctools::end_temp_navigation(int) { log_canvas_call("end_temp_navigation"); }
void c_ctools::path_tool_press(int, int, int) { log_canvas_call("path_tool_press"); }
void c_ctools::path_tool_drag(int, int, int) { log_canvas_call("path_tool_drag"); }
void c_ctools::path_tool_key_down(int) { log_canvas_call("path_tool_key_down"); }
void c_ctools::curve_press(int, int, int) { log_canvas_call("curve_press"); }
void c_ctools::curve_node_drag(int, int) { log_canvas_call("curve_node_drag"); }
void c_ctools::curve_hover(int, int, int) { log_canvas_call("curve_hover"); }
void c_ctools::poly_press(int, int, int) { log_canvas_call("poly_press"); }
void c_ctools::poly_node_drag(int, int) { log_canvas_call("poly_node_drag"); }
void c_ctools::poly_right_press(int, int) { log_canvas_call("poly_right_press"); }
void c_ctools::vec_curve_press(int, int, int) { log_canvas_call("vec_curve_press"); }
void c_ctools::vec_object_insert_node(int, int, int) { log_canvas_call("vec_object_insert_node"); }
void c_ctools::vec_freehand_press(int, int, int) { log_canvas_call("vec_freehand_press"); }
void c_ctools::vec_freehand_drag(int, int) { log_canvas_call("vec_freehand_drag"); }
void c_ctools::vec_freehand_release(int, int, int) { log_canvas_call("vec_freehand_release"); }
void c_ctools::stroke_grab(int, int, int) { log_canvas_call("stroke_grab"); }
void c_ctools::stroke_drag(int, int) { log_canvas_call("stroke_drag"); }
void c_ctools::stroke_drop(int, int) { log_canvas_call("stroke_drop"); }
void c_ctools::vec_move_key_up(int) { log_canvas_call("vec_move_key_up"); }
void c_ctools::stroke_trace_press(int, int, int) { log_canvas_call("stroke_trace_press"); }
void c_ctools::stroke_trace_drag(int, int) { log_canvas_call("stroke_trace_drag"); }
void c_ctools::clear_trace_moved() { log_canvas_call("clear_trace_moved"); }
void c_ctools::trace_press(int, int, int) { log_canvas_call("trace_press"); }
void c_ctools::trace_drag(int, int, int) { log_canvas_call("trace_drag"); }
void c_ctools::trace_commit(int) { log_canvas_call("trace_commit"); }
void c_ctools::trace_shape_key(int) { log_canvas_call("trace_shape_key"); }
void c_ctools::erase_nearest_stroke(int, int, int) { log_canvas_call("erase_nearest_stroke"); }
void c_ctools::ruler_curve_key(int) { log_canvas_call("ruler_curve_key"); }

}  // namespace paint
