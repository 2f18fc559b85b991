#pragma once
// The drawing view of a picture: a picture view that turns mouse, pen and key input into work.
// Every press, drag, release and hover reaches the view through its three mouse entries; the view
// routes it by the effective tool (the tool state) to its tool controller and tool objects, and
// drains the tablet's packet queue into the brush engine while a stroke is open. It lives in the
// canvas window, which creates and deletes it with the view holder. GUI thread only.
//
// The canvas area holds the drawing view CanvasView (canvas_view.h), a PicView in the canvas
// window: its three mouse entries (an exception below them closes what the gesture left open), the
// left-button stages (free transform, script capture, interaction modes, the ruler), the press,
// drag and release tables by effective tool and stroke mode, hover, keys, the right button, the
// wheel's zoom steps, and the feed of the tablet's packets into the brush engine with and without
// stroke correction; the tool controller c_ctools (ctools.h) with the ten tool objects (ctool.h),
// the freehand, straight-line, polyline and bezier modes (stroke_modes.cpp), the path tool, the
// curve and polygon tools and the curve ruler with their automatic handles (curve_tools.cpp,
// smooth_handles.h), the vector freehand tool (vec_freehand.cpp) with its curve fitter c_conv_vec
// (conv_vec.h), the image trace's fit to the picture's dark lines and the stroke trace along
// recorded strokes (trace_tools.cpp, trace_fit.h), the path commit of c_curve_command
// (curve_command.h: the picture's command listener while a multi-click path is pending, which
// strokes, fills, selects or makes a vector object with the tool and brush that built the path, or
// makes a curve ruler the picture's ruler); the dragged ellipse and rectangle (stroked with the
// brush, filled, erased, selected, deselected or made a half-transparent vector object), the
// clicked quadrilateral, the move tool and the gradation (ctools_shapes.cpp), the lasso and lasso
// fill with their freehand and polygon outlines (ctools_lasso.cpp), the manga-panel guides
// (koma_guide_data.h: the lines and their intersections; koma_guides.cpp: the guide tool, the
// guides scripts add, and the snap of the line and shape tools to the nearest intersection); rubber
// bands are drawn on the window in the rubber-band pen mode and taken off by drawing them again;
// the navigation tools (ctools_navigation.cpp: the hand, zoom, rotate, rectangle zoom, rotate to
// vertical, centre and the held-key hand and rotate) and the gestures (ctools_gestures.cpp: the
// two-finger style with its gesture centre shared by every view, the pen-tilt tools), their state
// in navigation_state.h; the navigator NaviView (navi_view.h: a small picture view of the whole
// picture that draws the frame of the canvas view it follows and moves, recentres, zooms or turns
// it); the editing of vector layers (vector_editing.cpp: the view's presses, drags, releases, hover
// and keys on a vector layer, node and pressure drags re-rendering the stroke from its path, the
// join of a stroke that continues the selected one, and the strokes the view points at checked to
// be the current layer's before each use and forgotten before each undo push, since undo can take
// them out and free them), the stroke eraser, the stroke deform and the node insertion into a
// vector object's path as one undo step (vec_stroke_tools.cpp); some built operations still leave a
// line in the call log (call_log.h) that tests read. The view fills the hooks of
// seams/canvas_view_services.h, through which the tool state and the fill drivers (which take the
// view) reach it; the canvas window TCUI (tcui.h: messages to the view, hold and release of the
// picture's screen position), the view holder c_view of the two kinds (c_view.h, with the null-safe
// c_view_rotation and c_view_is_mirrored), the key-held size slider c_key_down_ctrls and the
// single-layer view c_layer_view. The canvas views fill the hooks of the seams: the tool state's,
// the symmetry centre and mirror axis, the eyedropper mode and the tool cursor. Symmetry and
// overlays: the interaction modes c_ui_mode_set_rot_center and c_ui_mode_set_mirror (ui_mode.h)
// that the view embeds and that place the symmetry centre and the mirror axis; the brush ghosts
// every mouse move rebuilds at the cursor and its symmetry copies, the brush-size circle, the
// pick-layer label and the node markers drawn into the display buffer (canvas_overlays.cpp).
// Rulers: the shift drags and clicks of the nine ruler kinds, the hover of the parallel, radial and
// concentric rulers, the right-button move, scale and rotation, the axis change and the ruler
// switch toggle_picture_ruler (canvas_ruler.h); the perspective grid Grid (perspective_grid.h: two
// sets of lines from four clicks, interior lines by halving through the diagonals, a vanishing
// point of parallel sides at infinity, the nearest line made the engine's straight ruler), which
// the picture owns through its GridBase. The view commands 0x8B01-0x8B76 with their enable rules
// (view_commands.h), which the command dispatcher asks and runs.
//
// A mouse move on the canvas. CanvasView::mouse_move first rebuilds the brush ghosts: the picture
// point of the cursor turned about the symmetry centre once per copy, each copy's outline (and its
// reflection across the mirror axis) put in the view's brush-cursor path and its window rectangle
// marked, one repaint for all; then the move goes to the drag of the held button or to the ruler
// hover, which moves a parallel, radial or concentric ruler through the cursor or makes the nearest
// perspective-grid line the engine's straight ruler, and on to tool_hover.
//
// A press on the canvas. The canvas window passes a button press to CanvasView::mouse_down (refused
// with the debug line "error mousedown drawing" while a stroke is open). The left stage polls the
// modifier keys, then gives the press to a free transform, a waiting script (mouse_input_mode), an
// interaction mode or, through the ruler stage, to tool_press: without a vector layer it takes the
// effective tool (get_current_tool) as press_tool for the whole gesture and routes it, a brush-type
// tool by the stroke mode, another tool by its number, to a c_ctools operation or a tool object
// that receives the drag, release and hover that follow; a press the layer cannot take sets
// press_tool to 0. A freehand press starts command 36001, sets the tablet's hold-back level,
// correction strength and mode from the brush, opens the engine's stroke and the tablet's, and
// (without a pen in range) queues the mouse position as a pressure-0 packet; every drag polls the
// pen or queues a 4095 mouse packet, and feed_tablet_packets drains the tablet into
// BrushEngine::pen_move (plain: next_packet hands out packets as the hold-back and smoothing
// release them; with stroke correction: provisional raw packets between full passes that restore
// the engine's checkpoint and feed the settled and tentative packets of collect_corrected) and
// refreshes the picture; the release lifts the pen, so that every waiting packet comes out, feeds
// them, ends both strokes and the command.
//
// A shape or a lasso on the canvas. An ellipse or rectangle press (command 36005 or 36006) snaps to
// the nearest guide intersection and keeps its start; each drag takes the rubber band off the
// window by drawing it again in the rubber-band pen mode, moves the end and draws the new one. The
// release takes it off and, for a drag, strokes the outline with the brush, or rasterises it with
// c_fill_path_data to fill, erase, select or deselect (alt), or renders it into a new vector
// object; a click with the selection modes deselects (34306). A lasso press (command 35874) starts
// the work sub-path; each drag point (the tablet's packets while the pen is in range) is appended,
// announced, copied into the overlay path (only the new node while the overlay holds the rest) and
// the cells under the new segment are blitted. The release closes it (fill, erase, select, add or
// subtract by the tool, lasso mode, alt, shift and "add"), or keeps a polygon open while shift or
// the lasso key is held, its last node following the mouse until the key's release closes it.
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
    int32_t drag_point[2] = {0, 0};          // where the node drag last took the node (window)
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
    void node_drag_to(int x, int y);
    void node_drag_release(int x, int y);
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
