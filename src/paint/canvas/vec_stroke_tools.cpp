// The tools that edit vector data already on the current layer: the stroke eraser, the stroke
// deform that pulls a recorded stroke toward the pen, and the node insertion into the path of a
// vector object.
#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/call_log.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/canvas/smooth_handles.h"
#include "paint/canvas/vec_path_record.h"
#include "paint/fill/bezier_geometry.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/seams/color_services.h"
#include "paint/tools/tablet.h"
#include "paint/undo/undo_vector_records.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

constexpr int kShiftKey = 16;
// The running command of a node inserted into a vector object: the vector shape tool's.
constexpr int kVecShapeCommand = 35921;
// The growth of the pull's divisor stops here: points beyond pull by nothing that matters.
constexpr double kPullLimit = 100000000.0;
constexpr int kSmoothingPasses = 50;

// Moves a point 1/g of the way to p: with g = 2 a point at 10 and a target at 20 give 15. A large
// g leaves the point almost still.
void pull_point(c_pen_point& w, const double p[2], double g)
{
    w.x += (p[0] - w.x) / g;
    w.y += (p[1] - w.y) / g;
}

}  // namespace

// Stroke eraser --------------------------------------------------------------------------------

void c_ctools::erase_nearest_stroke(int x, int y, int)
{
    log_canvas_call("erase_nearest_stroke");
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer)
        return;
    double p[2];
    view->screen_to_picture(x, y, p);
    // No distance limit is applied here: whichever stroke the layer returns is deleted.
    c_pen_points* stroke = layer->nearest_stroke({p[0], p[1]});
    if (stroke)
        pic->delete_vector_stroke(layer, stroke);
}

// Stroke deform --------------------------------------------------------------------------------

void c_ctools::drop_grab()
{
    // The stroke belongs to the layer, so only the pointer is dropped; the copy is owned here and
    // is deleted.
    grabbed_stroke = nullptr;
    delete grabbed_copy;
    grabbed_copy = nullptr;
}

// Confirms that the grabbed stroke is still on the current layer before its pointer is followed.
// If it is not, the copy goes with it, so a null result also means that there is no copy.
c_pen_points* c_ctools::valid_grabbed_stroke()
{
    if (grabbed_stroke && pic && layer_owns_stroke(pic->current_layer(), grabbed_stroke))
        return grabbed_stroke;
    drop_grab();
    return nullptr;
}

void c_ctools::vec_move_press(int x, int y)
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer)
        return;
    double p[2];
    view->screen_to_picture(x, y, p);
    // A stroke still grabbed from an earlier drag is kept even when another is nearer; letting go
    // of Shift drops it.
    if (!valid_grabbed_stroke())
        grabbed_stroke = layer->nearest_stroke({p[0], p[1]});
    if (!grabbed_stroke)
        return;
    grab_index = std::max(0, nearest_point_index(grabbed_stroke, p));
    // The drag deforms this copy. The layer's stroke stays unchanged until the release.
    delete grabbed_copy;
    grabbed_copy = new c_pen_points;
    for (int i = 0; i < grabbed_stroke->points.size(); ++i) {
        const c_pen_point& q = *grabbed_stroke->points[i];
        grabbed_copy->add_point(q.x, q.y, q.pressure, q.time);
    }
    // Packets from before the press are not this drag's.
    c_tablet* tablet = view->get_tablet();
    tablet->begin_stroke();
}

void c_ctools::vec_move_drag(int x, int y)
{
    c_tablet* tablet = view->get_tablet();
    tablet->poll(x, y);
    if (view->pen_in_range)
        vec_move_packets();
}

void c_ctools::vec_move_packets()
{
    c_tablet* tablet = view->get_tablet();
    c_pen_points* stroke = valid_grabbed_stroke();
    int origin[2] = {0, 0};
    if (view->host && view->host->window()) {
        POINT o{0, 0};
        ClientToScreen(view->host->window(), &o);
        origin[0] = o.x;
        origin[1] = o.y;
    }
    while (tablet->next_packet()) {
        // Skipped packets are still taken off the queue.
        if (!stroke || !grabbed_copy || static_cast<int>(tablet->pressure) <= 0)
            continue;
        double p[2];
        view->screen_to_picture(tablet->x - origin[0], tablet->y - origin[1], p);
        deform_points(grabbed_copy, stroke, p, tablet->pressure);
    }
}

// Pulls the points of work toward the pen, most at index b and less with each step away, then
// smooths around b. The divisor starts at d and is multiplied by k per step. At pressure 400, d is
// about 2.75 and k is 1.25, so point b moves about 36 % of the way and its neighbours about 29 %.
void c_ctools::deform_points(c_pen_points* work, const c_pen_points* stroke, const double point[2], double pressure)
{
    const int n = std::min(stroke->points.size(), work->points.size());
    if (n <= 0)
        return;
    // The search runs on the unchanged stroke, so earlier pulls do not affect which index is
    // chosen. In mode 1 the point found at the press is held for the whole drag.
    int b = vec_brush_move->mode == 1 ? grab_index : nearest_point_index(stroke, point);
    b = std::clamp(b, 0, n - 1);
    const double d = 500.0 / std::max(pressure + 1, 200.0) + 1.5;
    const double k = 100.0 / std::max(pressure, 20.0) + 1;
    ptrvector<c_pen_point>& w = work->points;
    double g = d;
    for (int i = b; i < n; ++i) {
        pull_point(*w[i], point, g);
        if (g < kPullLimit)
            g *= k;
    }
    // The first loop has already moved point b, so this side begins one step out.
    g = k * d;
    for (int i = b - 1; i >= 0; --i) {
        pull_point(*w[i], point, g);
        if (g < kPullLimit)
            g *= k;
    }
    // Smoothing weighted by the distance to the pulled point: it is averaged most, points far
    // from it hardly at all.
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        // The two end points are moved by the pull alone. With n = 100, point b has f = 0 and
        // becomes the mean of its neighbours, while the point next to it has f = 200 and h = 1 and
        // keeps 200/202 of its own position per pass.
        for (int i = 1; i < n - 1; ++i) {
            const double f = 200.0 * std::abs(b - i);
            const double h = std::max(1.0, 2.0 * n - f);
            c_pen_point& q = *w[i];
            q.x = (h * w[i - 1]->x + f * q.x + h * w[i + 1]->x) / (f + 2 * h);
            q.y = (h * w[i - 1]->y + f * q.y + h * w[i + 1]->y) / (f + 2 * h);
        }
    }
}

void c_ctools::vec_move_release(int x, int y)
{
    c_tablet* tablet = view->get_tablet();
    // Packets queued since the last drag still belong to this pull, so they are applied before the
    // tablet stroke ends.
    if (view->pen_in_range) {
        tablet->poll(x, y);
        vec_move_packets();
    }
    tablet->end_stroke();
    c_pen_points* stroke = valid_grabbed_stroke();
    if (!stroke || !grabbed_copy)
        return;
    // The stroke keeps its brush and colour: the copy carries them into the exchange.
    c_pen_points* content = grabbed_copy;
    // The member lets go before the exchange, so that a drop_grab from here on cannot delete the
    // copy.
    grabbed_copy = nullptr;
    if (stroke->brush)
        content->brush = stroke->brush->clone().release();
    std::copy_n(stroke->color, 3, content->color);
    pic->transform_vector_stroke(brush_engine(), pic->current_layer(), view, stroke, content);
}

void c_ctools::vec_move_key_up(int key)
{
    if (key == kShiftKey && current == vec_brush_move.get())
        drop_grab();
}

// Node insertion into a vector object ---------------------------------------------------------

void c_ctools::vec_object_insert_node(int x, int y, int)
{
    log_canvas_call("vec_object_insert_node");
    insert_vec_object_node(x, y, 128, true);
}

void c_ctools::vec_object_insert_node_opaque(int x, int y)
{
    log_canvas_call("vec_object_insert_node");
    insert_vec_object_node(x, y, 256, false);
}

// Inserts a node at the pointer into the current object's path and renders the object again. When
// no object is current, a call with pick set only picks the one under the pointer, and the node
// takes a further click.
void c_ctools::insert_vec_object_node(int x, int y, int opacity, bool pick)
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer || !layer->image)
        return;
    double p[2];
    view->screen_to_picture(x, y, p);
    c_vec_object* object = layer->image->current_object;
    if (!object) {
        if (pick)
            layer->pick_vec_object_at(static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1])));
        return;
    }
    // Only an object made from a path has a sub-path to edit; others are left alone.
    const auto* record = dynamic_cast<const c_vec_path_record*>(object->record);
    if (!record || !record->sub_path)
        return;
    const pos2d q{p[0], p[1]};
    // A clone is edited because the original sub-path goes into the undo record with the old
    // contents.
    std::unique_ptr<SubPath> edited(record->sub_path->clone());
    const int i = nearest_segment(edited.get(), q);
    if (i < 0)
        return;
    // The node starts with both handles on its anchor. The handles around it are then recomputed,
    // as the neighbouring segments now end at a new point.
    edited->insert_item(i + 1, q, q, q, 1.0)->smooth = 1;
    for (int j = i - 1; j <= i + 2; ++j)
        recompute_segment_handles_to(edited.get(), j, q);
    c_fill_path_data fill(view);
    fill.add_sub_path(*edited);
    auto redrawn = std::make_unique<c_vec_object>(pic);
    const Rgb colour = selected_color();
    const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
    fill.render_to_tiles(*redrawn->tiles, rgb, opacity, true);
    redrawn->record = new c_vec_path_record(edited.release());
    // The layer keeps its object in its place; the old contents go into the undo record.
    layer->swap_vec_object_contents(object, redrawn.get());
    pic->set_running_command(kVecShapeCommand, nullptr);
    pic->push_undo(new c_undo_vec_object_contents(layer, object, redrawn.release()));
    pic->set_running_command(0, nullptr);
    view->mark_all_cells_dirty();
}

}  // namespace paint
