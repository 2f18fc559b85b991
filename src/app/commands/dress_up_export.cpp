#include "app/commands/dress_up_export.h"

#include <cerrno>

#include "app/commands/save_commands.h"
#include "app/forms/save_dialogs.h"
#include "paint/canvas/canvas_view.h"
#include "paint/formats/kisekae_export.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "platform/win32_input.h"

namespace paint {

namespace {

// 1.0, or the current view's zoom while Shift is held.
double dress_up_scale()
{
    if (GetKeyState(VK_SHIFT) < 0)
        if (const CanvasView* view = get_current_canvas_view())
            return view->zoom;
    return 1.0;
}

}  // namespace

c_kv_save_dialog& application_file_dialog()
{
    // Lives as long as the process: the toolkit dialog must not outlive the toolkit's teardown.
    static c_kv_save_dialog* dialog = new c_kv_save_dialog("file_dialog");
    return *dialog;
}

void export_kisekae(Pic* picture)
{
    if (!picture)
        return;
    c_kv_save_dialog& dialog = application_file_dialog();
    if (!dialog.execute(picture->file_name))
        return;
    errno = 0;
    if (!write_kisekae_set(picture, dialog.file_name(), get_app_dir_string() + "\\config\\kisekae.html",
                           dress_up_scale))
        show_save_failed(dialog.file_name(), errno);
}

}  // namespace paint
