// Editing on a vector layer: the navigation tools as usual, new strokes with the freehand tool
// (joined to the selected stroke they continue), single-key commands on the stroke under the
// cursor, and the node-edit mode in which anchors, handles and node pressures are dragged and
// the stroke re-rendered at once.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/canvas/message_lag.h"
#include "paint/layer/layer.h"
#include "paint/layer/point_list.h"
#include "paint/layer/pen_points.h"
#include "paint/layer/vec_fit.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/color_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"
#include "platform/win32_trace.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

// Screen distances of the selection and the node search.
constexpr double kKeepNearPoint = 13;
// Wider than for other points, since a continuing stroke starts near the last one.
constexpr double kKeepNearLastPoint = 100;
constexpr double kSelectionReach = 120;
constexpr double kShownStrokeReach = 100;
constexpr double kCrossingReach = 20;
constexpr double kStrokeBoxMargin = 40;
constexpr double kMinSelectionBox = 20;
constexpr int kRedrawBudgetMs = 200;
constexpr double kMaxNodePressure = 4095;
constexpr int kJoinCommand = 36002;
constexpr int kRestyleCommand = 36900;


// Takes picture coordinates and returns screen pixels, so the limits it is compared with mean the
// same at any zoom: 5 points apart at zoom 4 are 20 pixels.
double screen_distance(const PicView& view, double ax, double ay, double bx, double by)
{
    return std::hypot(ax - bx, ay - by) * view.zoom;
}

bool inside(double x, double y, double x1, double y1, double x2, double y2)
{
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// The samples of a segment's pressure at 1/4, 2/4 and 3/4 from its node's pressure a to the next
// node's b.
void set_segment_samples(vec::PathItem& item, double a, double b)
{
    // With a = 100 and b = 200 the samples are 125, 150 and 175.
    item.pressure[1] = (3 * a + b) / 4;
    item.pressure[2] = (2 * a + 2 * b) / 4;
    item.pressure[3] = (a + 3 * b) / 4;
}

int last_index(const c_pen_points& stroke) { return stroke.points.size() - 1; }

}  // namespace

// Stroke bookkeeping ----------------------------------------------------------------------------

void CanvasView::forget_strokes_gone()
{
    // Drops the view's pointers to strokes that the current layer does not own, after a deletion,
    // an undo or a change of layer. It must run before code that follows one of these pointers.
    Layer* layer = pic ? pic->current_layer() : nullptr;
    const int shown_before = shown_strokes.size();
    // Goes backwards because remove shortens the list.
    for (int i = shown_strokes.size() - 1; i >= 0; --i)
        if (!layer_owns_stroke(layer, shown_strokes[i]))
            shown_strokes.remove(shown_strokes[i]);
    // Only a list that has just become empty ends node editing. Edit mode 2 entered with no stroke
    // under the cursor has an empty list from the start and stays on.
    if (shown_before > 0 && shown_strokes.size() == 0) {
        edit_mode = 1;
        mark_all_cells_dirty();
    }
    if (selected_stroke && !layer_owns_stroke(layer, selected_stroke))
        selected_stroke = nullptr;
    if (selection_base && !layer_owns_stroke(layer, selection_base))
        selection_base = nullptr;
    if (hit_stroke && !hit_is_valid()) {
        hit_stroke = nullptr;
        hit_path = nullptr;
        hit_item = nullptr;
        hit_state = 0;
    }
}

void CanvasView::modified()
{
    forget_strokes_gone();
    // Called for its side effect: it drops a grab whose stroke is gone.
    if (tools)
        tools->valid_grabbed_stroke();
}

// Checks from the outside in: the stroke is on the layer, the path is still the stroke's, the item
// lies within the path's list. The order matters, since hit_stroke may be followed only once the
// layer is known to own it.
bool CanvasView::hit_is_valid()
{
    if (!hit_stroke || !pic || !layer_owns_stroke(pic->current_layer(), hit_stroke))
        return false;
    if (!hit_path || hit_stroke->path != hit_path || hit_path->items.empty())
        return false;
    const vec::PathItem* first = hit_path->items.data();
    return hit_item >= first && hit_item < first + hit_path->items.size();
}

// Replaces the stroke's rendered object with one drawn from its present path. The old object
// leaves the layer before it is deleted, or the layer would keep a dangling pointer. Without an
// engine, a layer or a path the old rendering stays.
void CanvasView::rerender_stroke(c_pen_points* stroke)
{
    BrushEngine* engine = brush_engine();
    Layer* layer = pic->current_layer();
    if (!engine || !layer || !stroke->path)
        return;
    if (stroke->rendered) {
        layer->remove_vec_object(stroke->rendered);
        delete stroke->rendered;
        stroke->rendered = nullptr;
    }
    stroke->rendered = engine->render_vector_stroke(pic, this, stroke);
}

void CanvasView::update_after_edit()
{
    int budget = kRedrawBudgetMs;
    bool done = true;
    timed_update(&budget, &done);
}

// Press, drag, release --------------------------------------------------------------------------

bool CanvasView::vector_navigation_press(int x, int y, int flags)
{
    // True means that a navigation tool took the press, and vector_press then stops before any
    // editing. The three tilt tools share one press and part ways in the drag and the release.
    switch (press_tool) {
    case TOOL_HAND: tools->hand_press(x, y, flags); return true;
    case TOOL_ZOOM: tools->zoom_press(x, y, flags); return true;
    case TOOL_ROTATE: tools->rotate_press(x, y, flags); return true;
    case TOOL_ROTATE_VERTICAL: tools->rotate2_press(x, y, flags); return true;
    case TOOL_TILT_ROTATE:
    case TOOL_TILT_ZOOM:
    case TOOL_TILT_ROTATE_ZOOM: tools->tilt_gesture_press(x, y, flags); return true;
    case TOOL_MULTITOUCH: tools->multitouch_press(x, y, flags); return true;
    case TOOL_ZOOM_IN: tools->zoom_in_press(x, y, flags); return true;
    case TOOL_ZOOM_OUT: tools->zoom_out_press(x, y, flags); return true;
    case TOOL_TEMP_HAND: tools->temp_hand_press(x, y, flags); return true;
    default: return false;
    }
}

// Starts a gesture: navigation tools are tried first, then node editing in edit mode 2, then
// drawing with a brush tool.
void CanvasView::vector_press(int x, int y, int flags)
{
    hit_state = 0;
    // Kept until the release, so that a tool change during the gesture does not split it between
    // two tools.
    press_tool = get_current_tool();
    if (BrushEngine* engine = brush_engine())
        engine->tool = press_tool;
    tools->current = nullptr;
    forget_strokes_gone();
    if (vector_navigation_press(x, y, flags))
        return;
    if (edit_mode == 2) {
        node_edit_press(x, y);
    } else if (is_brush_tool(press_tool)) {
        press_stroke_mode = get_stroke_mode();
        // In stroke mode 4 the curve tool becomes tools->current and gets the press, drags and
        // release through it. In the other modes the freehand functions are called directly.
        if (press_stroke_mode == 4) {
            tools->current = tools->curve_tool.get();
            tools->current->surface = tools->surface;
            tools->current->view = this;
            tools->current->owner = tools;
        } else {
            tools->freehand_press(x, y);
        }
        keep_selection_near(x, y);
    }
    if (tools->current)
        tools->current->press(x, y, flags);
}

// Returns the first anchor in the box, not the nearest; callers approach the nearest by widening
// the box a pixel at a time. The item in the hit points into the path's list and is valid only
// until that list changes.
bool CanvasView::stroke_point_in_box(double x1, double y1, double x2, double y2, node_hit& hit)
{
    for (int i = 0; i < shown_strokes.size(); ++i) {
        c_pen_points* stroke = shown_strokes[i];
        if (!stroke->path)
            continue;
        for (vec::PathItem& item : stroke->path->items) {
            double s[2];
            picture_to_screen(item.anchor.x, item.anchor.y, s);
            if (inside(s[0], s[1], x1, y1, x2, y2)) {
                hit = {stroke, stroke->path, &item};
                return true;
            }
        }
    }
    return false;
}

// Works like stroke_point_in_box but for handles, and writes the view's hit members itself. The in
// handle is tested before the out handle, so it wins where both lie in the box.
bool CanvasView::handle_in_box(int x, int y, int h)
{
    for (int i = 0; i < shown_strokes.size(); ++i) {
        c_pen_points* stroke = shown_strokes[i];
        if (!stroke->path)
            continue;
        for (vec::PathItem& item : stroke->path->items) {
            const vec::Point* handles[2] = {&item.in, &item.out};
            for (int which = 0; which < 2; ++which) {
                double s[2];
                picture_to_screen(handles[which]->x, handles[which]->y, s);
                if (!inside(s[0], s[1], x - h, y - h, x + h, y + h))
                    continue;
                hit_stroke = stroke;
                hit_path = stroke->path;
                hit_item = &item;
                hit_part[0] = which == 0;
                hit_part[1] = which == 1;
                hit_part[2] = 0;
                return true;
            }
        }
    }
    return false;
}

// Looks for something to drag, anchors first and then handles. A handle lying on its anchor is
// therefore out of reach until a Shift drag on the anchor pulls it out.
void CanvasView::node_edit_press(int x, int y)
{
    press_point[0] = drag_point[0] = x;
    press_point[1] = drag_point[1] = y;
    // The box grows from 1 to 4 pixels on each side, so a close anchor is found before a farther
    // one that also lies within reach.
    for (int h = 1; h <= 4; ++h) {
        node_hit hit;
        if (!stroke_point_in_box(x - h, y - h, x + h, y + h, hit))
            continue;
        hit_stroke = hit.stroke;
        hit_path = hit.path;
        hit_item = hit.item;
        hit_part[0] = hit_part[1] = 0;
        hit_part[2] = 1;
        // Selects what later moves do: 4 changes the node's pressure, 3 its position.
        hit_state = pressure_edit ? 4 : 3;
        press_lag = message_lag();
        // Pressure drags count from this value, not from the last move.
        press_pressure = hit.item->pressure[0];
        return;
    }
    // Handles have no pressure, so only anchors can be hit in this mode.
    if (pressure_edit)
        return;
    for (int h = 1; h <= 7; ++h) {
        if (handle_in_box(x, y, h)) {
            hit_state = 3;
            press_lag = message_lag();
            return;
        }
    }
}

// Drops the selected stroke when a new stroke starts too far from it, which also keeps the two
// from being joined at the release. Being within 13 pixels of a point is enough to keep it, or
// within 100 of the last point.
void CanvasView::keep_selection_near(int x, int y)
{
    if (!selected_stroke)
        return;
    const c_pen_points& stroke = *selected_stroke;
    for (int i = 0; i < stroke.points.size(); ++i) {
        double s[2];
        picture_to_screen(stroke.points[i]->x, stroke.points[i]->y, s);
        const double d = std::hypot(s[0] - x, s[1] - y);
        if (d < kKeepNearPoint || (i == last_index(stroke) && d < kKeepNearLastPoint))
            return;
    }
    selected_stroke = nullptr;
    // Not 0, so that joining stays on and the stroke now being drawn is selected at its release.
    select_count = 1;
}

bool CanvasView::vector_navigation_drag(int x, int y, int flags)
{
    switch (press_tool) {
    case TOOL_ZOOM: tools->zoom_drag(x, y, flags); return true;
    case TOOL_ROTATE: tools->rotate_drag(x, y, flags); return true;
    case TOOL_TILT_ROTATE: tools->tilt_rotate_drag(x, y, flags); return true;
    case TOOL_TILT_ZOOM: tools->tilt_zoom_drag(x, y, flags); return true;
    case TOOL_TILT_ROTATE_ZOOM: tools->tilt_rotate_zoom_drag(x, y, flags); return true;
    case TOOL_MULTITOUCH: tools->multitouch_drag(x, y, flags); return true;
    case TOOL_ZOOM_IN: tools->zoom_in_drag(x, y, flags); return true;
    case TOOL_TEMP_HAND: tools->temp_hand_drag(x, y, flags); return true;
    // This tool has no drag step, but its moves are still claimed so that they do not reach the
    // editing code.
    case TOOL_ROTATE_VERTICAL: return true;
    default: return false;
    }
}

void CanvasView::vector_drag(int x, int y, int flags)
{
    if (tools->current)
        tools->current->drag(x, y);
    if (press_tool == TOOL_HAND)
        tools->hand_drag(x, y, flags);
    if (vector_navigation_drag(x, y, flags))
        return;
    if (hit_state == 3 || hit_state == 4) {
        // Dropped moves add up to no error, because each step works from the pointer's position
        // and not from the distance since the last move.
        if (!stale_since_press(press_lag))
            node_drag_to(x, y);
        return;
    }
    if (edit_mode != 2 && is_brush_tool(press_tool) && stroke_open)
        tools->freehand_drag(x, y);
}

// Takes the dragged node, handle or pressure to the pointer at (x, y).
void CanvasView::node_drag_to(int x, int y)
{
    // The stroke or its node list can change between two moves, so the hit is checked each time,
    // and the drag ends if it no longer holds.
    if (!hit_is_valid()) {
        forget_strokes_gone();
        hit_state = 0;
        return;
    }
    // The release compares its position with this one to see whether a last step is needed.
    drag_point[0] = x;
    drag_point[1] = y;
    if (hit_state == 4)
        pressure_drag(y);
    else
        position_drag(x, y);
    update_after_edit();
}

// The release takes the node to where the pointer was released, which the moves that waited and
// were dropped as stale did not reach. A release where the drag already is (a click on the node
// among them) changes nothing.
void CanvasView::node_drag_release(int x, int y)
{
    if (x != drag_point[0] || y != drag_point[1])
        node_drag_to(x, y);
}

void CanvasView::pressure_drag(int y)
{
    // Ten units per pixel, rising as the pointer goes down: a node of pressure 1000 dragged 50
    // pixels down gets 1500. The result is held between 0 and 4095.
    double pressure = std::min((y - press_point[1]) * 10 + press_pressure, kMaxNodePressure);
    if (!(pressure > 0))
        pressure = 0;
    std::vector<vec::PathItem>& items = hit_path->items;
    const size_t i = static_cast<size_t>(hit_item - items.data());
    items[i].pressure[0] = pressure;
    // The samples inside a segment depend on the nodes at both ends, so the segments before and
    // after this node are refilled. The first and the last node have just one.
    if (i > 0)
        set_segment_samples(items[i - 1], items[i - 1].pressure[0], pressure);
    if (i + 1 < items.size())
        set_segment_samples(items[i], pressure, items[i + 1].pressure[0]);
    rerender_stroke(hit_stroke);
}

// An anchor drag moves the node with its handles. With Shift it leaves the anchor and pulls out
// two mirrored handles. A handle drag turns the opposite handle along with it, while with Shift it
// moves the one handle alone and can make a corner.
void CanvasView::position_drag(int x, int y)
{
    double q[2];
    screen_to_picture(x, y, q);
    const vec::Point p{q[0], q[1]};
    vec::PathItem& item = *hit_item;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (hit_part[2]) {
        if (shift) {
            item.out = p;
            // Mirrors the pointer through the anchor: an anchor at (50, 50) and a pointer at (60,
            // 55) give (40, 45).
            item.in = {2 * item.anchor.x - p.x, 2 * item.anchor.y - p.y};
        } else {
            // The offset is taken before the anchor is overwritten, as the handles need it to move
            // by the same amount.
            const double dx = p.x - item.anchor.x, dy = p.y - item.anchor.y;
            item.anchor = p;
            item.in = {item.in.x + dx, item.in.y + dy};
            item.out = {item.out.x + dx, item.out.y + dy};
        }
    } else {
        vec::Point& moved = hit_part[0] ? item.in : item.out;
        vec::Point& opposite = hit_part[0] ? item.out : item.in;
        moved = p;
        if (!shift) {
            // The node stays smooth: the opposite handle keeps its length on the same line.
            const pos2d u = vec_normalize({p.x - item.anchor.x, p.y - item.anchor.y});
            // With the anchor at (0, 0), a pointer at (3, 4) and an opposite handle 10 long, u is
            // (0.6, 0.8) and the opposite handle goes to (-6, -8).
            const double length = std::hypot(opposite.x - item.anchor.x, opposite.y - item.anchor.y);
            opposite = {item.anchor.x - u.x * length, item.anchor.y - u.y * length};
        }
    }
    rerender_stroke(hit_stroke);
    // The selection and joining tests read the point list, so it has to follow the changed path.
    hit_stroke->rebuild_from_path();
}

bool CanvasView::vector_navigation_release(int x, int y, int flags)
{
    switch (press_tool) {
    case TOOL_HAND: tools->hand_release(x, y, flags); return true;
    case TOOL_ZOOM: tools->zoom_release(x, y, flags); return true;
    case TOOL_ROTATE: tools->rotate_release(x, y, flags); return true;
    case TOOL_ROTATE_VERTICAL: tools->rotate2_release(x, y, flags); return true;
    case TOOL_TILT_ROTATE: tools->tilt_rotate_release(x, y, flags); return true;
    case TOOL_TILT_ZOOM: tools->tilt_zoom_release(x, y, flags); return true;
    case TOOL_TILT_ROTATE_ZOOM: tools->tilt_rotate_zoom_release(x, y, flags); return true;
    case TOOL_MULTITOUCH: tools->multitouch_release(x, y, flags); return true;
    case TOOL_ZOOM_IN: tools->zoom_in_release(x, y, flags); return true;
    default: return false;
    }
}

void CanvasView::vector_release(int x, int y, int flags)
{
    // A current tool takes the release alone. Otherwise the navigation call in the next condition
    // does its work right there, and its empty branch only stops the chain.
    if (tools->current)
        tools->current->release(x, y, flags);
    else if (vector_navigation_release(x, y, flags)) {
    } else if (hit_state == 3) {
        node_drag_release(x, y);
        hit_state = 0;
        mark_all_cells_dirty();
    } else if (hit_state == 4) {
        node_drag_release(x, y);
    } else if (edit_mode != 2 && is_brush_tool(press_tool)) {
        if (stroke_open)
            tools->freehand_release(x, y);
        after_vector_release();
    }
    press_tool = 0;
}

// Decides whether the stroke just drawn, the last on the layer, is joined to the selected one, and
// then selects the newest stroke so that the next can continue it.
void CanvasView::after_vector_release()
{
    Layer* layer = pic->current_layer();
    if (!layer)
        return;
    forget_strokes_gone();
    if (select_count != 0 && selected_stroke && layer->strokes.size() >= 2) {
        // A stroke chosen with G is joined to whatever is drawn next; for other selections the new
        // stroke must pass stroke_continues.
        if (selected_stroke == selection_base) {
            join_vector_strokes();
            // The join clears the base when it removes that stroke. Setting it to the last stroke
            // lets the following strokes be joined without a test as well.
            selection_base = layer->strokes.size() > 0 ? layer->strokes.back() : nullptr;
        } else if (stroke_continues()) {
            join_vector_strokes();
        }
        selected_stroke = layer->strokes.size() > 0 ? layer->strokes.back() : nullptr;
    }
    // At 0, as after Escape, strokes are neither selected nor joined.
    if (select_count != 0) {
        ++select_count;
        selected_stroke = layer->strokes.size() > 0 ? layer->strokes.back() : nullptr;
    }
}

// Joining strokes ------------------------------------------------------------------------------

bool CanvasView::stroke_continues()
{
    // Compares the new stroke's starting direction with the old stroke's direction at the nearest
    // place. The angle allowed shrinks as the screen gap from the old end to the new start grows:
    // 90 degrees up to 40 pixels, 50 up to 70 and 16 beyond.
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer || layer->strokes.size() < 2)
        return false;
    const c_pen_points* r = layer->strokes.back();
    const c_pen_points* q = selected_stroke && layer_owns_stroke(layer, selected_stroke)
                                ? selected_stroke
                                : layer->strokes[layer->strokes.size() - 2];
    const int n = r->points.size(), count = q->points.size();
    if (n < 2 || count < 2)
        return false;
    // The direction runs from the third point to one further in: points 2 and 20 in a stroke of
    // 140, points 2 and 4 in a stroke of 5.
    const c_pen_point& a = *r->points[std::min(2, n - 1)];
    const c_pen_point& b = *r->points[std::min(std::max(8, n / 7), n - 1)];
    // The old direction spans three points to each side of the nearest one, cut off at the
    // stroke's ends: index 2 uses points 0 and 5.
    const int i = q->points.index_of(q->nearest_point(vec::Point{a.x, a.y}));
    const c_pen_point& pb = *q->points[i < 4 ? 0 : i - 3];
    const c_pen_point& pa = *q->points[std::min(i + 3, count - 1)];
    if (pb.x == pa.x || pb.y == pa.y || a.x == b.x || a.y == b.y)
        return false;
    double difference = std::abs(std::atan2(pa.y - pb.y, pa.x - pb.x) - std::atan2(b.y - a.y, b.x - a.x)) * 180 / M_PI;
    // Directions either side of the half turn are as close as their angles say.
    if (difference > 180)
        difference = 360 - difference;
    const bool at_end = i == count - 1;
    const c_pen_point& r_start = *r->points[0];
    const c_pen_point& r_end = *r->points[n - 1];
    const c_pen_point& q_start = *q->points[0];
    const c_pen_point& q_end = *q->points[count - 1];
    // Writes the number of the failed test to the debugger output, which tells the refusals apart.
    const auto refuse = [](int test) {
        OutputDebugStringA(std::to_string(test).c_str());
        return false;
    };
    // A stroke that starts and ends where the old one does was drawn over it, not on from it, and
    // stays separate.
    if (screen_distance(*this, r_start.x, r_start.y, q_start.x, q_start.y) < 16 &&
        screen_distance(*this, r_end.x, r_end.y, q_end.x, q_end.y) < 16)
        return refuse(1);
    const double gap = screen_distance(*this, r_start.x, r_start.y, q_end.x, q_end.y);
    // Across a wide gap the directions must nearly agree. Unless the nearest place is the old
    // stroke's last point, the distance between the strokes must also be at most 6 screen pixels.
    if (gap > 70) {
        if (difference > 16)
            return refuse(2);
        if (!at_end && stroke_distance(q, &r->points) * zoom > 6)
            return refuse(3);
        return true;
    }
    if (gap > 40)
        return difference > 50 ? refuse(4) : true;
    return difference > 90 ? refuse(5) : true;
}

// Merges the points of two strokes, draws the result as a new stroke and only then deletes the
// two, so that a failed drawing loses nothing.
void CanvasView::join_vector_strokes()
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    BrushEngine* engine = brush_engine();
    if (!layer || !engine || layer->strokes.size() < 2)
        return;
    if (!layer_owns_stroke(layer, selected_stroke))
        selected_stroke = nullptr;
    // With nothing selected the last two strokes are joined.
    c_pen_points* q = selected_stroke ? selected_stroke : layer->strokes[layer->strokes.size() - 2];
    c_pen_points* r = layer->strokes.back();
    if (q == r)
        return;
    pic->set_running_command(kJoinCommand, nullptr);
    c_points merged;
    merged.add_stroke(q, true, false, zoom);
    merged.add_stroke(r, false, true, zoom);
    merged.smooth();
    const ptrvector<c_points::c_point>& points = merged.points;
    if (points.size() >= 2) {
        engine->begin_stroke(pic, this, TOOL_BRUSH);
        // The first point is the pen down and the last the pen up; with just two points the loop
        // between them does not run.
        const int last = points.size() - 1;
        engine->pen_down(points[0]->x, points[0]->y, points[0]->pressure, points[0]->fourth);
        for (int i = 1; i < last; ++i)
            engine->pen_move(points[i]->x, points[i]->y, points[i]->pressure, points[i]->fourth);
        engine->pen_up(points[last]->x, points[last]->y, points[last]->pressure, points[last]->fourth);
        engine->end_stroke();
    }
    pic->set_running_command(0, nullptr);
    // A new last stroke on the layer is the sign that the drawing produced one.
    c_pen_points* joined = layer->strokes.back();
    // Without a new stroke the two stay as they are.
    if (joined == r)
        return;
    if (!joined->path) {
        joined->path = joined->pen_points_to_path(zoom);
        if (joined->path)
            rerender_stroke(joined);
    }
    // The shown list holds plain pointers, so each stroke is taken out before it is deleted.
    for (c_pen_points* gone : {q, r}) {
        shown_strokes.remove(gone);
        pic->delete_vector_stroke(layer, gone);
    }
    // q and r have left the layer by now; they are compared here but not followed.
    if (selection_base == q || selection_base == r)
        selection_base = nullptr;
    if (selected_stroke == q || selected_stroke == r)
        selected_stroke = nullptr;
}

// Splits the segment nearest to p, on the layer's nearest stroke, into two. Does nothing when that
// stroke has no path.
void CanvasView::insert_node_at_cursor(const double p[2])
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    c_pen_points* stroke = layer ? layer->nearest_stroke({p[0], p[1]}) : nullptr;
    if (!stroke || !stroke->path)
        return;
    std::vector<vec::PathItem>& items = stroke->path->items;
    const vec::Path::nearest found = stroke->path->nearest_point(p[0], p[1]);
    if (!found.item)
        return;
    const size_t i = static_cast<size_t>(found.item - items.data());
    // An item stands for the segment that starts at it. The last item starts none, so there is
    // nothing to split.
    if (i + 1 >= items.size())
        return;
    const double t =
        vec::nearest_parameter(items[i].anchor, items[i].out, items[i + 1].in, items[i + 1].anchor, {p[0], p[1]});
    vec::PathItem added;
    std::fill_n(added.pressure, 4, 1.0);
    // Inserting can move the whole list, so found.item must not be used after this; the index i
    // still holds. The old segment now runs from i to i + 2, with the new node between them.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, added);
    items[i].split_segment(items[i + 1], items[i + 2], t);
    // The hit item pointed into the list that moved.
    hit_item = nullptr;
    hit_stroke = nullptr;
    hit_path = nullptr;
    mark_all_cells_dirty();
}

// Keys -----------------------------------------------------------------------------------------

void CanvasView::vector_key_up(int) {}

// Also gives the cursor's picture position in p, which is set even when there is no layer.
c_pen_points* CanvasView::stroke_under_cursor(Layer* layer, double p[2])
{
    screen_to_picture(last_cursor[0], last_cursor[1], p);
    return layer ? layer->nearest_stroke({p[0], p[1]}) : nullptr;
}

void CanvasView::vector_key_down(int key)
{
    // Keys are ignored while drawing or with the left button held, as a command could delete the
    // stroke in use.
    if (current_view_is_drawing() || left_held || !pic)
        return;
    forget_strokes_gone();
    Layer* layer = pic->current_layer();
    double p[2];
    c_pen_points* stroke = stroke_under_cursor(layer, p);
    vector_key_action(key, layer, stroke, p);
}

void CanvasView::clear_selection(int count)
{
    // 0 turns the joining of strokes off; 1 leaves it on with nothing selected, so that the next
    // stroke drawn becomes the selected one.
    select_count = count;
    selected_stroke = nullptr;
}

void CanvasView::vector_key_action(int key, Layer* layer, c_pen_points* stroke, const double p[2])
{
    switch (key) {
    // Escape: stops joining but leaves the edit mode as it is.
    case 27:
        clear_selection(0);
        mark_all_cells_dirty();
        break;
    case 'B':
        edit_mode = 1;
        mark_all_cells_dirty();
        clear_selection(0);
        repaint();
        break;
    case 'C':
        if (shown_strokes.size() > 0)
            insert_node_at_cursor(p);
        break;
    case 'E':
        if (!stroke)
            break;
        // The shown list, the selection and the base let go of the stroke before it is deleted.
        shown_strokes.remove(stroke);
        if (stroke == selected_stroke)
            clear_selection(0);
        if (stroke == selection_base)
            selection_base = nullptr;
        pic->delete_vector_stroke(layer, stroke);
        mark_all_cells_dirty();
        break;
    case 'F':
    case 'W':
        // Both keys enter node editing; with W a drag on a node changes its pressure, with F its
        // position.
        pressure_edit = key == 'W';
        edit_mode = 2;
        if (stroke)
            show_stroke_nodes(stroke, p);
        mark_all_cells_dirty();
        repaint();
        break;
    case 'G':
        edit_mode = 1;
        // Joining is turned on even with no stroke under the cursor. If there is one, it also
        // becomes the base, and the next stroke is joined to it without the direction test.
        clear_selection(1);
        if (stroke) {
            selected_stroke = selection_base = stroke;
            select_count = 2;
        }
        mark_all_cells_dirty();
        break;
    case 'R':
        if (shown_strokes.size() > 0)
            remove_node_at_cursor();
        break;
    case 'T':
        if (stroke)
            restyle_stroke(layer, stroke);
        break;
    case 'V':
        if (shown_strokes.size() > 0 && stroke)
            insert_node_at_crossing(layer, stroke, p);
        break;
    default:
        break;
    }
}

// Makes this the one stroke shown for node editing, first fitting a path if it has none.
void CanvasView::show_stroke_nodes(c_pen_points* stroke, const double p[2])
{
    if (!stroke->path)
        stroke->path = stroke->pen_points_to_path(zoom);
    pick_distance = 0;
    if (stroke->path) {
        const vec::Path::nearest found = stroke->path->nearest_point(p[0], p[1]);
        // In picture points. auto_deselect_shown lets the cursor go up to twice as far from the
        // path, so a stroke picked from a distance is not dropped at once.
        pick_distance = std::hypot(found.point.x - p[0], found.point.y - p[1]);
    }
    shown_strokes.resize(0);
    shown_strokes.push_back(stroke);
    track_stroke_bounds(stroke->path, true);
}

// Removes the anchor nearest to the cursor, searching in boxes of 1 to 19 pixels on each side.
void CanvasView::remove_node_at_cursor()
{
    const double x = last_cursor[0], y = last_cursor[1];
    for (int h = 1; h <= 19; ++h) {
        node_hit hit;
        if (!stroke_point_in_box(x - h, y - h, x + h, y + h, hit))
            continue;
        // A path of two nodes is a single segment and would have none left.
        if (hit.path->items.size() < 3)
            return;
        hit.path->remove_item_refit(static_cast<size_t>(hit.item - hit.path->items.data()));
        // Removal changes the item list, so a stored hit could point to another node.
        hit_item = nullptr;
        hit_stroke = nullptr;
        hit_path = nullptr;
        rerender_stroke(hit.stroke);
        mark_all_cells_dirty();
        return;
    }
}

// Gives the stroke the current brush and colour and keeps its shape, as one undoable step.
void CanvasView::restyle_stroke(Layer* layer, c_pen_points* stroke)
{
    const c_brush* current = current_brush();
    if (!current)
        return;
    if (!stroke->path)
        stroke->path = stroke->pen_points_to_path(zoom);
    if (!stroke->path)
        return;
    std::unique_ptr<c_brush> brush = current->clone();
    brush->copy_params_from(*current);
    std::unique_ptr<vec::Path> path(stroke->path->clone());
    const Rgb colour = selected_color();
    // In the order blue, green, red, scaled to 16 bits: 255 becomes 65280.
    const uint16_t values[3] = {static_cast<uint16_t>(colour.b * 256), static_cast<uint16_t>(colour.g * 256),
                                static_cast<uint16_t>(colour.r * 256)};
    pic->set_running_command(kRestyleCommand, nullptr);
    // Resets the running command when the function is left, by an exception too. The command is
    // therefore still set when the undo record is pushed.
    struct command_end {
        Pic* pic;
        ~command_end() { pic->set_running_command(0, nullptr); }
    } end{pic};
    UndoData* record = apply_vec_transform3(*pic, layer, stroke, path.get(), brush.get(), values);
    // Ownership is given up only after the call has returned, so that an exception inside it still
    // frees the path and the brush.
    path.release();
    brush.release();
    pic->push_undo(record);
    mark_all_cells_dirty();
}

// Puts a node where the segment nearest to p crosses another stroke, by finding the crossing and
// passing it on as if it were the cursor position.
void CanvasView::insert_node_at_crossing(Layer* layer, c_pen_points* stroke, const double p[2])
{
    if (!stroke->path)
        return;
    const vec::Path::nearest found = stroke->path->nearest_point(p[0], p[1]);
    std::vector<vec::PathItem>& items = stroke->path->items;
    if (!found.item)
        return;
    const size_t i = static_cast<size_t>(found.item - items.data());
    if (i + 1 >= items.size())
        return;
    std::vector<c_pen_points*> strokes;
    for (int k = 0; k < layer->strokes.size(); ++k)
        if (layer->strokes[k])
            strokes.push_back(layer->strokes[k]);
    // The reach is 20 screen pixels in picture points: 10 at zoom 2.
    const vec::Point crossing =
        vec::find_crossing(stroke->path, items[i], items[i + 1], strokes, {p[0], p[1]}, kCrossingReach / zoom);
    // A result of exactly (0, 0) is taken as no crossing.
    if (crossing.x == 0 && crossing.y == 0)
        return;
    const double at[2] = {crossing.x, crossing.y};
    insert_node_at_cursor(at);
}

// Hover ----------------------------------------------------------------------------------------

void CanvasView::vector_hover(int x, int y)
{
    // Stored first, because the checks below and the key commands read the cursor from here.
    last_cursor[0] = x;
    last_cursor[1] = y;
    forget_strokes_gone();
    double p[2];
    screen_to_picture(x, y, p);
    if (edit_mode == 2 && shown_strokes.size() > 0 && params::vector_auto_deselect)
        auto_deselect_shown(p);
    if (selected_stroke && select_count > 0)
        drop_selection_far_from(x, y);
}

// Stops showing the last shown stroke when the cursor leaves it, and ends node editing if none
// remains. A stroke without a path is dropped at once.
void CanvasView::auto_deselect_shown(const double p[2])
{
    c_pen_points* stroke = shown_strokes.back();
    bool leaves = !stroke->path;
    if (stroke->path) {
        const vec::Path::nearest found = stroke->path->nearest_point(p[0], p[1]);
        track_stroke_bounds(stroke->path, false);
        const double d = std::hypot(found.point.x - p[0], found.point.y - p[1]);
        // The limit is in picture points: at zoom 2 a stroke picked from 40 away may be left by up
        // to 80, one picked from 10 away by up to 50. The cursor must also stay inside stroke_box.
        leaves = d > std::max(2 * pick_distance, kShownStrokeReach / zoom) ||
                 !inside(last_cursor[0], last_cursor[1], stroke_box[0], stroke_box[2], stroke_box[1], stroke_box[3]);
    }
    if (!leaves)
        return;
    shown_strokes.remove(stroke);
    if (shown_strokes.size() == 0) {
        edit_mode = 1;
        mark_all_cells_dirty();
        repaint();
    }
}

// Keeps the selection only while the cursor is within 120 pixels of one of the stroke's points and
// also inside a widened box around the stroke.
void CanvasView::drop_selection_far_from(int x, int y)
{
    const c_pen_points* stroke = selected_stroke;
    bool near = false;
    for (int i = 0; i < stroke->points.size() && !near; ++i) {
        double s[2];
        picture_to_screen(stroke->points[i]->x, stroke->points[i]->y, s);
        near = std::hypot(s[0] - x, s[1] - y) <= kSelectionReach;
    }
    // The screen image of the point list's bounds, widened by its own size on each side.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    const double xs[2] = {double(c_pen_points::min_x(stroke)), double(c_pen_points::max_x(stroke))};
    const double ys[2] = {double(c_pen_points::min_y(stroke)), double(c_pen_points::max_y(stroke))};
    // All four corners are converted, since in a rotated view any of them can be the outermost.
    for (double px : xs)
        for (double py : ys) {
            double s[2];
            picture_to_screen(px, py, s);
            left = std::min(left, s[0]);
            right = std::max(right, s[0]);
            top = std::min(top, s[1]);
            bottom = std::max(bottom, s[1]);
        }
    // Adding its own size on both sides triples the box: 100 pixels wide becomes 300.
    const double w = right - left, h = bottom - top;
    left -= w;
    right += w;
    top -= h;
    bottom += h;
    // A dot or a straight upright line has almost no width even when tripled, so the box gets at
    // least 20 pixels around its centre.
    if (right - left < kMinSelectionBox) {
        const double c = (left + right) / 2;
        left = c - kMinSelectionBox / 2;
        right = c + kMinSelectionBox / 2;
    }
    if (bottom - top < kMinSelectionBox) {
        const double c = (top + bottom) / 2;
        top = c - kMinSelectionBox / 2;
        bottom = c + kMinSelectionBox / 2;
    }
    if (near && inside(x, y, left, top, right, bottom))
        return;
    // Joining stays on, so the next stroke is selected when it is finished.
    clear_selection(1);
    mark_all_cells_dirty();
}

// Keeps stroke_box, ordered left, right, top, bottom in screen pixels, around the path with a
// margin of 40. Corners are converted one by one to allow for rotation.
void CanvasView::track_stroke_bounds(const vec::Path* path, bool reset)
{
    if (!path)
        return;
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (double px : {path->min_x(), path->max_x()})
        for (double py : {path->min_y(), path->max_y()}) {
            double s[2];
            picture_to_screen(px, py, s);
            left = std::min(left, s[0]);
            right = std::max(right, s[0]);
            top = std::min(top, s[1]);
            bottom = std::max(bottom, s[1]);
        }
    left -= kStrokeBoxMargin;
    right += kStrokeBoxMargin;
    top -= kStrokeBoxMargin;
    bottom += kStrokeBoxMargin;
    if (reset) {
        // Starting from a square around the cursor makes sure that the cursor is inside right
        // after the pick, however far from the path it was.
        stroke_box[0] = last_cursor[0] - kStrokeBoxMargin;
        stroke_box[1] = last_cursor[0] + kStrokeBoxMargin;
        stroke_box[2] = last_cursor[1] - kStrokeBoxMargin;
        stroke_box[3] = last_cursor[1] + kStrokeBoxMargin;
    }
    // Without a reset the box only grows, so a path that shrinks or moves during editing does not
    // suddenly leave the cursor outside.
    stroke_box[0] = std::min(stroke_box[0], left);
    stroke_box[1] = std::max(stroke_box[1], right);
    stroke_box[2] = std::min(stroke_box[2], top);
    stroke_box[3] = std::max(stroke_box[3], bottom);
}

}  // namespace paint
