#pragma once
// The view commands (0x8B01-0x8B76) of the current canvas view until they are built: every id is
// enabled while there is a view, and running one hands it to the view's run_command.
#include <cstdint>

namespace paint {

class CanvasView;

bool is_view_command_enabled(CanvasView* view, int32_t id);
// Nothing for a null view.
void run_view_command(CanvasView* view, int32_t id);

}  // namespace paint
