#pragma once
// What the view holders need of the user-interface manager and its main windows: the view
// counter, the document tab that shows a new holder, and the cursor of the main window that shows
// one. The user-interface manager installs its answers while it exists; without it no main
// window takes a holder (tests put the canvas window into a widget of their own) and no cursor
// is set.
#include <cstdint>

namespace paint {
class c_view;
}

// The view counter: returns it and counts on.
int32_t take_view_number();
// Shows a new view holder in a main window's document tab.
void attach_view_to_main_window(paint::c_view* view);
// Sets the operating-system cursor of the id on the main window that shows the holder.
void set_view_cursor(paint::c_view* view, int cursor_id);

struct ui_mgr_hooks {
    void (*attach_view)(paint::c_view* view) = nullptr;
    void (*set_cursor)(paint::c_view* view, int cursor_id) = nullptr;
};
// The installed answers; the user-interface manager fills them and empties them at its end.
ui_mgr_hooks& ui_mgr_services();
