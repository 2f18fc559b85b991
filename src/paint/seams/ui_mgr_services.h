#pragma once
// What the view holders need of the user-interface manager and its main windows: the view
// counter, the document tab that shows a new holder, the cursor of the main window that shows
// one, and the layer-view panel. The user-interface manager installs its answers while it
// exists; without it no main window takes a holder (tests put the canvas window into a widget of
// their own), no cursor is set and no panel follows a view.
#include <cstdint>

namespace paint {
class CanvasView;
class c_pen_points;
class c_view;
}

// The view counter: returns it and counts on (the user-interface manager's while it exists).
int32_t take_view_number();
// Shows a new view holder in a main window's document tab.
void attach_view_to_main_window(paint::c_view* view);
// Sets the operating-system cursor of the id on the main window that shows the holder.
void set_view_cursor(paint::c_view* view, int cursor_id);

struct ui_mgr_hooks {
    void (*attach_view)(paint::c_view* view) = nullptr;
    void (*set_cursor)(paint::c_view* view, int cursor_id) = nullptr;
    int32_t (*next_serial)() = nullptr;
    // The pen-pressure panel of the current main window takes a recorded stroke: null when it
    // did, the view unchanged otherwise.
    paint::CanvasView* (*vec_prs_points)(paint::CanvasView* view, paint::c_pen_points* stroke) = nullptr;
};
// The installed answers; the user-interface manager fills them and empties them at its end.
ui_mgr_hooks& ui_mgr_services();

