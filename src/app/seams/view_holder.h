#pragma once
// The view holder until the canvas window lands: a picture shown by a view of a kind (0 the
// native canvas window, 1 the Qt canvas), with the cursor id its window shows. It has no canvas
// view and no window yet.
#include <cstdint>

class QWidget;

namespace paint {

class CanvasView;
class Pic;

class c_view {
public:
    c_view(Pic* pic, int kind) : pic(pic), kind(kind) {}
    virtual ~c_view() = default;
    c_view(const c_view&) = delete;
    c_view& operator=(const c_view&) = delete;

    void set_cursor(int id) { cursor_id = id; }
    // The view's incremental repaint within the budget.
    void timed_update(int32_t* budget, uint8_t* done) { (void)budget, (void)done; }
    // The widget that shows the view; null while there is no window.
    QWidget* widget() const { return nullptr; }

    CanvasView* canvas_view = nullptr;
    Pic* pic;
    int kind;
    int cursor_id = 0;
};

// What the application does to views: make one, set its tool mode, redraw it whole, and drop
// every link to a closing view. Nothing to do while views have no canvas view.
inline c_view* make_view(Pic* pic, int kind) { return new c_view(pic, kind); }
inline void set_view_tool_mode(c_view* view, int tool) { (void)view, (void)tool; }
inline void redraw_view(c_view* view) { (void)view; }
inline void unlink_views_of(c_view* view) { (void)view; }
// The 3D mouse moves the current view: pan, zoom and turn, and the end of the motion.
inline void apply_3d_mouse_motion(int32_t pan_x, int32_t pan_y, int32_t zoom, int32_t rotation)
{
    (void)pan_x, (void)pan_y, (void)zoom, (void)rotation;
}
inline void end_3d_mouse_motion() {}

}  // namespace paint
