#pragma once
// A picture shown in one toolkit control at any zoom, rotation and mirroring: the view transform
// with its mapping functions, two 24-bit back buffers of the window's size (the render buffer the
// picture is rendered into, the display buffer with the overlays drawn on it), the grid of 64 x 64
// view cells that records what must be rendered and blitted, and the picture's tile versions last
// seen. The update pipeline (pic_view_update.cpp) renders the marked cells as worker tasks.
//
// A view update. PicView::timed_update walks the visible tile rows from resume_row, re-composites
// the tiles of each row with one Pic::update_tiles (so the workers share them), and marks the 64 x
// 64 view cells under every tile whose version changed; update_rect then renders the marked cells
// of each cell row as one batch of worker tasks (quick quality first, refined with supersampling
// from the reduced copies once the view has rested 500 ms), each task writing only its own cell of
// the render buffer, copies them into the display buffer, draws the overlays there and blits the
// cells to the window, each run of neighbouring cells of a row as one rectangle. An update of
// fewer than 32 cells (a stroke's refresh) renders them on the calling thread instead: waking the
// workers would cost more. When the budget runs out the next update resumes at the following row.
//
// The control a view draws into is reached through view_host.h, which the canvas window and the
// free-transform dialog's canvas implement; what it needs of the application (navigator frames
// redrawn and the transform copied to a linked view after a change, the desktop pixel, the
// eyedropper mode) goes through view_services.h, which the application fills. The blit kernels step
// 16.16 positions held in 64 bits, each beside a plain twin in paint::view_reference; every row is
// split into the samples near and beyond the image's edges, taken with checks, and one run between,
// taken by the loops compiled for the baseline and for AVX2.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap/dib.h"
#include "paint/layer/path.h"
#include "paint/picture/pic_listener.h"

namespace paint {

class Pic;
class view_host;
struct overlay_point;

// The overlay surface handed to tools.
class CCanvasUI {
public:
    virtual ~CCanvasUI() = default;
    virtual void clear_canvas_path() = 0;
    virtual void add_canvas_subpath(SubPath* sub_path) = 0;
    virtual void mark_all_cells_for_blit() = 0;
};

// A plain copy of a view's transform, with the same mappings on its own fields.
struct c_view_transform {
    int32_t width = 0, height = 0;
    double zoom = 1;
    uint8_t mirror_y = 0, mirror_x = 0;
    double cos_angle = 1, sin_angle = 0, cos_neg_angle = 1, sin_neg_angle = 0;
    double centre_x = 0, centre_y = 0;

    void picture_to_screen(double x, double y, double out[2]) const;
    // A zero zoom is first reset to 1.
    void screen_to_picture(double x, double y, double out[2]);
    void scroll_by(double dx, double dy);
};

// One 64 x 64 block of the window.
struct view_cell {
    uint8_t needs_render = 0;
    uint8_t needs_blit = 0;
    uint8_t needs_refine = 0;
    uint8_t rendered = 0;
};

// The smallest and largest zoom of set_view and of the changes about a window point.
constexpr double kMinViewZoom = 0.0625;
constexpr double kMaxViewZoom = 16.0;
// The widest range any zoom takes (set_zoom: the 3D mouse, the game controller, the navigator's
// corner drags, scripts).
constexpr double kMinFreeZoom = 0.001;
constexpr double kMaxFreeZoom = 32.0;
// How far the view's setters go, so that the rotation's tenths of a degree and the blit kernels'
// 16.16 positions hold every view: an angle beyond +-kFarViewAngle (or not finite) is taken as no
// rotation, a centre is kept within +-kFarViewCentre picture pixels (one that is not a number
// leaves the centre where it is), and a scroll or pan moves at most kFarViewScroll window pixels.
constexpr double kFarViewAngle = 10000 * 3.14159265358979323846;
constexpr double kFarViewCentre = 1e7;
constexpr double kFarViewScroll = 1e9;

class PicView : public PicListener, public CCanvasUI {
public:
    PicView(view_host* host, Pic* picture);
    ~PicView() override;

    // Picture notifications.
    void updated() override;
    void resized(Pic* picture) override;
    void on_message(std::string text) override;

    virtual bool is_navigator() const { return false; }
    virtual void set_picture(Pic* picture);
    virtual void resize_buffers(int w, int h);
    // Tells the application that the zoom, rotation or scroll changed
    // (on_view_transform_changed).
    virtual void on_view_changed();
    virtual void redraw_all();
    virtual void repaint();
    virtual void refresh_changed_tiles();
    virtual void redraw() { redraw_all(); }
    virtual void draw_overlays(c_dib24* /*display*/) {}
    virtual void timed_update(int* budget_ms, bool* all_done);

    // Mappings between window and picture points (out[0] = x, out[1] = y).
    void screen_to_picture(double x, double y, double out[2]);
    void picture_to_screen(double x, double y, double out[2]) const;
    void screen_to_picture_at(double x, double y, double zoom, double angle, double out[2]) const;
    double screen_to_picture_length(double d) const { return d / zoom; }
    double picture_to_screen_length(double d) const { return d * zoom; }
    int32_t rotation_tenths() const { return angle_tenths; }
    void get_transform(c_view_transform& out) const;

    // Transform changes.
    void set_view(double cx, double cy, double zoom, double angle, bool redraw);
    // Marks every cell and tells the application, even when unchanged; no redraw. The zoom is
    // kept inside kMinFreeZoom..kMaxFreeZoom; 0 and non-finite zooms are ignored.
    void set_zoom(double zoom);
    void zoom_at(double zoom, const double p[2]);
    // One zoom step up or down (the zoom-step list), about a window point (the zoom tool) or
    // keeping the centre (the zoom commands).
    void zoom_in_at(int x, int y);
    void zoom_out_at(int x, int y);
    void zoom_in();
    void zoom_out();
    void set_angle(double angle, bool redraw);
    void set_angle_tenths(int tenths);
    // The rotation slider's setter: set_angle_tenths.
    void set_rotation_tenths(int tenths) { set_angle_tenths(tenths); }
    void apply_angle(double angle, bool redraw);
    void rotate_by(double delta);
    void rotate_about(double delta, const double p[2]);
    void set_mirror_x(bool m);
    void set_mirror_y(bool m);
    void set_mirror_x_about(bool m, const double p[2]);
    void set_mirror_y_about(bool m, const double p[2]);
    // Scrolls the render buffer and renders the exposed strips. Without buffers, or while
    // suspended, only the centre moves and the cells are marked: nothing is blitted.
    void scroll_by(double dx, double dy);
    // Moves the centre unclamped, scrolls the window's own pixels and renders only the exposed
    // 32 x 32 blocks (quick quality) straight to the window.
    void pan_by(double dx, double dy);
    // The system cursor in the host control's client coordinates; (0, 0) without a window.
    void cursor_client_pos(int out[2]) const;
    void shift_centre_by(double dx, double dy);
    void fit_to_window();
    void fit_to_window_rotated();
    bool is_fit() const;
    bool is_fit_rotated() const;
    void set_smoothing(bool on);
    void set_quick_supersampling(bool on);
    void set_high_quality_pass(bool on);
    void set_tool_mode(int32_t tool);

    // The eyedropper (view_pick.cpp), at client pixels of the host control. By the tool data's
    // eyedropper mode: 1 the composite, 2 pick_layer_color, 3 the screen, 4 the composite where
    // the screen shows it within 3 in every channel, else the screen. Nothing is picked from
    // outside the picture, except in the screen modes.
    void pick_color_at(int x, int y);
    // The current layer's pixel into the select colour; while the layer mask is painted, its
    // mask value into the mask grey.
    void pick_layer_color(int x, int y);
    // An opaque pixel of the current layer into the back colour.
    void pick_layer_color_to_back(int x, int y);

    // Navigation devices (view_devices.cpp): a 3D-mouse motion event, and the game controller's
    // step of the timed update while the "xinput" setting is on.
    void apply_3d_mouse_motion(int dx, int dy, int dzoom, int drotate);
    void step_game_controller();

    // Cell marks.
    void mark_all_cells_dirty();
    void mark_screen_rect_dirty(int x, int y, int w, int h);
    void mark_screen_rect_for_blit(int x, int y, int w, int h, bool redraw);
    void mark_all_cells_for_blit() override;

    // Overlay paths; each takes the sub-path and is made empty on first use.
    void add_guide_subpath(SubPath* sub_path);
    void clear_guide_path() { guide_path.reset(); }
    void add_temp_subpath(SubPath* sub_path);
    void clear_temp_path() { temp_path.reset(); }
    void add_canvas_subpath(SubPath* sub_path) override;
    void clear_canvas_path() override { canvas_path.reset(); }
    void add_brush_cursor_subpath(SubPath* sub_path);
    void clear_brush_cursor_path() { brush_cursor_path.reset(); }
    // Every segment of the sub-path mapped to the window and plotted into the buffer.
    void draw_path_overlay(c_dib24_base& dib, const SubPath& sub_path, const uint8_t rgb[3]) const;
    // The overlay paths over the display buffer, in their fixed order and colours.
    void draw_overlay_paths();
    // The navigator's frame edge a -> b in window coordinates, drawn with the host canvas's
    // current pen as four pieces through its quarter points; restoring blits the render buffer
    // back over each piece's box widened by one pixel. Nothing happens without a render buffer.
    void draw_line_quarters(overlay_point a, overlay_point b);
    void restore_line_quarters(overlay_point a, overlay_point b);

    // The update pipeline (pic_view_update.cpp).
    void update_timed(uint32_t flags, int* budget_ms, bool* all_done);
    void update_rect(int x, int y, int w, int h, int refine_budget_ms);
    void render_rect(int x, int y, int w, int h, bool refine);
    void refresh_after_recomposite();
    // The single-layer view's step before it renders a row of cells: the picture brings the tiles
    // under each cell up to date.
    void update_picture_under_cells(int c0, int c1, int r);
    void copy_to_display(int x, int y, int w, int h);
    void blit_display_rect(int x, int y, int w, int h, HDC dc);
    // Renders cell (col, row) as a cell task does; safe on a worker during a batch.
    void render_cell(int col, int row, bool refine);
    // The outline pass of the selection (view_overlays.cpp).
    bool selection_outline_visible() const;
    void draw_selection_outline_band(double x, double y, double w, double h);
    void step_selection_outline(int32_t phase);

    view_cell* cell(int col, int row) { return &cells[static_cast<size_t>(row) * cell_columns + col]; }

    int32_t weight_table[256];
    Pic* pic = nullptr;
    std::unique_ptr<c_dib24> render_buffer;
    std::unique_ptr<c_dib24> display_buffer;
    uint8_t mirror_x = 0;
    uint8_t mirror_y = 0;
    uint8_t navigating = 0;
    view_host* host;
    int32_t width = 0;
    int32_t height = 0;
    double zoom = 1;
    double angle = 0;
    int32_t angle_tenths = 0;
    double centre_x = 0;
    double centre_y = 0;
    double cos_angle = 1, sin_angle = 0, cos_neg_angle = 1, sin_neg_angle = 0;
    uint8_t full_blit_pending = 0;
    uint8_t held_navigation = 0;
    uint32_t last_change_time = 0;
    double rot_symmetry_centre_x = 0;
    double rot_symmetry_centre_y = 0;
    int32_t resume_row = 0;
    uint8_t smoothing = 1;
    uint8_t quick_supersampling = 1;
    uint8_t high_quality_pass = 1;
    uint8_t rubber_band_shown = 0;
    int32_t outline_phase = 0;
    int32_t outline_row = 0;
    int32_t tool_id = 0;
    std::vector<int32_t> tile_versions;
    std::vector<view_cell> cells;
    int32_t cell_columns = 0;
    int32_t cell_rows = 0;
    uint8_t layer_mode = 0;
    std::unique_ptr<Path> guide_path;
    std::unique_ptr<Path> temp_path;
    std::unique_ptr<Path> canvas_path;
    std::unique_ptr<Path> brush_cursor_path;
    uint8_t suspended = 0;
    // Set while the key-held size slider is shown on the host: no brush outline or mirror ghost.
    uint8_t brush_cursor_hidden = 0;
    PicView* linked_view = nullptr;
    // Cells render on the calling thread even where workers exist (tests and benchmarks compare).
    uint8_t inline_render = 0;

private:
    // Stores an angle in [0, 2π), resetting one beyond ±10000π or not finite, and refreshes cos
    // and sin.
    void normalise_angle(double requested);
    void zoom_changed();
    // set_view's update after its equality test: store, mark, rebuild, redraw, notify, stamp.
    void apply_view(double cx, double cy, double zoom, double angle, bool redraw);
    // set_view with the centre moved so that the picture point under p stays there; q1 is that
    // point before the change.
    void keep_point(const double q1[2], const double p[2], bool redraw);
    // The centre after dragging the picture by (dx, dy) window pixels, truncated; false without
    // a picture or for a drag of less than a pixel. The centre takes q1 and then loses q0 (the
    // picture points under the dragged and the fixed window point), or, with add_difference,
    // takes q1 - q0 at once; the two differ in the last bits.
    bool dragged_centre(double dx, double dy, double out[2], bool add_difference = false);
    void mark_tile_cells(int col, int row);
    void visible_tiles(int* c0, int* c1, int* r0, int* r1);
    // Stores every changed tile's version in the range and marks its cells.
    void take_tile_versions(int c0, int c1, int r0, int r1);
    bool any_tile_changed() const;
    bool is_current_view() const;
    void set_bool_option(uint8_t& option, bool on);
    // The timed update's pass over the visible tiles of tile row i.
    void update_tile_row(int i, int c0, int c1, uint32_t flags);
    // The picture pixel under a client point; false outside the picture or without one.
    bool picture_pixel_under(int x, int y, int out[2]);
    void client_to_screen(int x, int y, int out[2]) const;
    // A device's new zoom and angle and its pan in window pixels.
    struct device_motion {
        double zoom, angle;
        int pan_x, pan_y;
    };
    // Applies the motion (pan, angle, zoom clamped to the free range), renders nearest-neighbour
    // while moving and marks every cell for the fine rendering at the first rest.
    void move_by_device(const device_motion& m, bool* was_moving);
};

// The picture's current view (the one the application made current for it); null when none is
// set, in which case every view reacts as the current one.
PicView* pic_current_view(const Pic* picture);
void set_pic_current_view(const Pic* picture, PicView* view);

// A selection-painting tool: selection brush, selection eraser, magic wand, tool 35.
bool is_selection_tool(int32_t tool);

}  // namespace paint
