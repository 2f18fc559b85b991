/*
 * Lays a temporary tool over the selected one while modifier keys are held, and shows a circle
 * while a brush size is dragged. Key presses, releases and polled changes update the shared key
 * flags and then run update_temp_tool, which searches the key rows; if the result differs, the old
 * temporary tool is ended before the new one begins. The stroke mode lives in the object and the
 * other sub-modes in tool_modes, and both are read in the constructor and written back in the
 * destructor. The circle keeps its view, centre and starting size from the moment it appears until
 * its temporary tool ends.
 */
#include "paint/tools/tool_data.h"

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <cmath>

#include "core/vcvcl/tcanvas.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/win_scope.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_tool_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/settings/config_params.h"
#include "platform/win32_input.h"
#include "platform/win32_trace.h"

namespace paint {

namespace {

c_tool_data* g_tool_data = nullptr;

// A value that is not a number keeps the current one: a damaged settings file must not keep
// the program from starting.
void read_mode(const c_config_file& config, const char* key, int32_t& value) {
    try {
        value = config.get_int(key, value);
    } catch (const boost::bad_lexical_cast&) {
        const std::string line = std::string("tool data: ") + key + " is not a number, kept " + std::to_string(value);
        OutputDebugStringA((line + "\n").c_str());
    }
}

// The constant form of a key row; init_default_key_data turns each into a heap-allocated
// c_key_data that the destructor deletes.
struct default_row {
    const char* keys;
    e_tool_type tool;
    int32_t sub_mode;
    e_tool_type temp_tool;
    uint8_t subtract;
    uint8_t needs_pending_command;
};

// Lookups take the first match, so the order matters.
constexpr default_row kDefaultRows[] = {
    {"alt", TOOL_SHAPE, 0, TOOL_NONE, 1, 0},
    {"alt", TOOL_LASSO, 0, TOOL_NONE, 1, 0},
    {"alt", TOOL_LASSO_FILL, 0, TOOL_NONE, 1, 0},
    {"ctrl alt space", TOOL_NONE, 0, TOOL_ZOOM_OUT, 0, 0},
    {"ctrl alt", TOOL_NONE, 0, TOOL_PICK_POINT, 0, 0},
    {"ctrl space", TOOL_NONE, 0, TOOL_ZOOM_IN, 0, 0},
    {"alt space", TOOL_NONE, 0, TOOL_ROTATE, 0, 0},
    {"space", TOOL_NONE, 0, TOOL_HAND, 0, 0},
    {"ctrl", TOOL_ANY_BRUSH, 7, TOOL_NONE, 0, 1},
    {"ctrl", TOOL_ANY_BRUSH, 4, TOOL_NONE, 0, 1},
    {"ctrl", TOOL_ANY_BRUSH, 3, TOOL_NONE, 0, 1},
    {"ctrl", TOOL_SHAPE, 5, TOOL_NONE, 0, 1},
    {"ctrl", TOOL_SHAPE, 6, TOOL_NONE, 0, 1},
    {"ctrl", TOOL_PATH, 0, TOOL_NONE, 0, 0},
    {"ctrl", TOOL_NONE, 0, TOOL_ERASE, 0, 0},
    {"alt", TOOL_RECORDING_BRUSH, 0, TOOL_STROKE_ERASER, 0, 0},
    {"alt", TOOL_MAGIC_WAND, 0, TOOL_NONE, 0, 0},
    {"alt", TOOL_NONE, 0, TOOL_SPUIT, 0, 0},
    {"alt", TOOL_ANY_BRUSH, 4, TOOL_NONE, 0, 1},
    {"alt", TOOL_SHAPE, 5, TOOL_NONE, 0, 1},
    {"alt", TOOL_SHAPE, 6, TOOL_NONE, 0, 1},
    {"alt", TOOL_SHAPE, 7, TOOL_NONE, 0, 1},
    {"alt", TOOL_SHAPE, 8, TOOL_NONE, 0, 1},
    {"shift", TOOL_ANY_BRUSH, 4, TOOL_NONE, 0, 1},
    {"shift", TOOL_SHAPE, 5, TOOL_NONE, 0, 1},
    {"shift", TOOL_SHAPE, 6, TOOL_NONE, 0, 1},
    {"muhenkan", TOOL_NONE, 0, TOOL_ZOOM_IN, 0, 0},
};

// GetKeyState sets the top bit of its SHORT while the key is down, which makes the value negative;
// the toggle bit does not affect this test.
bool key_down(int virtual_key) { return GetKeyState(virtual_key) < 0; }

// The side of the tool icon drawn in the middle of the brush-size circle (a cursor image).
constexpr int kIconSize = 32;

// The brush on a layer that records its strokes and is not a vector layer (rows of tool 1001).
bool recording_brush_applies(e_tool_type selected, const c_key_data& row) {
    if (selected != TOOL_BRUSH || row.tool != TOOL_RECORDING_BRUSH) return false;
    const Pic* pic = get_current_pic();
    const Layer* layer = pic ? pic->current_layer() : nullptr;
    return layer_records_strokes(layer) && !layer_is_vector_layer(layer);
}

// What the temporary code 40 erases with: the selection eraser under the selection brush.
e_tool_type erase_kind_of(e_tool_type selected) {
    return selected == TOOL_SELECT_BRUSH ? TOOL_SELECT_ERASE : TOOL_ERASE;
}

}  // namespace

c_tool_data::c_tool_data()
    : size_pen(CreatePen(PS_SOLID, 1, kSizeCirclePen)), size_start_pen(CreatePen(PS_SOLID, 1, kSizeCircleStartPen)) {
    const c_config_file* config = get_main_config();
    if (!config) return;
    read_mode(*config, "n30201", stroke_mode);
    read_mode(*config, "n30202", tool_modes::lasso);
    read_mode(*config, "n30203", tool_modes::shape);
    read_mode(*config, "n10401", tool_modes::spuit);
    read_mode(*config, "n30204", tool_modes::vec_shape);
    read_mode(*config, "n30205", tool_modes::gradation);
}

c_tool_data::~c_tool_data() {
    // Unpublishes first, so that neither get_tool_data nor the published stroke mode keeps
    // pointing into a dying object. An instance that is not the published one leaves the pointer
    // alone.
    if (g_tool_data == this) set_tool_data(nullptr);
    if (c_config_file* config = get_main_config()) {
        config->set_int("n30201", stroke_mode);
        config->set_int("n30202", tool_modes::lasso);
        config->set_int("n30203", tool_modes::shape);
        config->set_int("n30204", tool_modes::vec_shape);
        config->set_int("n30205", tool_modes::gradation);
        config->set_int("n10401", tool_modes::spuit);
    }
    for (int i = 0; i < key_data.size(); ++i) delete key_data[i];
    key_data.resize(0);
    DeleteObject(size_pen);
    DeleteObject(size_start_pen);
}

void c_tool_data::init_default_key_data() {
    // Rows are appended in table order without clearing what is there. A second call would only
    // add copies behind the first set, where first-match lookups never reach them.
    for (const default_row& row : kDefaultRows)
        key_data.push_back(new c_key_data(row.keys, row.tool, row.sub_mode, row.temp_tool, row.subtract,
                                          row.needs_pending_command));
}

// The temporary tool is not recomputed here: one already held keeps overriding the new selection
// until the next update_temp_tool.
void c_tool_data::set_tool(e_tool_type new_tool) { tool = new_tool; }

void c_tool_data::set_stroke_mode(int32_t mode) {
    stroke_mode = mode;
    broadcast_tool_mode(tool, 0);
}

void c_tool_data::select_stroke_mode(int32_t mode) {
    if (c_tool_data* data = get_tool_data()) data->set_stroke_mode(mode);
}

void c_tool_data::set_lasso_mode(int32_t mode) {
    tool_modes::lasso = mode;
    refresh_tool_cursor();
    broadcast_tool_mode(tool, 1);
}

void c_tool_data::set_shape_mode(int32_t mode) {
    tool_modes::shape = mode;
    broadcast_tool_mode(tool, 2);
}

void c_tool_data::set_gradation_shape(int32_t shape) {
    tool_modes::gradation = shape;
    broadcast_tool_mode(tool, 3);
}

int32_t c_tool_data::lasso_mode() const { return tool_modes::lasso; }

int32_t c_tool_data::shape_mode() const { return tool_modes::shape; }

int32_t c_tool_data::gradation_shape() const { return tool_modes::gradation; }

void c_tool_data::on_key_down(int key) {
    modifier_state& held = held_modifiers();
    // A press can only set flags: the old value is kept by the or, and clearing is left to
    // on_key_up and poll_modifier_keys.
    held.shift = held.shift || key_down(VK_SHIFT);
    held.ctrl = held.ctrl || key_down(VK_CONTROL);
    held.alt = held.alt || key_down(VK_MENU);
    if (key == VK_SPACE) held.space = true;
    else if (key == VK_NONCONVERT) held.muhenkan = true;
    else if (key == VK_CONVERT) held.henkan = true;
    update_temp_tool(TOOL_NONE);
}

void c_tool_data::on_key_up(int key) {
    modifier_state& held = held_modifiers();
    switch (key) {
    case VK_SHIFT: held.shift = false; break;
    case VK_CONTROL: held.ctrl = false; break;
    case VK_MENU: held.alt = false; break;
    case VK_NONCONVERT: held.muhenkan = false; break;
    case VK_SPACE: held.space = false; break;
    case VK_CONVERT: held.henkan = false; break;
    default: break;
    }
    update_temp_tool(TOOL_NONE);
}

void c_tool_data::poll_modifier_keys() {
    // Starts from a copy of the flags because henkan is not polled; storing the copy back then
    // leaves it unchanged.
    modifier_state now = held_modifiers();
    now.space = key_down(VK_SPACE);
    now.ctrl = key_down(VK_CONTROL);
    now.alt = key_down(VK_MENU);
    now.shift = key_down(VK_SHIFT);
    now.muhenkan = key_down(VK_NONCONVERT);
    modifier_state& held = held_modifiers();
    if (now.space == held.space && now.ctrl == held.ctrl && now.alt == held.alt && now.shift == held.shift &&
        now.muhenkan == held.muhenkan)
        return;
    held = now;
    update_temp_tool(TOOL_NONE);
}

// A result of 0 means that the tool has no sub-mode, and lookup then accepts rows of any sub-mode.
int32_t c_tool_data::sub_mode_of(e_tool_type selected) const {
    if (is_brush_tool(selected)) return stroke_mode;
    switch (selected) {
    case TOOL_LASSO: return tool_modes::lasso;
    case TOOL_SHAPE: return tool_modes::shape;
    case TOOL_VEC_SHAPE: return tool_modes::vec_shape;
    case TOOL_GRADATION: return tool_modes::gradation;
    default: return 0;
    }
}

e_tool_type c_tool_data::effective_tool() const {
    // TOOL_ERASE_KIND is resolved at each call, so it follows the selected tool: TOOL_SELECT_ERASE
    // under the selection brush, TOOL_ERASE under any other.
    if (temp_tool == TOOL_ERASE_KIND) return erase_kind_of(tool);
    return temp_tool != TOOL_NONE ? temp_tool : tool;
}

bool c_tool_data::row_usable(const c_key_data& row) const {
    if (row.needs_pending_command) {
        const Pic* pic = get_current_pic();
        // Only a current picture without a command_recorder rules the row out; with no picture at
        // all the key test alone decides.
        if (pic && !pic->command_recorder) return false;
    }
    return row.keys_match(held_modifiers());
}

// A positive sub_mode demands an equal one in the row and leaves TOOL_NONE rows out. With 0 the
// row's sub-mode is ignored and TOOL_NONE rows match every tool, so a specific row wins only by
// standing earlier in the table.
c_key_data* c_tool_data::lookup(e_tool_type selected, int32_t sub_mode) const {
    for (int i = 0; i < key_data.size(); ++i) {
        c_key_data* row = key_data[i];
        if (!row_usable(*row)) continue;
        if (sub_mode > 0 && row->sub_mode != sub_mode) continue;
        if (recording_brush_applies(selected, *row) || row->tool == selected ||
            (row->tool == TOOL_ANY_BRUSH && is_brush_tool(selected)) || (sub_mode == 0 && row->tool == TOOL_NONE))
            return row;
    }
    return nullptr;
}

c_key_data* c_tool_data::lookup_generic() const {
    for (int i = 0; i < key_data.size(); ++i)
        if (key_data[i]->tool == TOOL_NONE && row_usable(*key_data[i])) return key_data[i];
    return nullptr;
}

void c_tool_data::update_temp_tool(e_tool_type fallback) {
    const e_tool_type old_temp = temp_tool;
    // Both results are cleared first, so that releasing a key drops the temporary tool and the
    // subtract flag unless a row sets them again.
    temp_tool = TOOL_NONE;
    tool_modes::subtract = 0;
    modifier_state& held = held_modifiers();
    held.muhenkan = key_down(VK_NONCONVERT);

    const e_tool_type selected = tool;
    const int32_t sub_mode = sub_mode_of(selected);
    const c_key_data* row = lookup(selected, sub_mode);
    // Take the freehand brush with stroke mode 1, ctrl held and a picture without a
    // command_recorder. No default row has sub-mode 1, so the first search fails; this one skips
    // the ctrl brush rows, which need a recorder, and reaches the general ctrl row, giving
    // TOOL_ERASE.
    if (!row) row = lookup(selected, 0);
    if (!row) row = lookup_generic();
    // A key binding with priority discards even a matching row, which leaves only the shift eraser
    // rule and the fallback.
    if (key_binding_has_priority() || !row) {
        if (held.shift && params::stroke_eraser && stroke_mode == 1 && selected != TOOL_KOMA_GUIDE)
            temp_tool = TOOL_ERASE;
    } else {
        // A row may carry TOOL_NONE and still matter: alt with the lasso sets only the subtract
        // flag, and the fallback may then supply the tool.
        temp_tool = row->temp_tool;
        tool_modes::subtract = row->subtract;
    }
    if (temp_tool == TOOL_NONE) temp_tool = fallback;
    temp_tool = map_space_scroll_tool(temp_tool);
    // Compared after the space-scroll mapping, so repeated key messages that end in the same tool
    // do not restart it or hide the cursor again. The subtract flag has already been updated by
    // then.
    if (temp_tool == old_temp) return;
    temp_tool_changed(old_temp);
    if (c_brush_mgr* mgr = get_brush_mgr()) mgr->select_tool_brush(effective_tool());
}

void c_tool_data::temp_tool_changed(e_tool_type old_temp) {
    ++change_count;
    set_tool_cursor();
    // The old tool ends before the new one begins. Within the circle's end, erasing comes before
    // the view is cleared because erase_size_circle reads the canvas and back buffer from that
    // view.
    if (old_temp != TOOL_NONE) end_temp_view_tool(nullptr, old_temp);
    if (old_temp == TOOL_BRUSH_SIZE) {
        erase_size_circle();
        size_circle_view = nullptr;
        ShowCursor(TRUE);
    }
    if (temp_tool != TOOL_NONE) begin_temp_view_tool(nullptr, temp_tool);
    if (temp_tool == TOOL_BRUSH_SIZE) begin_size_circle(old_temp);
}

void c_tool_data::begin_size_circle(e_tool_type old_temp) {
    size_circle_view = get_current_canvas_view();
    if (size_circle_view) {
        size_circle_brush = current_brush();
        // Later drags scale from this size, and a missing brush gives 0, which stays 0 however far
        // the mouse moves.
        size_start = size_current = size_circle_brush ? size_circle_brush->size() : 0;
        e_tool_type icon = tool;
        // When one temporary brush gives way to the size circle, the icon shows that brush and not
        // the selected tool; TOOL_ERASE_KIND is first resolved to a real eraser.
        if (is_brush_tool(old_temp)) icon = old_temp == TOOL_ERASE_KIND ? erase_kind_of(tool) : old_temp;
        size_circle_icon_tool = icon;
        double centre[2];
        get_view_cursor_pos(size_circle_view, centre);
        size_circle_x = centre[0];
        size_circle_y = centre[1];
    }
    // ShowCursor keeps a counter, so this runs even without a view, to pair with the unconditional
    // ShowCursor(TRUE) in temp_tool_changed.
    ShowCursor(FALSE);
    if (size_circle_view) draw_size_circle();
}

c_key_data* c_tool_data::find_key_data(const std::string& key_text, e_tool_type tool_number, int32_t sub_mode) {
    // A throwaway row turns the key text into flags that same_keys can compare. Unlike lookup,
    // this search ignores the held keys and gives TOOL_ANY_BRUSH and TOOL_NONE no special meaning.
    const c_key_data wanted(key_text, tool_number, sub_mode, TOOL_NONE, 0, 0);
    for (int i = 0; i < key_data.size(); ++i) {
        c_key_data* row = key_data[i];
        if (row->tool == tool_number && row->sub_mode == sub_mode && row->same_keys(wanted)) return row;
    }
    return nullptr;
}

void c_tool_data::drag_brush_size(int /*x*/, int y) {
    if (!size_circle_view) return;
    const int y0 = static_cast<int>(size_circle_y);
    double size = size_start;
    // Scaling starts from size_start and the whole travel, so the result depends only on where the
    // mouse is, not on how many moves led there. From size 10, ten pixels up gives about 11.05 and
    // ten pixels down about 9.05. The two factors are reciprocals.
    if (y < y0) size = size_start * std::pow(kSizeDragGrow, y0 - y);
    else if (y > y0) size = size_start * std::pow(kSizeDragShrink, y - y0);
    size_current = size;
    if (size_circle_brush) size_circle_brush->set_size(size, true);
    draw_size_circle();
}

void c_tool_data::draw_size_circle() {
    // Must come before the radius is replaced below, since erasing uses the radius of the circle
    // last drawn.
    erase_size_circle();
    TCanvas* canvas = get_view_canvas(size_circle_view);
    if (!canvas) return;
    const c_canvas scope(canvas);
    const auto circle = [&](double diameter, HPEN pen) {
        const double r = diameter / 2;
        canvas->ellipse_with_pen(static_cast<int>(size_circle_x - r), static_cast<int>(size_circle_y - r),
                                 static_cast<int>(size_circle_x + r), static_cast<int>(size_circle_y + r), pen);
    };
    circle(size_start, size_start_pen);
    circle(size_current, size_pen);
    DrawIcon(canvas->get_dc(), static_cast<int>(size_circle_x), static_cast<int>(size_circle_y),
             app_cursor(tool_cursor_id(size_circle_icon_tool)));
    size_circle_shown = 1;
    // The larger of the two radii is kept, so one square covers both circles when they are erased.
    size_circle_radius = std::max(size_start, size_current) / 2;
}

void c_tool_data::erase_size_circle() {
    if (!size_circle_shown) return;
    size_circle_shown = 0;
    TCanvas* canvas = get_view_canvas(size_circle_view);
    const c_dib24* back = get_view_dib(size_circle_view);
    if (!canvas || !back) return;
    const c_canvas scope(canvas);
    const int r = static_cast<int>(size_circle_radius);
    // The two extra pixels leave a margin. For radius 10 around x 100 the copy starts at 89 and is
    // 22 wide, covering columns 89 to 110, while the circle's box ran from 90 to 110.
    const int side = 2 * r + 2;
    HDC dc = canvas->get_dc();
    blit_dib_rect(dc, static_cast<int>(size_circle_x - size_circle_radius - 1),
                  static_cast<int>(size_circle_y - size_circle_radius - 1), side, side, *back);
    // The icon reaches beyond a circle smaller than itself: its square goes back as well.
    blit_dib_rect(dc, static_cast<int>(size_circle_x), static_cast<int>(size_circle_y), kIconSize, kIconSize, *back);
}

}  // namespace paint

paint::c_tool_data* get_tool_data() { return paint::g_tool_data; }

void set_tool_data(paint::c_tool_data* data) {
    paint::g_tool_data = data;
    // The address of the field is handed over, not its value, so the object has to be unpublished
    // before it goes away; the destructor does this by passing null.
    publish_stroke_mode(data ? &data->stroke_mode : nullptr);
}

paint::e_tool_type get_current_tool() {
    const paint::c_tool_data* data = get_tool_data();
    return data ? data->effective_tool() : paint::TOOL_NONE;
}
