/*
 * Sends a command id to one installed function or, with none installed, to a small built-in choice
 * that acts on the current view or picture.
 */
#include "paint/canvas/app_commands.h"

#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"

namespace paint {

namespace {
command_runner installed_runner = nullptr;
}  // namespace

void run_command(int32_t id)
{
    if (installed_runner) {
        installed_runner(id);
        return;
    }
    // Handled before the picture is looked up, since the guides need only a view.
    if (id == kClearKomaGuidesCommand) {
        if (CanvasView* view = get_current_canvas_view())
            view->tools->clear_koma_guides();
        return;
    }
    Pic* pic = get_current_pic();
    if (!pic)
        return;
    if (id == kDeselectAllCommand)
        pic->deselect();
    else if (id == kUndoCommand)
        pic->undo();
}

command_runner set_command_runner(command_runner runner)
{
    const command_runner previous = installed_runner;
    installed_runner = runner;
    return previous;
}

}  // namespace paint
