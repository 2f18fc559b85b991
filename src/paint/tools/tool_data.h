#pragma once
// The tool state that every canvas view shares: the selected tool, the key-held temporary tool,
// the brush stroke mode and the tools' sub-modes, the modifier-key table, the end of the last
// freehand stroke, and the brush-size circle shown while the size is dragged. One instance,
// made by the application and published with set_tool_data. GUI thread only.
//
// The tools area holds the tool state that every canvas view shares (tool_data.h): the selected
// tool and the temporary tool that held modifier keys choose from the 27 rows of the modifier-key
// table (key_data.h; the keys are the one store of base/modifier_keys.h, which the toolkit's key
// messages write), the stroke mode and the tools' sub-modes (kept in "kv.cfg"), the end of the last
// freehand stroke and the brush-size circle; the tools' names, cursor ids and curve and polyline
// tests (tool_types.h; the tool numbers themselves are seams/paint_kinds.h, below the engine, which
// paints by them); the pen tablets: pooled packets and the mouse path (tablet_base.h), the
// hold-back levels, the plain smoothing and the corner correction (tablet.h;
// tests/tools/tablet_reference.py is an independent Python transcription the tests compare traces
// with), the Wintab tablet with its binding by ordinal (wintab_tablet.h) and the pointer tablet
// (tabletpc_tablet.h). It reaches the current canvas view through the hooks of
// seams/canvas_view_services.h, which the canvas views fill.
//
// A held modifier key. A key message of a toolkit window writes the held modifier keys
// (base/modifier_keys.h), and the application passes the key to the tool state
// (c_tool_data::on_key_down / on_key_up; the canvas view and the idle step poll the keys as well).
// The tool state then chooses the temporary tool: the modifier-key rows are looked up for the
// selected tool and its sub-mode, for the tool alone, then for any tool, in table order; a row that
// needs a pending path is skipped while the current picture has none; shift alone with the freehand
// brush falls back to the line eraser. A change ends the old temporary tool on the current canvas
// view and begins the new one (the held-key hand and rotate, the brush-size circle that hides the
// mouse cursor), and makes the effective tool's own brush current. The canvas view takes the
// effective tool (get_current_tool) at each press; the fill tools read Shift and Alt from the same
// keys (seams/tool_modifiers.h), the brush engine the stroke mode (get_stroke_mode).
#include <cstdint>
#include <string>

#include "paint/base/ptrvector.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/stroke_options.h"  // get_stroke_mode, the published stroke mode
#include "paint/tools/key_data.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_gdi.h"

namespace paint {

class CanvasView;
class c_brush;

// Brush-size drag factors per pixel of vertical travel: up grows, down shrinks.
constexpr double kSizeDragGrow = 1.01;
constexpr double kSizeDragShrink = 0.9900990099009901;
// The pens of the brush-size circle (COLORREF): the current size and the size at the start.
constexpr COLORREF kSizeCirclePen = 0xE6961E;
constexpr COLORREF kSizeCircleStartPen = 0x961EE6;

class c_tool_data {
public:
    // Tool 2, stroke mode 1, the circle's pens made, an empty key table; the stroke mode and the
    // sub-modes are read from the main settings file when there is one.
    c_tool_data();
    // Writes the stroke mode and the sub-modes back; frees the rows and the pens.
    ~c_tool_data();
    c_tool_data(const c_tool_data&) = delete;
    c_tool_data& operator=(const c_tool_data&) = delete;

    // Appends the 27 default modifier-key rows.
    void init_default_key_data();

    // Stores the selected tool (the application sets the cursors and tells the views).
    void set_tool(e_tool_type new_tool);
    // Stores the stroke mode and broadcasts (tool, 0).
    void set_stroke_mode(int32_t mode);
    // set_stroke_mode on the published tool data; nothing without one (commands 36001-36006).
    static void select_stroke_mode(int32_t mode);
    // Each stores its sub-mode and broadcasts (tool, 1), (tool, 2), (tool, 3); the lasso mode
    // also re-applies the tool cursor to every view.
    void set_lasso_mode(int32_t mode);
    void set_shape_mode(int32_t mode);
    void set_gradation_shape(int32_t shape);
    int32_t lasso_mode() const;
    int32_t shape_mode() const;
    int32_t gradation_shape() const;

    // Key press and release (virtual-key codes): update the modifier flags, then the temporary
    // tool.
    void on_key_down(int key);
    void on_key_up(int key);
    // Reads space, ctrl, alt, shift and muhenkan; when any differs from its flag, stores all
    // five and updates the temporary tool.
    void poll_modifier_keys();
    // Chooses the temporary tool for the held keys; `fallback` is used when no row gives one
    // (the pen button's eraser).
    void update_temp_tool(e_tool_type fallback);
    // The first row with exactly this tool, sub-mode and the key text's six flags; null when
    // none.
    c_key_data* find_key_data(const std::string& key_text, e_tool_type tool_number, int32_t sub_mode);

    // The mouse at client (x, y) of the circle's view while the size is dragged: the brush size
    // from the vertical travel since the circle appeared. Nothing without a circle view.
    void drag_brush_size(int x, int y);
    // Draws the brush-size circle on its view (erasing a shown one first).
    void draw_size_circle();
    // Copies the circle's square back from the view's back buffer; nothing when not shown.
    void erase_size_circle();

    // The sub-mode of a selected tool that the modifier-key rows compare.
    int32_t sub_mode_of(e_tool_type selected) const;
    // The effective tool: 40 means erasing with the selected tool's kind.
    e_tool_type effective_tool() const;

    ptrvector<c_key_data> key_data;
    e_tool_type tool = TOOL_BRUSH;
    e_tool_type temp_tool = TOOL_NONE;
    int32_t stroke_mode = 1;  // "n30201": 1 freehand, 2 line, 3 polyline, 4 curve, 5 ellipse,
                              // 6 rectangle, 7 bezier, 8 trace, 9 quadrilateral
    // Grows by one whenever the temporary tool changes; the held-key navigation notices changes.
    int32_t change_count = 0;
    // Where the last freehand stroke ended (picture coordinates) and the brush size it had;
    // a shift press with the line eraser off draws from there.
    double last_stroke_x = 0;
    double last_stroke_y = 0;
    double last_stroke_size = 0;
    // The brush-size circle.
    uint8_t size_circle_shown = 0;
    CanvasView* size_circle_view = nullptr;
    double size_circle_radius = 0;  // the larger radius last drawn
    e_tool_type size_circle_icon_tool = TOOL_NONE;
    c_brush* size_circle_brush = nullptr;
    double size_circle_x = 0;  // client coordinates of the view
    double size_circle_y = 0;
    double size_start = 0;
    double size_current = 0;
    HPEN size_pen = nullptr;        // kSizeCirclePen
    HPEN size_start_pen = nullptr;  // kSizeCircleStartPen
    // The pen-button mode of the pen-button brush (the canvas view's hover switches 2 and 3).
    int32_t pen_button_mode = 0;

private:
    c_key_data* lookup(e_tool_type selected, int32_t sub_mode) const;
    c_key_data* lookup_generic() const;
    bool row_usable(const c_key_data& row) const;
    void temp_tool_changed(e_tool_type old_temp);
    void begin_size_circle(e_tool_type old_temp);
};

}  // namespace paint

// The application's tool state, or null. The application publishes it after making it and
// clears it before deleting it; publishing also makes its stroke mode the one the brush engine
// reads (get_stroke_mode).
paint::c_tool_data* get_tool_data();
void set_tool_data(paint::c_tool_data* data);
// The effective tool of the published tool state; 0 (no tool) without one.
paint::e_tool_type get_current_tool();
