/*
 * Ties the layer-view and navigator windows to the current canvas view and gives them their turn
 * in the idle step. Their constructors and destructors enter and remove them in two shared lists,
 * which idle_native_hosts and native_hosts_set_target_view walk. A new target arrives as a c_view
 * and is reduced to its canvas view; null there means detach.
 */
#include "app/core/native_hosts.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/layer_view.h"
#include "paint/seams/app_picture_services.h"
#include "platform/win32_qt.h"
#include "platform/win32_time.h"

namespace {

std::vector<TLayerViewCtrl*>& layer_view_ctrls()
{
    // Created on first use, so it exists for the first control whenever that is built. The
    // pointers are not owned.
    static std::vector<TLayerViewCtrl*> list;
    return list;
}

std::vector<TNaviCtrl*>& navi_ctrls()
{
    static std::vector<TNaviCtrl*> list;
    return list;
}

template <class T>
void remove_from(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// True while the control's window shows on the screen.
bool shown(const TControl& control)
{
    const QWidget* widget = control.window ? kvplatform::widget_for_window(control.window) : nullptr;
    return widget && widget->isVisible();
}

// True while the system timer is before the deadline; safe across the timer's wrap.
bool before(uint32_t deadline)
{
    // The difference is taken unsigned and read as signed: with a deadline of 5 and a timer at
    // 0xFFFFFFFB it is 10, so the deadline still lies ahead.
    return static_cast<int32_t>(deadline - timeGetTime()) > 0;
}

paint::CanvasView* canvas_of(paint::c_view* view)
{
    return view ? view->canvas_view : nullptr;
}

}  // namespace

TSubViewCtrl::TSubViewCtrl() = default;
TSubViewCtrl::~TSubViewCtrl() = default;

void TSubViewCtrl::on_resize()
{
    // Both are needed: the view to resize and the window to take the client size from.
    if (view && window)
        view->resize_buffers(client_width(), client_height());
}

void TSubViewCtrl::on_idle(int* budget_ms, bool* all_done)
{
    if (view)
        view->timed_update(budget_ms, all_done);
}

TLayerViewCtrl::TLayerViewCtrl()
{
    add_layer_view_ctrl(this);
    layer_view = new paint::c_layer_view(&host, get_current_pic());
    // The base class's pointer names the same object, which is how the inherited on_resize and
    // on_idle reach it. Ownership stays with layer_view.
    view = layer_view;
    layer_view->followed_view = get_current_canvas_view();
}

TLayerViewCtrl::~TLayerViewCtrl()
{
    remove_layer_view_ctrl(this);
    // Cleared before the deletion so that the base class's methods find null and not a deleted
    // view.
    view = nullptr;
    delete layer_view;
}

void TLayerViewCtrl::set_target_view(paint::c_view* target)
{
    paint::CanvasView* canvas = canvas_of(target);
    if (!canvas) {
        layer_view->followed_view = nullptr;
        layer_view->set_picture(nullptr);
        // The picture may be closed: the window must not keep showing it.
        layer_view->redraw_all();
        return;
    }
    if (layer_view->followed_view == canvas)
        return;
    layer_view->followed_view = canvas;
    // Another canvas view of the same picture needs no set_picture, only the redraw and repaint
    // below.
    if (canvas->pic != layer_view->pic) {
        layer_view->set_picture(canvas->pic);
        layer_view->redraw_all();
        return;
    }
    layer_view->redraw_all();
    layer_view->repaint();
}

TNaviCtrl::TNaviCtrl()
{
    add_navi_ctrl(this);
    // The mouse, resize and idle methods use navi without a test, relying on its being made here
    // and kept until destruction.
    navi = std::make_unique<paint::NaviView>(&host, get_current_pic());
    if (paint::CanvasView* canvas = get_current_canvas_view())
        navi->set_main_view(canvas);
}

TNaviCtrl::~TNaviCtrl()
{
    // After this, navi is destroyed before host, whose address it was given, because members go in
    // reverse order of declaration.
    remove_navi_ctrl(this);
}

void TNaviCtrl::on_left_down(int x, int y, WPARAM) { navi->press(x, y); }
void TNaviCtrl::on_left_drag(int x, int y, WPARAM) { navi->drag(x, y); }
void TNaviCtrl::on_left_up(int x, int y, WPARAM) { navi->release(x, y); }
void TNaviCtrl::on_hover(int x, int y, WPARAM) { navi->hover(x, y); }

void TNaviCtrl::on_resize()
{
    if (window)
        navi->resize_buffers(client_width(), client_height());
}

void TNaviCtrl::on_idle(int* budget_ms, bool* all_done)
{
    navi->timed_update(budget_ms, all_done);
    navi->draw_view_frame();
}

void TNaviCtrl::set_target_view(paint::c_view* target)
{
    paint::CanvasView* canvas = canvas_of(target);
    if (!canvas) {
        navi->set_main_view(nullptr);
        navi->redraw_all();
        return;
    }
    // A repeated call with the same canvas view ends here, without setting the main view again.
    if (navi->main_view == canvas)
        return;
    navi->set_main_view(canvas);
}

void add_layer_view_ctrl(TLayerViewCtrl* ctrl) { layer_view_ctrls().push_back(ctrl); }
void remove_layer_view_ctrl(TLayerViewCtrl* ctrl) { remove_from(layer_view_ctrls(), ctrl); }
void add_navi_ctrl(TNaviCtrl* ctrl) { navi_ctrls().push_back(ctrl); }
void remove_navi_ctrl(TNaviCtrl* ctrl) { remove_from(navi_ctrls(), ctrl); }

void idle_native_hosts(uint32_t deadline, int* budget_ms, bool* all_done)
{
    // Both loops run over copies, so a control registered or removed during on_idle does not
    // invalidate the iteration. The limits differ: with the budget used up but the deadline still
    // ahead, layer views get their turn while navigators wait for a later step.
    for (TLayerViewCtrl* ctrl : std::vector<TLayerViewCtrl*>(layer_view_ctrls()))
        if (before(deadline) && shown(*ctrl))
            ctrl->on_idle(budget_ms, all_done);
    for (TNaviCtrl* ctrl : std::vector<TNaviCtrl*>(navi_ctrls()))
        if (*budget_ms > 0 && shown(*ctrl))
            ctrl->on_idle(budget_ms, all_done);
}

void native_hosts_set_target_view(paint::c_view* view)
{
    // These loops walk the lists themselves, so set_target_view must not create or destroy a
    // control.
    for (TNaviCtrl* ctrl : navi_ctrls())
        ctrl->set_target_view(view);
    for (TLayerViewCtrl* ctrl : layer_view_ctrls())
        ctrl->set_target_view(view);
}
