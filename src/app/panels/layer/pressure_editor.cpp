/*
 * Edits the pen pressures of one vector stroke as points on a graph. set_points stores a stroke
 * and a view that the panel does not own, so the handlers fetch them through checked_stroke and
 * checked_view, which drop pointers that are no longer valid. A press or drag changes the samples
 * in the path and repaints the panel; the release replaces the rendered stroke in the layer.
 */
#include "app/panels/layer/pressure_editor.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "app/keys/key_dispatch.h"
#include "app/panels/layer/vec_prs_panel.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_registry.h"
#include "platform/window_impl.h"

namespace {

// A sample of full pen pressure.
constexpr int kVecPrsFullPressure = 4096;
// Four samples at the default spacing of 12. A smaller spacing would let on_left_down compute a
// sample index above 3.
constexpr int kItemWidth = 48;

}  // namespace

QVecPrs::QVecPrs()
{
    setFocusPolicy(Qt::ClickFocus);
}

void QVecPrs::set_points(paint::CanvasView* next_view, paint::c_pen_points* next_stroke)
{
    view = next_view;
    view_handle = canvas_handle_of(next_view);
    stroke = next_stroke;
}

paint::c_pen_points* QVecPrs::checked_stroke()
{
    paint::Pic* pic = get_current_pic();
    if (!pic) {
        stroke = nullptr;
        view = nullptr;
        view_handle = -1;
        return nullptr;
    }
    paint::Layer* layer = pic->current_layer();
    // The stroke is looked up by its pointer before anything in it is read, so one that was
    // deleted is never dereferenced. Checking while another layer is current forgets it for good,
    // until set_points is called again.
    if (!layer || layer->strokes.index_of(stroke) < 0)
        stroke = nullptr;
    return stroke && stroke->path ? stroke : nullptr;
}

paint::CanvasView* QVecPrs::checked_view()
{
    // The handle is compared with the stored pointer, so a view that has gone is detected without
    // touching it.
    if (view && get_canvas_by_handle(view_handle) != view) {
        view = nullptr;
        view_handle = -1;
    }
    return view;
}

void QVecPrs::paintEvent(QPaintEvent*)
{
    paint::c_pen_points* points = checked_stroke();
    if (!points)
        return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    const int h = height();
    const int n = static_cast<int>(points->path->items.size());
    for (int k = 0; k < n; ++k) {
        const int shown = k == n - 1 ? 1 : 4;
        for (int j = 0; j < shown; ++j) {
            const double p = points->path->items[k].pressure[j];
            const int x = left_margin + kItemWidth * k + spacing * j;
            const int y = static_cast<int>(h - h * p / kVecPrsFullPressure);
            painter.drawEllipse(x - 2, y - 2, 4, 4);
        }
    }
}

void QVecPrs::on_left_down(int x, int y)
{
    paint::c_pen_points* points = checked_stroke();
    if (points && x > left_margin) {
        const int k = (x - left_margin) / kItemWidth;
        if (k >= 0 && k < static_cast<int>(points->path->items.size())) {
            // With the default margin and spacing, x 80 gives item 1 and sample 2, whose circle is
            // drawn around x 77.
            const int j = (x - kItemWidth * k - left_margin) / spacing;
            const int h = std::max(1, height());
            const int top = std::max(y, 0);
            // Inverts the drawing formula: at height 100, y 25 stores 3072, which is drawn at y 25
            // again. Clamping y keeps the value between 0 and 4096 when a drag leaves the panel.
            points->path->items[k].pressure[j] = static_cast<double>((h - std::min(top, h)) * kVecPrsFullPressure / h);
        }
    }
    update();
}

void QVecPrs::on_left_drag(int x, int y)
{
    // The sample is found anew for every move, so a drag across the panel sets those it passes
    // over.
    on_left_down(x, y);
}

void QVecPrs::on_left_up(int, int)
{
    paint::c_pen_points* points = checked_stroke();
    if (!points)
        return;
    paint::Pic* pic = get_current_pic();
    // A stroke that passed the check belongs to the current layer, so the picture and layer are
    // non-null here.
    paint::Layer* layer = pic->current_layer();
    paint::CanvasView* shown_in = checked_view();
    if (points->rendered) {
        // The object leaves the layer before it is deleted, so the layer keeps no dangling
        // pointer; without a brush engine, rendered then stays null.
        layer->remove_vec_object(points->rendered);
        delete points->rendered;
        points->rendered = nullptr;
    }
    if (paint::BrushEngine* engine = paint::brush_engine()) {
        points->rendered = engine->render_vector_stroke(pic, shown_in, points);
        pic->flush_sheet();
    }
    points->rebuild_from_path();
    if (shown_in) {
        int budget = 200;
        bool done = false;
        shown_in->timed_update(&budget, &done);
    }
}

void QVecPrs::keyPressEvent(QKeyEvent* event)
{
    const int key = kv_vk_from_qt(*event) & 0xFFFF;
    app_key_down(key, key & 0xFF);
    // The view is checked after the application has handled the key, since that may have closed
    // it.
    if (paint::CanvasView* shown_in = checked_view())
        shown_in->key_down(key, 0);
}

void install_vec_prs_sink()
{
    set_vec_prs_sink([](QWidget* panel, paint::CanvasView* view, paint::c_pen_points* points) {
        if (auto* pressures = dynamic_cast<QVecPrs*>(panel))
            pressures->set_points(view, points);
    });
}
