#pragma once
// One open view of a picture. Kind 0 is the canvas window (TCUI) with its canvas view, kind 1 the
// Qt canvas, which its document tab owns; any other kind holds only the picture and its number.
// The application makes a holder when it opens a view and deletes it when the view closes; the
// idle step drives its rendering through timed_update. GUI thread only.
#include <cstdint>

namespace kv2 {
class QCanvasView;
}

namespace paint {

class CanvasView;
class Pic;
class TCUI;

class c_view {
public:
    c_view(Pic* picture, int kind);
    // Detaches the window, deletes the canvas view, then its tablet, then the window; the Qt view
    // is left to its tab. The window forgets the view before it goes, so that no message reaching
    // the window while it is taken down calls a deleted view.
    virtual ~c_view();
    c_view(const c_view&) = delete;
    c_view& operator=(const c_view&) = delete;

    // The canvas view's timed update, then its transform copied to its linked view (mirrored).
    void timed_update(int* budget_ms, bool* all_done);
    // The window's cursor id, and the cursor of that id on the main window showing the holder.
    void set_cursor(int cursor_id);

    CanvasView* canvas_view = nullptr;  // owned
    Pic* picture = nullptr;
    TCUI* window = nullptr;  // owned
    kv2::QCanvasView* qt_view = nullptr;  // owned by its document tab
    int32_t view_number = 0;
};

// Null-safe: null, null, false and 0 without a holder or (the last two) without a canvas view,
// as for the Qt kind.
Pic* c_view_picture(const c_view* view);
CanvasView* c_view_canvas_view(const c_view* view);
bool c_view_is_mirrored(const c_view* view);
double c_view_rotation(const c_view* view);

}  // namespace paint
