/*
 * Enables and runs view commands on the pointer alone; the id is only passed on.
 */
#include "app/seams/view_commands.h"

#include "paint/canvas/canvas_view.h"

namespace paint {

bool is_view_command_enabled(CanvasView* view, int32_t)
{
    return view != nullptr;
}

void run_view_command(CanvasView* view, int32_t id)
{
    if (view)
        view->run_command(id);
}

}  // namespace paint
