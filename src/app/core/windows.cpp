/*
 * Keeps the one registered c_windows pointer and forwards requests to it, so callers need not know
 * the window classes. The pointer is not owned, and each forwarding function tests it, because a
 * request may come while no manager is registered.
 */
#include "app/core/windows.h"

#include "app/core/app_object.h"

namespace paint {

namespace {
c_windows* registered_windows = nullptr;
}  // namespace

c_windows* get_windows()
{
    return registered_windows;
}

void set_windows(c_windows* windows)
{
    registered_windows = windows;
}

void close_current_view()
{
    c_app0* app = get_c_app0();
    if (registered_windows && app)
        registered_windows->close_view(app->current_view());
}

void show_picture_page(const Pic* pic)
{
    if (registered_windows)
        registered_windows->show_picture_page(pic);
}

}  // namespace paint

bool has_current_main_form()
{
    const paint::c_windows* windows = paint::get_windows();
    return windows && windows->current_window();
}

bool current_form_has_page(int id)
{
    const paint::c_windows* windows = paint::get_windows();
    return windows && windows->current_window_has_page(id);
}
