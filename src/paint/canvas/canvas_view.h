#pragma once
// The drawing view of a picture: a picture view that turns mouse, pen and key input into work.
// Every press, drag, release and hover reaches the view through its three mouse entries; the view
// routes it by the effective tool (the tool state) to its tool controller and tool objects, and
// drains the tablet's packet queue into the brush engine while a stroke is open. It lives in the
// canvas window, which creates and deletes it with the view holder. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "paint/base/geometry.h"
#include "paint/base/ptrvector.h"
#include "paint/canvas/key_down_ctrls.h"
#include "paint/canvas/ui_mode.h"
#include "paint/view/pic_view.h"

class TCanvas;

namespace vec {
class Path;
struct PathItem;
}  // namespace vec

namespace paint {

class CanvasView;
class Layer;
class SubPath;
class c_ctool;
class c_ctools;
class c_pen_points;
class c_packet;
class c_tablet;

// One record of the pen event log.
struct c_ges_data {
    int32_t x = 0;
    int32_t value = 0;
    uint32_t time = 0;
    uint8_t had_packets = 0;  // the tablet reported a packet count above 0
};
// The gesture push log (nothing fills it).
struct c_ges_push_data {};
// An outline ghost of the brush at the cursor (one per symmetry copy and side): the window
// rectangle last marked for it and, for a mirror ghost, its own outline (the primary ghost's
// outline is the picture's brush-cursor sub-path).
struct BrushGhost {
    BrushGhost() = default;
    ~BrushGhost() { delete outline; }
    BrushGhost(const BrushGhost&) = delete;
    BrushGhost& operator=(const BrushGhost&) = delete;

    double rect[4] = {0, 0, 0, 0};  // x, y, width, height
    SubPath* outline = nullptr;     // owned
};

// The layer-name label of the pick-layer tools: the thumbnail and label boxes last drawn.
struct layer_label_state {
    int32_t thumb[4] = {0, 0, 0, 0};  // x, y, w, h
    int32_t box[4] = {0, 0, 0, 0};
    uint8_t shown = 0;
    uint8_t held = 0;   // a pick-layer tool is down
    uint32_t time = 0;  // timeGetTime of the release
    Layer* layer = nullptr;
    int32_t x = 0, y = 0;
};
// The brush-size circle: drawn in the rubber-band pen mode straight onto the window.
struct size_circle_state {
    double start[2] = {0, 0};         // picture point of the size tool's press
    double centre[2] = {0, 0};        // window
    double radius_point[2] = {0, 0};  // window, on the centre's row
    double box[4] = {0, 0, 0, 0};     // left, top, right, bottom
    double last_radius = 0;
    uint8_t shown = 0;
    uint32_t time = 0;  // 0: no expiry
};

class CanvasView : public PicView {
public:
    // The host is the canvas window's control, the surface its toolkit canvas.
    CanvasView(view_host* host, TCanvas* surface, Pic* picture);
    // The display flags written back, the canvas handle invalidated. The tablet stays: the view
    // holder deletes it after the view.
    ~CanvasView() override;

    // The canvas window's entries: button 0 left, 1 right; client pixels. An exception below
    // them is caught, and what the gesture left open is closed, so the view stays usable.
    void mouse_down(int button, int x, int y);
    void mouse_move(int x, int y);
    void mouse_up(int button, int x, int y);
    // Key presses and releases the main window passes on.
    void send_key_down(int key, int flags);
    void send_key_up(int key, int flags);
    // Before the application switches the tool at a key release: an open lasso is committed,
    // then the current tool object finishes what it has open.
    void finish_tool_operation();
    // Adds a manga-panel guide from (x1, y1) to (x2, y2) in picture coordinates, shown in the
    // guide overlay (the scripts' add_koma_guide_line).
    void add_koma_guide_line(double x1, double y1, double x2, double y2);
    // The view's tablet, made on first use and never replaced.
    c_tablet* get_tablet();
    // Drains the tablet's packets into the brush engine while a stroke is open.
    void feed_tablet_packets();

    void set_picture(Pic* picture) override;
    void draw_overlays(c_dib24* display) override;
    // Takes the brush-size circle and the layer label off the window.
    void erase_size_circle();
    void erase_layer_label();
    // Draws the circle through the radius point (nothing when the radius moved 0.1 or less).
    void draw_size_circle();
    void timed_update(int* budget_ms, bool* all_done) override;
    // Before every undo push (which may free the strokes undo took out): the vector-editing
    // strokes and the deform's grab that left the layer are forgotten.
    void modified() override;
    virtual void move_floating_by(int dx, int dy);
    virtual void ruler_change_axis();
    virtual void vector_press(int x, int y, int flags);
    virtual void vector_drag(int x, int y, int flags);
    virtual void vector_release(int x, int y, int flags);
    virtual void vector_key_down(int key);
    virtual void vector_key_up(int key);
    virtual void vector_hover(int x, int y);
    // The tracked window box around the shown stroke: the path's bounds on the screen widened by
    // 40 pixels, with the cursor (reset) or the box so far.
    virtual void track_stroke_bounds(const vec::Path* path, bool reset);
    // Whether the layer's last stroke continues the selected one (or the one before it).
    bool stroke_continues();
    // Joins the layer's last stroke to the selected one (or the one before it) as one new stroke.
    void join_vector_strokes();
    // Inserts a node into the path of the stroke nearest to the picture point, where the path
    // comes nearest to it.
    void insert_node_at_cursor(const double p[2]);
    // An anchor of a shown stroke's path inside the window box; false when none.
    struct node_hit {
        c_pen_points* stroke = nullptr;
        vec::Path* path = nullptr;
        vec::PathItem* item = nullptr;
    };
    bool stroke_point_in_box(double x1, double y1, double x2, double y2, node_hit& hit);
    virtual void draw_stroke_nodes(c_dib24* display, c_pen_points* stroke);
    virtual void tool_press(int x, int y, int flags);
    virtual void tool_drag(int x, int y, int flags);
    virtual void tool_release(int x, int y, int flags);
    virtual void left_down(int x, int y, int flags);
    virtual void left_drag(int x, int y, int flags);
    virtual void left_up(int x, int y, int flags);
    virtual void ruler_hover(int x, int y, int flags);
    virtual void key_down(int key, int flags);
    virtual void key_up(int key, int flags);
    virtual void right_down(int x, int y, int flags);
    virtual void right_drag(int x, int y, int flags);
    virtual void right_up(int x, int y, int flags);
    virtual void wheel(int x, int y, int delta);
    virtual void tool_hover(int x, int y, int flags);
    virtual void run_command(int command);
    virtual void tool_key_down(int key);
    virtual void tool_key_up(int key);
    virtual void log_pen_event(int x, int value);

    // The current-view services of the tool state: the held-key hand and rotate.
    void begin_temp_view_tool(int tool);
    void end_temp_view_tool(int tool);

    int32_t mouse_input_mode = 0;
    double mouse_input_point[2] = {0, 0};
    std::string mouse_input_text;
    int32_t mouse_input_status = 0;
    c_tablet* tablet = nullptr;
    bool stroke_open = false;
    c_ctools* tools = nullptr;
    SubPath* ruler_copy = nullptr;  // owned
    // Vector-layer editing (vector_editing.cpp). The stroke pointers are the current layer's
    // strokes, not owned: undo can take a stroke out of its layer and free it with its record,
    // so each is checked to be in the layer's stroke list before use and dropped when not.
    // select_count: 0 no selection, 1 armed (G) or dropped, 2 and more a stroke is selected,
    // counted up by each stroke drawn while selected.
    int32_t select_count = 0;
    c_pen_points* selected_stroke = nullptr;
    c_pen_points* selection_base = nullptr;  // the stroke selected with G, the start of the chain
    int32_t edit_mode = 1;                   // 1 normal, 2 node edit
    bool pressure_edit = false;              // node edit entered with W: drags change pressures
    int32_t hit_state = 0;                   // 0 nothing hit, 3 a node or handle dragged, 4 a pressure
    int32_t press_point[2] = {0, 0};
    double press_pressure = 0;
    int32_t press_lag = 0;                   // timeGetTime - GetMessageTime at the press
    c_pen_points* hit_stroke = nullptr;
    vec::Path* hit_path = nullptr;
    vec::PathItem* hit_item = nullptr;
    uint8_t hit_part[3] = {0, 0, 0};         // in-handle, out-handle, anchor
    double last_cursor[2] = {0, 0};          // window
    double pick_distance = 0;                // picture pixels, cursor to path at F or W
    double stroke_box[4] = {0, 0, 0, 0};     // left, right, top, bottom (window)
    ptrvector<c_pen_points> shown_strokes;   // strokes whose nodes are shown
    void* trace_highlight = nullptr;
    ptrvector<c_ges_push_data> push_log;    // owned
    ptrvector<c_ges_data> pen_log;          // owned
    ptrvector<BrushGhost> ghosts;           // owned
    int32_t ghost_symmetry = 0;
    bool ghost_mirror = false;
    int32_t press_tool = 0;
    int32_t press_stroke_mode = 0;
    bool left_held = false;
    bool right_held = false;
    int32_t vp_click_count = 0;
    bool pen_in_range = false;
    double ruler_points[4][2] = {};
    bool ruler_drag = false;
    int32_t right_start[2] = {0, 0};
    layer_label_state layer_label;
    size_circle_state size_circle;
    c_key_down_ctrls* key_held_control = nullptr;  // the key-held control shown, or null
    c_key_down_ctrls size_slider_control;
    c_ui_mode* active_mode = nullptr;
    c_ui_mode_set_rot_center rot_center_mode;
    c_ui_mode_set_mirror mirror_mode;
    TCanvas* surface;

    bool ghosts_need_redraw = false;  // a ghost of the running move marked its rectangle
    double ruler_rotation = 0;       // radians turned by the running right drag
    double ruler_pivot[2] = {0, 0};  // picture point of the right press

    // The right-button ruler edits held in press_tool: rotate, move, scale.
    static constexpr int kRulerRotate = 23;
    static constexpr int kRulerMove = 24;
    static constexpr int kRulerScale = 25;
    // The pen log's size limit: one more record than this is never kept.
    static constexpr int kPenLogLimit = 1000;

private:
    // Runs a mouse entry's work; an exception closes what the gesture left open.
    template <class Work>
    void guarded(Work work);
    void close_open_gesture();
    void press_brush_tool(int x, int y, int flags);
    void press_other_tool(int x, int y, int flags);
    void drag_other_tool(int x, int y, int flags);
    void release_other_tool(int x, int y, int flags);
    // Makes the object the controller's current tool with this view's surface and owner.
    void select_tool_object(c_ctool* object);
    // The bucket and the wand at a point under their running commands.
    void fill_at_point(int x, int y, int command, int kind);
    void pick_layer_at(int x, int y, bool nested);
    void picture_point(int x, int y, double out[2]);
    // Feeds one packet to the engine with the pressure given (nothing for 0 or less).
    bool feed_packet(const c_packet& packet, double pressure, const int origin[2]);
    bool ruler_shown() const;
    // The view commands (view_commands.cpp).
    void reset_view();
    void run_new_view_command(int id);
    void scroll_command(int id);
    void rotation_command(int id);
    // Turns by delta (negated unless exactly one mirror flag is set), the tenths following.
    void rotate_relative(double delta);
    void vanishing_point_command(int id);
    // The ruler stages of the left button (canvas_ruler.cpp): true when the ruler took the event.
    bool ruler_left_press(int x, int y);
    bool ruler_left_drag(int x, int y);
    bool ruler_left_release(int x, int y);
    bool perspective_click(int kind, pos2d p);
    void build_grid(int kind);
    // Hides the current ruler sub-path and starts a new, empty ruler path; the temp path is cleared.
    void restart_ruler_path();
    // Shows the current ruler sub-path and puts a copy of it in the temp path.
    void show_ruler_subpath();
    void ruler_preview(int x, int y);
    void preview_parallel(pos2d p);
    void preview_radial(pos2d p);
    // The move, scale or rotation (kRulerMove...) by a right drag or the ruler-move tool.
    void ruler_right_edit(int edit, int x, int y);
    // The overlays (canvas_overlays.cpp): the brush ghosts of the cursor and its symmetry copies,
    // one primary and one mirror ghost at a window point.
    void draw_ghosts(int x, int y);
    void draw_symmetry_ghosts(int x, int y, int n);
    void primary_ghost(BrushGhost& ghost, double x, double y, bool first_copy);
    void mirror_ghost(BrushGhost& ghost, double x, double y);
    // Outline of the ellipse inscribed in the square of radius r about p, a copy in the brush
    // cursor path, the ghost's rectangle marked.
    void show_ghost_outline(BrushGhost& ghost, const SubPath& outline, double x, double y, double r);
    double ghost_radius() const;
    void draw_layer_label(Layer* layer, int x, int y);
    void size_tool_press(int x, int y);
    void size_tool_drag(int x, int y);
    // Node markers of a stroke's bezier path (node-edit mode).
    void draw_path_nodes(c_dib24* display, const c_pen_points& stroke);
    // Vector-layer editing's steps (vector_editing.cpp).
    bool vector_navigation_press(int x, int y, int flags);
    bool vector_navigation_drag(int x, int y, int flags);
    bool vector_navigation_release(int x, int y, int flags);
    void node_edit_press(int x, int y);
    bool handle_in_box(int x, int y, int h);
    void keep_selection_near(int x, int y);
    void pressure_drag(int y);
    void position_drag(int x, int y);
    void after_vector_release();
    // The stroke drops out of the shown list, the selection and the hit when the current layer no
    // longer holds it; node edit ends when no shown stroke is left.
    void forget_strokes_gone();
    bool hit_is_valid();
    // The stroke's pixels rendered again from its path.
    void rerender_stroke(c_pen_points* stroke);
    void update_after_edit();
    c_pen_points* stroke_under_cursor(Layer* layer, double p[2]);
    void vector_key_action(int key, Layer* layer, c_pen_points* stroke, const double p[2]);
    void show_stroke_nodes(c_pen_points* stroke, const double p[2]);
    void remove_node_at_cursor();
    void restyle_stroke(Layer* layer, c_pen_points* stroke);
    void insert_node_at_crossing(Layer* layer, c_pen_points* stroke, const double p[2]);
    void auto_deselect_shown(const double p[2]);
    void drop_selection_far_from(int x, int y);
    void clear_selection(int count);
};

// Shows the circle of a brush size in the middle of the view for 300 ms; nothing for null.
void show_brush_size_circle(CanvasView* view, double size);

// The packet counter and fed index of the correction feed, shared by every view (one stroke is
// open at a time).
extern int32_t g_packet_counter;
extern int32_t g_fed_index;

}  // namespace paint
