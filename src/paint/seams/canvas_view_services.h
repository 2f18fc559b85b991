#pragma once
// The services of the canvas views that the picture, the brush engine and the tool state call.
// The canvas views live above them all, so each function reaches a view through a hook or a
// source that the canvas views' library installs; until it does, and without a current view, the
// functions answer 0, (0, 0), null or false.
class TCanvas;

namespace paint {
class CanvasView;
class Pic;
class c_dib24;
}  // namespace paint

// The anchor (x, y) of the current canvas view's mirror axis in picture coordinates; (0, 0)
// when there is no current view.
void current_mirror_axis_point(double out[2]);

// The current canvas view's rotation (radians) and whether it shows the picture mirrored; 0
// and false when there is no current view.
double current_view_rotation();
bool current_view_is_mirrored();

// Each of these takes a view, or uses the current canvas view when given null, and answers 0,
// null or false without one.
// The system cursor in the view's client coordinates.
void get_view_cursor_pos(paint::CanvasView* view, double out[2]);
// The view's render buffer (its back buffer) and its drawing surface.
paint::c_dib24* get_view_dib(paint::CanvasView* view);
TCanvas* get_view_canvas(paint::CanvasView* view);
// The current canvas view's left button is down.
bool current_view_is_drawing();
// Key 101 begins the held-key hand and 102 the held-key rotate on the view; either key ends
// them; other keys do nothing.
constexpr int kTempHandKey = 101;
constexpr int kTempRotateKey = 102;
void begin_temp_view_tool(paint::CanvasView* view, int key);
void end_temp_view_tool(paint::CanvasView* view, int key);

// The picture the view shows; null for a null view (the current view is not taken here). The
// fill tools reach their picture through the view they are given.
paint::Pic* canvas_view_picture(paint::CanvasView* view);

// How the functions above reach a view (never given null); an empty hook answers as without a
// view.
struct canvas_view_access {
    void (*cursor_pos)(paint::CanvasView* view, double out[2]) = nullptr;
    paint::c_dib24* (*render_buffer)(paint::CanvasView* view) = nullptr;
    TCanvas* (*canvas)(paint::CanvasView* view) = nullptr;
    bool (*left_held)(paint::CanvasView* view) = nullptr;
    void (*begin_temp_tool)(paint::CanvasView* view, int key) = nullptr;
    void (*end_temp_tool)(paint::CanvasView* view, int key) = nullptr;
    paint::Pic* (*picture)(paint::CanvasView* view) = nullptr;
    void (*mirror_axis)(paint::CanvasView* view, double out[2]) = nullptr;
    double (*rotation)(paint::CanvasView* view) = nullptr;
    bool (*mirrored)(paint::CanvasView* view) = nullptr;
    void (*rot_symmetry_center)(paint::CanvasView* view, double out[2]) = nullptr;
    double (*mirror_axis_angle)(paint::CanvasView* view) = nullptr;
};
canvas_view_access& canvas_view_hooks();

// The current canvas view's centre of rotational symmetry and its mirror axis's angle (radians,
// 0 a vertical axis).
void current_rot_symmetry_center(double out[2]);
double current_mirror_axis_angle();
