#pragma once
// The tool controller of one canvas view: the state of every tool operation that spans more
// than one mouse event, the ten tool objects, and the embedded path-commit listener. The brush
// stroke modes (freehand, straight line, polyline, bezier) are built here, the shape, lasso,
// move, gradation, guide, navigation, gesture, path, curve and trace tools beside; the
// vector-stroke tools (the stroke eraser, the deform and the node insertion into vector objects)
// are in vec_stroke_tools.cpp.
#include <cstdint>
#include <memory>

#include "paint/base/geometry.h"
#include "paint/base/ptrvector.h"
#include "paint/canvas/conv_vec.h"
#include "paint/canvas/curve_command.h"
#include "paint/canvas/ctool.h"
#include "paint/canvas/koma_guide_data.h"
#include "paint/canvas/navigation_state.h"

class TCanvas;

namespace paint {

class CanvasView;
class Pic;
class SubPath;
class c_airbrush_timer;
class c_pen_points;

class c_ctools {
public:
    // The state of the stroke trace: the stroke followed and the index of the point reached in
    // its point list, the stroke and index range of the last run appended, the last click point,
    // and in a snapshot the work sub-path as it was (owned). The strokes are only compared and
    // looked up: undo can take them out of their layer, and the record holding them frees them,
    // so each is checked to be in a layer of the picture before its points are read.
    struct vec_trace_data {
        c_pen_points* followed = nullptr;
        int32_t point = -1;
        c_pen_points* stroke = nullptr;
        int32_t run_start = -1;
        int32_t run_end = -1;
        double last_click[2] = {0, 0};
        SubPath* sub_path = nullptr;
    };

    explicit c_ctools(CanvasView* view);
    virtual ~c_ctools();
    c_ctools(const c_ctools&) = delete;
    c_ctools& operator=(const c_ctools&) = delete;

    // The view shows another picture.
    void set_picture(Pic* picture);
    // Enter (13) commits the pending path; other keys do nothing.
    void commit_path_on_enter(int key);
    // Forgets the trace state and every trace snapshot.
    void clear_trace_state();

    // Brush stroke modes (stroke_modes.cpp). Points are client pixels of the canvas window.
    void freehand_press(int x, int y);
    void freehand_drag(int x, int y);
    void freehand_release(int x, int y);
    void line_press(int x, int y);
    void line_drag(int x, int y);
    void line_release(int x, int y);
    void erase_line_preview();
    void polyline_press(int x, int y);
    void bezier_press(int x, int y);
    void bezier_drag(int x, int y);
    // With shift held, moves the end onto the nearest of the eight directions from the start
    // (the same distance, truncated to ints).
    void snap_45(int sx, int sy, int& ex, int& ey);
    // Moves the point onto the nearest intersection of the manga-panel guides; without guides
    // it stays.
    void snap_to_koma_intersection(int& x, int& y);

    // The operations of the tools: the ellipse, rectangle, quadrilateral, move and gradation in
    // ctools_shapes.cpp, the lasso in ctools_lasso.cpp, the manga-panel guides in koma_guides.cpp;
    // those still in later_tools.cpp only leave their name in the call log.
    void ellipse_press(int x, int y, int flags);
    void ellipse_drag(int x, int y);
    void ellipse_release(int x, int y, int flags);
    // Draws the shown ellipse or rectangle rubber band again, which takes it off the window.
    void erase_ellipse_preview();
    void erase_xor_rect();
    // Starts a rubber band at the client point: its start on the screen and in the picture, the
    // end on the start.
    void begin_rubber_band(int x, int y);
    void rect_press(int x, int y, int flags);
    void rect_drag(int x, int y);
    void rect_release(int x, int y, int flags);
    void quad_press(int x, int y, int flags);
    void quad_hover(int x, int y, int flags);
    void lasso_press(int x, int y, int flags);
    void lasso_drag(int x, int y, int flags);
    void lasso_release(int x, int y, int flags);
    void lasso_hover(int x, int y);
    void lasso_key_up(int key);
    void lasso_commit();
    // Appends the client point (doubles: pen packets fall between pixels) to the lasso.
    void lasso_add_point(double x, double y);
    void move_press(int x, int y, int flags);
    void move_drag(int x, int y, int flags);
    void gradation_release(int x, int y, int flags);
    void line_tool_press(int x, int y, int flags);
    void koma_guide_drag(int x, int y, int flags);
    void koma_guide_release(int x, int y, int flags);
    void clear_koma_guides();
    void hand_press(int x, int y, int flags);
    void hand_drag(int x, int y, int flags);
    void hand_release(int x, int y, int flags);
    void zoom_press(int x, int y, int flags);
    void zoom_drag(int x, int y, int flags);
    void zoom_release(int x, int y, int flags);
    void rotate_press(int x, int y, int flags);
    void rotate_drag(int x, int y, int flags);
    void rotate_release(int x, int y, int flags);
    void rotate2_press(int x, int y, int flags);
    void rotate2_release(int x, int y, int flags);
    void center_view_press(int x, int y, int flags);
    void tilt_gesture_press(int x, int y, int flags);
    void tilt_rotate_drag(int x, int y, int flags);
    void tilt_rotate_release(int x, int y, int flags);
    void tilt_zoom_drag(int x, int y, int flags);
    void tilt_zoom_release(int x, int y, int flags);
    void tilt_rotate_zoom_drag(int x, int y, int flags);
    void tilt_rotate_zoom_release(int x, int y, int flags);
    void multitouch_press(int x, int y, int flags);
    void multitouch_drag(int x, int y, int flags);
    void multitouch_release(int x, int y, int flags);
    void zoom_in_press(int x, int y, int flags);
    void zoom_in_drag(int x, int y, int flags);
    void zoom_in_release(int x, int y, int flags);
    void zoom_out_press(int x, int y, int flags);
    void temp_hand_press(int x, int y, int flags);
    void temp_hand_drag(int x, int y, int flags);
    void temp_hand_hover(int x, int y, int flags);
    void temp_rotate_press(int x, int y, int flags);
    void temp_rotate_drag(int x, int y, int flags);
    void temp_rotate_release(int x, int y, int flags);
    void temp_rotate_hover(int x, int y, int flags);
    // The held-key hand (101) and rotate (102) begin, and their end.
    void temp_hand_begin();
    void temp_rotate_begin();
    void temp_mode_end();
    // Navigation's shared steps (ctools_navigation.cpp, ctools_gestures.cpp).
    void add_drag_distance(int x, int y);
    void temp_rotate_step(int x, int y);
    void hand_gesture_update(int x, int y);
    void multitouch_update(int x, int y);
    void path_tool_press(int x, int y, int flags);
    void path_tool_drag(int x, int y, int flags);
    void path_tool_key_down(int key);
    void curve_press(int x, int y, int flags);
    void curve_node_drag(int x, int y);
    void curve_hover(int x, int y, int flags);
    void poly_press(int x, int y, int flags);
    void poly_node_drag(int x, int y);
    void poly_right_press(int x, int y);
    void vec_curve_press(int x, int y, int flags);
    // A node inserted into the path of the layer's current vector object at the pointer, the
    // object redrawn from the edited path in the select colour as one undo step: half opaque
    // for the vector shape tool (whose first press on a layer without a current object picks
    // the object under the pointer instead), opaque for the vector curve tool's shift press.
    void vec_object_insert_node(int x, int y, int flags);
    void vec_object_insert_node_opaque(int x, int y);
    void vec_freehand_press(int x, int y, int flags);
    void vec_freehand_drag(int x, int y);
    void vec_freehand_release(int x, int y, int flags);
    // The stroke deform (vec_stroke_tools.cpp): the press grabs the recorded stroke nearest to
    // the pointer (kept across presses until shift is released) and copies its points; pen
    // packets pull the copy; the release applies it to the stroke as one undo step.
    void vec_move_press(int x, int y);
    void vec_move_drag(int x, int y);
    void vec_move_release(int x, int y);
    void vec_move_packets();
    // Pulls the points of `work` (the copy of `stroke`'s points) toward the picture point with
    // the pen pressure, the pull spreading from the point nearest to it (the grabbed point in
    // the ctrl mode) and smoothed about it.
    void deform_points(c_pen_points* work, const c_pen_points* stroke, const double point[2], double pressure);
    void vec_move_key_up(int key);
    // The deform's grabbed stroke while the current layer holds it; else it and the working copy
    // are dropped and null is returned.
    c_pen_points* valid_grabbed_stroke();
    void stroke_trace_press(int x, int y, int flags);
    void stroke_trace_drag(int x, int y);
    void clear_trace_moved();
    void trace_press(int x, int y, int flags);
    void trace_drag(int x, int y, int flags);
    void trace_commit(int key);
    void trace_shape_key(int key);
    // The stroke eraser: the recorded stroke of the current layer nearest to the point leaves
    // the layer as one undo step.
    void erase_nearest_stroke(int x, int y, int flags);

    // Node-by-node paths (curve_tools.cpp): the automatic handles of segment i, with the pointer
    // standing for the node after it when there is none (announced -2 first when `announce` is
    // set, 2 after); the last segment bent toward the pointer, shown in the overlay path
    // (curves) or the temporary path (the curve ruler); the last segment announced.
    void recompute_segment_handles(SubPath* sub_path, int i, int x, int y, bool announce);
    void preview_last_segment(SubPath* sub_path, int x, int y, bool announce);
    void ruler_preview_last_segment(SubPath* sub_path, int x, int y, bool announce);
    void notify_last_segment(SubPath* sub_path, int code, bool flag);
    // The curve ruler, edited in the work sub-path from a shift-press until shift is released,
    // which makes it the picture's ruler.
    void ruler_curve_press(int x, int y);
    void ruler_curve_drag(int x, int y);
    void end_node_drag();
    void ruler_curve_hover(int x, int y);
    void ruler_curve_key(int key);

    // The traces (trace_tools.cpp). The image trace's fit of the trace sub-path (the caller owns
    // the result), a node's pressure from the darkness around it, and the work sub-path replaced
    // by the given one (taken).
    SubPath* fit_trace(const SubPath* sub_path);
    double darkness_at(pos2d point);
    void show_work_subpath(SubPath* sub_path);
    // Appends the points from index `from` to `to` (either way) of the stroke's point list as
    // nodes; nothing when either index is outside the list.
    void append_stroke_run(SubPath* work, c_pen_points* stroke, int from, int to);

    // Path tools and traces.
    SubPath* trace_subpath = nullptr;
    int32_t grabbed_node = -1;
    uint8_t curve_ruler_editing = 0;
    int32_t trace_click_time = 0;
    ptrvector<pos2d> trace_snap_points;           // owned
    vec_trace_data trace;
    ptrvector<vec_trace_data> trace_snapshots;    // owned
    uint8_t trace_button_down = 0;                // the stroke trace's button is held
    // Rectangle and ellipse drags.
    int32_t rect_press_point[2] = {0, 0};
    uint8_t rect_moved = 0;
    int32_t ellipse_press_point[2] = {0, 0};
    uint8_t ellipse_moved = 0;
    // Held while a freehand stroke of an airbrush-type brush runs.
    std::unique_ptr<c_airbrush_timer> airbrush;
    std::unique_ptr<c_koma_guide_data> koma_guides;
    // Navigation: the held-key hand and rotate follow the temporary tool when set.
    uint8_t temp_navigation = 1;
    navigation_state nav;
    gesture_state gesture;
    tilt_state tilt;
    // Lasso.
    int32_t lasso_tool = 13;
    int32_t lasso_press_point[2] = {0, 0};
    uint8_t lasso_moved = 0;
    uint8_t lasso_open = 0;
    uint8_t lasso_rubber_end = 0;
    uint8_t lasso_pressing = 0;
    // The deform's grabbed stroke (the layer's: checked to be in the current layer before each
    // use, since undo can take it out and free it), its working copy (owned) and the index of
    // the grabbed point.
    c_pen_points* grabbed_stroke = nullptr;
    c_pen_points* grabbed_copy = nullptr;
    int32_t grab_index = 0;
    Pic* pic;
    CanvasView* view;
    // Freehand: the last picture point and pressure.
    double last_point[2] = {0, 0};
    double last_pressure = 0;
    // Straight line: the start in client pixels, start and end picture points, preview shown.
    double line_start_screen[2] = {0, 0};
    double line_start[2] = {0, 0};
    double line_end[2] = {0, 0};
    uint8_t line_preview_shown = 0;
    TCanvas* surface;
    // Move tool: the floating object's position and the picture point at the press.
    int32_t move_float_at_press[2] = {0, 0};
    double move_press_point[2] = {0, 0};
    c_curve_command curve_command;
    std::unique_ptr<c_conv_vec> conv_vec;
    // The ten tool objects (owned) and the current one (not owned; null until a press picks one).
    std::unique_ptr<c_curve_tool> curve_tool;
    std::unique_ptr<c_vec_curve_tool> vec_curve_tool;
    std::unique_ptr<c_vec_freehand_tool> vec_freehand_tool;
    std::unique_ptr<c_circle_tool> circle_tool;
    std::unique_ptr<c_rect_tool> rect_tool;
    std::unique_ptr<c_rect2_tool> rect2_tool;
    std::unique_ptr<c_poly_tool> poly_tool;
    std::unique_ptr<c_vec_brush_move> vec_brush_move;
    std::unique_ptr<c_vec_trace_tool> vec_trace_tool;
    std::unique_ptr<c_freehand_tool> freehand_tool;
    c_ctool* current = nullptr;

private:
    // The shape pressure (parameter 10501, percent) on the 0..4096 scale.
    static double shape_pressure_4096();
    // Client pixel (x, y) in screen coordinates (the host window's client origin added).
    void to_screen(int x, int y, int out[2]) const;
    void draw_line_preview();
    // Starts a work sub-path when the picture has none, remembering the press's tool for it.
    void begin_path_if_none();
    void show_work_path();
    // Appends the points of the recorded stroke nearest to the point, from the end nearer the
    // path's end (or, on a path without a segment, nearer the point).
    void append_nearest_stroke(SubPath* work, pos2d point);
    // Bends the last segment as if the next node were at the pointer; false, changing nothing,
    // unless it takes automatic handles.
    bool bend_last_segment(SubPath* sub_path, int x, int y, bool announce);
    // Smooth nodes of the curve tools: a node inserted at the pointer into the nearest segment,
    // or the nearest node moved there, grabbed either way, the handles around it recomputed
    // (false, changing nothing, without a segment or node); the grabbed node moved to the pointer;
    // the work sub-path while it has a grabbed node, else null.
    bool insert_smooth_node(SubPath* work, int x, int y);
    bool grab_smooth_node(SubPath* work, int x, int y);
    void move_grabbed_smooth_node(SubPath* work, int x, int y);
    SubPath* grabbed_work_subpath();
    // Shows the curve ruler being edited in the view's temporary path.
    void show_ruler_edit(SubPath* sub_path);
    // The stroke trace: a snapshot of the record and the work sub-path; the followed stroke when
    // a layer still holds it (else it is forgotten); the stroke the view highlights, likewise.
    void push_trace_snapshot();
    c_pen_points* followed_stroke();
    c_pen_points* highlighted_stroke();
    // The index of the point of the stroke's list nearest to the picture point (-1 without one).
    static int nearest_point_index(const c_pen_points* stroke, const double p[2]);
    void append_trace_node(SubPath* work, const double p[2]);
    void drop_grab();
    // The node insertion with the object's new opacity; `pick` lets a press on a layer without a
    // current object pick one.
    void insert_vec_object_node(int x, int y, int opacity, bool pick);
};

}  // namespace paint
