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
void c_ctools::vec_object_insert_node(int, int, int) { log_canvas_call("vec_object_insert_node"); }
void c_ctools::vec_freehand_press(int, int, int) { log_canvas_call("vec_freehand_press"); }
void c_ctools::vec_freehand_drag(int, int) { log_canvas_call("vec_freehand_drag"); }
void c_ctools::vec_freehand_release(int, int, int) { log_canvas_call("vec_freehand_release"); }
void c_ctools::stroke_grab(int, int, int) { log_canvas_call("stroke_grab"); }
void c_ctools::stroke_drag(int, int) { log_canvas_call("stroke_drag"); }
void c_ctools::stroke_drop(int, int) { log_canvas_call("stroke_drop"); }
void c_ctools::vec_move_key_up(int) { log_canvas_call("vec_move_key_up"); }
void c_ctools::erase_nearest_stroke(int, int, int) { log_canvas_call("erase_nearest_stroke"); }

}  // namespace paint
