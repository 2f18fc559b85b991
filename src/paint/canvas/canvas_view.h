#pragma once
// The drawing view of a picture: a picture view that turns mouse, pen and key input into work.
// Every press, drag, release and hover reaches the view through its three mouse entries; the view
// routes it by the effective tool (the tool state) to its tool controller and tool objects, and
// drains the tablet's packet queue into the brush engine while a stroke is open. It lives in the
// canvas window, which creates and deletes it with the view holder. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "paint/base/ptrvector.h"
#include "paint/canvas/key_down_ctrls.h"
#include "paint/view/pic_view.h"

class TCanvas;

namespace paint {

class CanvasView;
class Layer;
class SubPath;
class c_ctool;
class c_ctools;
class c_pen_points;
class c_tablet;
struct c_tablet_packet;

// One record of the pen event log.
struct c_ges_data {
    int32_t x = 0;
    int32_t value = 0;
    uint32_t time = 0;
    uint8_t had_packets = 0;  // the tablet reported a packet count above 0
};
// The gesture push log (nothing fills it).
struct c_ges_push_data {};
// An outline ghost of the brush at the cursor (one per symmetry copy and side).
struct BrushGhost {};

// The layer-name label of the pick-layer tools.
struct layer_label_state {
    uint8_t shown = 0;
    uint8_t held = 0;
    uint32_t time = 0;
    Layer* layer = nullptr;
    int32_t x = 0, y = 0;
};
// The brush-size circle of the size tool.
struct size_circle_state {
    uint8_t shown = 0;
    uint32_t time = 0;  // 0: no time stamp
};
// An interaction mode of the view (setting the symmetry centre or the mirror axis) that takes
// the mouse while it is active.
class c_ui_mode {
public:
    virtual ~c_ui_mode() = default;
    virtual void press(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void drag(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void release(int /*x*/, int /*y*/, int /*flags*/) {}
    virtual void right_press(int /*x*/, int /*y*/) {}
    virtual void right_drag(int /*x*/, int /*y*/) {}
    virtual void right_release(int /*x*/, int /*y*/) {}

    CanvasView* view = nullptr;
};
class c_ui_mode_set_rot_center : public c_ui_mode {};
class c_ui_mode_set_mirror : public c_ui_mode {
public:
    double anchor[2] = {0, 0};
    double second[2] = {0, 0};
    double angle = 0;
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
    void timed_update(int* budget_ms, bool* all_done) override;
    virtual void move_floating_by(int dx, int dy);
    virtual void ruler_change_axis();
    virtual void vector_press(int x, int y, int flags);
    virtual void vector_drag(int x, int y, int flags);
    virtual void vector_release(int x, int y, int flags);
    virtual void vector_key_down(int key);
    virtual void vector_key_up(int key);
    virtual void vector_hover(int x, int y);
    virtual void track_stroke_bounds(SubPath* path, bool reset);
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
    // Vector-layer editing.
    c_pen_points* selected_stroke = nullptr;
    int32_t selection_counter = 0;
    int32_t node_edit_mode = 0;
    int32_t hit_node = -1;
    c_pen_points* edited_stroke = nullptr;
    double stroke_bounds[4] = {0, 0, 0, 0};
    int32_t vector_cursor[2] = {0, 0};
    void* trace_highlight = nullptr;
    ptrvector<c_pen_points> shown_strokes;  // not owned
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
    // Feeds one packet to the engine (nothing for pressure 0 or less).
    bool feed_packet(const c_tablet_packet& packet, const int origin[2]);
    bool ruler_shown() const;
};

// The packet counter and fed index of the correction feed, shared by every view (one stroke is
// open at a time).
extern int32_t g_packet_counter;
extern int32_t g_fed_index;

}  // namespace paint
