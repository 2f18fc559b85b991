/*
 * Forwards requests for a main window, a view or the view count to hooks in one shared table; an
 * empty hook does nothing, or counts 0.
 */
#include "paint/seams/app_view_services.h"

app_view_hooks& app_view_services()
{
    static app_view_hooks hooks;
    return hooks;
}

void app_new_main_window()
{
    if (app_view_services().new_main_window)
        app_view_services().new_main_window();
}

void app_open_view(paint::Pic* pic, int kind)
{
    if (app_view_services().open_view)
        app_view_services().open_view(pic, kind);
}

int app_open_view_count()
{
    return app_view_services().open_view_count ? app_view_services().open_view_count() : 0;
}
