#pragma once
// One open view of a picture. Kind 0 is the canvas window (TCUI) with its canvas view, kind 1 the
// Qt canvas, which its document tab owns; any other kind holds only the picture and its number.
// The application makes a holder when it opens a view and deletes it when the view closes; the
// idle step drives its rendering through timed_update. GUI thread only.
//
// A view on screen. A view holder (c_view, kind 0) makes its canvas window TCUI, has the
// user-interface manager show it (a document tab puts the window into a TWinHost), and makes the
// CanvasView on the window's view_host. The window's messages reach the view: mouse buttons and
// moves as client points (mouse_down, mouse_move, mouse_up), the wheel with the screen point turned
// into a client point, Wintab's proximity into pen_in_range; a paint message redraws every cell, a
// resize resizes the buffers. The idle step calls c_view::timed_update: the view's timed update
// (each visible tile row brought up to date by one Pic::update_tiles, so the workers share it),
// then the transform copied to a linked view. A view that dies is cleared from every view linked to
// it, and the holder clears the window's view before deleting it. Around a change of the main
// window's docks, hold_screen_position notes where the picture origin is on the screen (with redraw
// off the view is suspended); the next resize scrolls a copy of the transform so that the origin
// lands there again and switches the widget's drawing back on. The brush engine asks the current
// canvas view for its symmetry centre and mirror axis at every dab (seams/canvas_view_services.h).
#include <QPointer>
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
    // the window while it is taken down calls a deleted view. The Qt view lets go of the picture:
    // its closed tab may outlive the picture, which the application frees after the holder.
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
    QPointer<kv2::QCanvasView> qt_view;  // owned by its document tab; null once the tab deleted it
    int32_t view_number = 0;
};

// Null-safe: null, null, false and 0 without a holder or (the last two) without a canvas view,
// as for the Qt kind.
Pic* c_view_picture(const c_view* view);
CanvasView* c_view_canvas_view(const c_view* view);
bool c_view_is_mirrored(const c_view* view);
double c_view_rotation(const c_view* view);

}  // namespace paint
