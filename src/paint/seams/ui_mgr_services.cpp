/*
 * Forwards each request to a hook in one shared ui_mgr_hooks record, tested for null on every
 * call; without its hook the view counter runs locally and the other requests do nothing.
 */
#include "paint/seams/ui_mgr_services.h"

namespace {
int32_t g_view_counter = 0;
}  // namespace

int32_t take_view_number() {
    if (ui_mgr_services().next_serial) return ui_mgr_services().next_serial();
    return g_view_counter++;
}

ui_mgr_hooks& ui_mgr_services() {
    static ui_mgr_hooks hooks;
    return hooks;
}

void attach_view_to_main_window(paint::c_view* view) {
    if (ui_mgr_services().attach_view) ui_mgr_services().attach_view(view);
}

void set_view_cursor(paint::c_view* view, int cursor_id) {
    if (ui_mgr_services().set_cursor) ui_mgr_services().set_cursor(view, cursor_id);
}

