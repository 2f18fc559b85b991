#pragma once
// The navigation devices' process-wide state: whether the 3D mouse and the game controller moved
// a view at their last event or tick. The views move themselves (PicView::apply_3d_mouse_motion,
// PicView::step_game_controller); the idle step reads the view-moved flags.

namespace paint {

extern bool mouse3d_view_moved;
extern bool gamepad_view_moved;

// The 3D mouse's motion ended: its view-moved flag is cleared.
void end_3d_mouse_motion();

}  // namespace paint
