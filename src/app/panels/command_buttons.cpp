/*
 * Builds small bars that pair a slider with three command buttons, one bar for the canvas rotation
 * and one for its zoom. The sliders work both ways with the current canvas view: a moved slider
 * writes to the view and then reads the view's value back, and view notifications bring the slider
 * up to date. The buttons run a command by its id.
 */
#include "app/panels/command_buttons.h"

#include <cmath>

#include "app/base/app_text.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/command_icons.h"
#include "app/commands/command_texts.h"
#include "paint/canvas/canvas_view.h"
#include "paint/seams/app_picture_services.h"

namespace {

// Without a picture the bars read the rotation and the zoom a view starts with.
constexpr double kStartRotation = 0;
constexpr double kStartZoom = 1;

}  // namespace

CCmdButton::CCmdButton(int id) : command_id(id)
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(x(), y(), size, size);
    setIcon(command_icon_pixmap(id));
    setToolTip(get_command_text(id));
    connect(this, &QPushButton::clicked, this, [this] { clicked_(); });
    setStyleSheet("QPushButton {background-color: #FFFFFF}");
}

void CCmdButton::on_ui_tick(int)
{
    // The state is polled at the tick, so nothing has to tell the button when its command becomes
    // available.
    setEnabled(paint::is_command_enabled(command_id));
}

void CCmdButton::clicked_()
{
    paint::run_command(command_id);
}

CRotateSlider::CRotateSlider()
{
    // This value stands when there is no current view; otherwise follow_view replaces it at once.
    set_value(kStartRotation);
    follow_view();
}

void CRotateSlider::follow_view()
{
    if (paint::CanvasView* view = get_current_canvas_view()) {
        // Slider and view run in opposite directions: a view at 300 tenths puts the slider at
        // -300, and on_value_changed negates again on the way back.
        set_value(-view->rotation_tenths());
        update();
    }
}

void CRotateSlider::on_view_changed2(void*) { follow_view(); }
void CRotateSlider::on_view_changed(paint::PicView*) { follow_view(); }

void CRotateSlider::on_picture_changed(paint::Pic* pic)
{
    // Only a null picture resets the slider; with a picture its value is left alone here.
    if (!pic)
        set_value(kStartRotation);
}

void CRotateSlider::on_value_changed()
{
    paint::CanvasView* view = get_current_canvas_view();
    if (!view)
        return;
    // The cast drops the fraction, so a slider at 12.7 sends -12. Reading the view back then makes
    // the slider show the rotation the view really has.
    view->set_rotation_tenths(static_cast<int>(-value));
    follow_view();
}

CZoomSlider::CZoomSlider()
{
    set_value(kStartZoom);
    follow_view();
}

void CZoomSlider::follow_view()
{
    if (paint::CanvasView* view = get_current_canvas_view()) {
        set_value(view->zoom);
        update();
    }
}

void CZoomSlider::on_view_changed2(void*) { follow_view(); }
void CZoomSlider::on_view_changed(paint::PicView*) { follow_view(); }

void CZoomSlider::on_picture_changed(paint::Pic* pic)
{
    if (!pic)
        set_value(kStartZoom);
}

void CZoomSlider::on_value_changed()
{
    paint::CanvasView* view = get_current_canvas_view();
    if (!view)
        return;
    view->set_zoom(value);
    // The view's own zoom is shown, even where it differs from the one asked for.
    follow_view();
}

CCmdBar::CCmdBar(KVSlider* slider, const int (&ids)[3])
    : CWidget(nullptr), slider(slider), first(new CCmdButton(ids[0])), second(new CCmdButton(ids[1])),
      third(new CCmdButton(ids[2]))
{
    // As Qt children, the slider and buttons are destroyed with the bar.
    slider->setParent(this);
    first->setParent(this);
    second->setParent(this);
    third->setParent(this);
    setGeometry(x(), y(), 100, 20);
}

void CCmdBar::on_resize(int w, int)
{
    // Works from the right edge, giving the order slider, second, first, third. At width 200 and
    // scale 100, b is 18: the buttons start at 142, 160 and 182, with a gap of 4 before the third,
    // and the slider covers 2 to 138.
    const int b = scale * 18 / 100;
    third->setGeometry(w - b, 0, b, b);
    const int x1 = w - 2 * b - 4;
    first->setGeometry(x1, 0, b, b);
    second->setGeometry(x1 - b, 0, b, b);
    slider->setGeometry(2, 0, w - 3 * b - 10, scale * 20 / 100);
}

void CCmdBar::on_gui_scale(int percent)
{
    // Stored before the height changes, because on_resize sizes the children from it.
    scale = percent;
    setGeometry(x(), y(), width(), percent * 22 / 100);
}

namespace {

KVSlider* rotate_slider()
{
    auto* slider = new CRotateSlider;
    slider->set_caption(paint::qt_text("回転", "rotate"));
    // The range is in tenths, as set_rotation_tenths takes them, so its end of 3600 stands against
    // a shown_max of 360.
    slider->set_range(-3600, 3600);
    slider->shown_max = 360;
    return slider;
}

KVSlider* zoom_slider()
{
    auto* slider = new CZoomSlider;
    slider->set_caption(paint::qt_text("ズーム", "zoom"));
    // The limits are 1/16 and 16, and shown_max is 100 times the upper one.
    slider->set_range(0.0625, 16);
    slider->shown_max = 1600;
    slider->mode = 1;
    slider->base = 1.035;
    return slider;
}

}  // namespace

// The ids fill first, second and third, but on_resize puts second leftmost, so the buttons appear
// as 0x8B39, 0x8B38, 0x8B17.
CRotateCmdCtrl::CRotateCmdCtrl() : CCmdBar(rotate_slider(), {0x8B38, 0x8B39, 0x8B17}) {}

CZoomCmdCtrl::CZoomCmdCtrl() : CCmdBar(zoom_slider(), {0x8B12, 0x8B13, 0x8B14}) {}
