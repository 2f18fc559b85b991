// The operations of the tools built later: the vector-stroke tools. Until they are built each
// keeps its name and leaves it in the call log.
#include "paint/canvas/ctools.h"

#include "paint/canvas/call_log.h"

namespace paint {

void c_ctools::vec_object_insert_node(int, int, int) { log_canvas_call("vec_object_insert_node"); }
void c_ctools::stroke_grab(int, int, int) { log_canvas_call("stroke_grab"); }
void c_ctools::stroke_drag(int, int) { log_canvas_call("stroke_drag"); }
void c_ctools::stroke_drop(int, int) { log_canvas_call("stroke_drop"); }
void c_ctools::vec_move_key_up(int) { log_canvas_call("vec_move_key_up"); }
void c_ctools::erase_nearest_stroke(int, int, int) { log_canvas_call("erase_nearest_stroke"); }

}  // namespace paint
