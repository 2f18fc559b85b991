/*
 * Builds and takes down the objects behind one open view and passes its idle step and cursor on to
 * them. The constructor picks the objects by kind, and the functions at the end read through the
 * holder, so they also answer for kinds that made no canvas view.
 */
#include "paint/canvas/c_view.h"

#include <utility>

#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/seams/ui_mgr_services.h"
#include "paint/tools/tablet.h"
#include "paint/view/qcanvas_view.h"
#include "paint/view/view_services.h"

namespace paint {

c_view::c_view(Pic* pic, int kind) : picture(pic), view_number(take_view_number()) {
    if (kind == 1) {
        qt_view = new kv2::QCanvasView(pic);
        attach_view_to_main_window(this);
        return;
    }
    if (kind != 0) return;
    window = new TCUI();
    window->owner = this;
    attach_view_to_main_window(this);
    canvas_view = new CanvasView(window->host(), window->canvas, pic);
    window->view = canvas_view;
    window->picture = pic;
    // Runs last, because by now the window knows both its view and its picture.
    window->on_resize();
}

c_view::~c_view() {
    if (qt_view) qt_view->set_picture(nullptr);
    if (window) {
        window->set_parent(nullptr);
        window->view = nullptr;
    }
    // The member is cleared before the delete, so that code reaching the holder meanwhile finds
    // null; the tablet pointer is read while the view still exists.
    CanvasView* view = std::exchange(canvas_view, nullptr);
    c_tablet* tablet = view ? view->tablet : nullptr;
    delete view;
    delete tablet;
    delete std::exchange(window, nullptr);
}

void c_view::timed_update(int* budget_ms, bool* all_done) {
    if (!canvas_view) return;
    canvas_view->timed_update(budget_ms, all_done);
    if (canvas_view->pic && canvas_view->linked_view) copy_view_transform(canvas_view, canvas_view->linked_view);
}

void c_view::set_cursor(int cursor_id) {
    if (window) window->set_cursor_id(cursor_id);
    set_view_cursor(this, cursor_id);
}

Pic* c_view_picture(const c_view* view) { return view ? view->picture : nullptr; }

CanvasView* c_view_canvas_view(const c_view* view) { return view ? view->canvas_view : nullptr; }

bool c_view_is_mirrored(const c_view* view) {
    const CanvasView* cv = c_view_canvas_view(view);
    return cv && cv->mirror_x;
}

double c_view_rotation(const c_view* view) {
    const CanvasView* cv = c_view_canvas_view(view);
    return cv ? cv->angle : 0;
}

}  // namespace paint
