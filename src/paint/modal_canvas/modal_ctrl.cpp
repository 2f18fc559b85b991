/*
 * Lets the user move, scale and turn a source image over the picture with the mouse. The drag
 * handlers only change offset, scale and angle; idle_step compares these with the values of the
 * last preview, rebuilds the floating object when they differ and renders in time slices. A press
 * must come before a drag, because it stores the starting values and modifier keys that the drag
 * works from.
 */
#include "paint/modal_canvas/modal_ctrl.h"

#include "paint/base/utility.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "platform/win32_input.h"
#include "platform/win32_window.h"

namespace {

constexpr double kHalfCircle = 3.14159265358979323846;
// A pixel of ctrl-drag downwards enlarges by 1 / 0.99, upwards shrinks by 0.99.
constexpr double kGrowStep = 1.0101010101010102, kShrinkStep = 0.99;
constexpr int kRenderBudgetMs = 300;

bool key_down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

}  // namespace

HWND modal_view_host::window() const { return control_->window; }
bool modal_view_host::has_parent() const { return control_->parent || control_->parent_window; }
int modal_view_host::client_width() const { return control_->client_width(); }
int modal_view_host::client_height() const { return control_->client_height(); }
TCanvas* modal_view_host::canvas() const { return control_->canvas; }

TModalCtrl::TModalCtrl(paint::Pic* picture) : view(std::make_unique<paint::c_modal_ui>(&host, picture))
{
    erase_background = false;
    offset_x = picture->width * 0.5;
    offset_y = picture->height * 0.5;
}

TModalCtrl::~TModalCtrl() = default;

// Goes from window pixels through picture coordinates and the current parameters to the source, so
// the same pixel gives another result once offset, scale or angle changes.
void TModalCtrl::source_point(int x, int y, double out[2])
{
    double picture_point[2];
    view->screen_to_picture(x, y, picture_point);
    paint::map_transform_point(view->pic->width, view->pic->height, params(), picture_point[0], picture_point[1], out);
}

void TModalCtrl::on_left_down(int x, int y, WPARAM)
{
    ctrl_held = key_down(VK_CONTROL);
    alt_held = key_down(VK_MENU);
    // Ctrl and alt drags leave this at the press position; only a plain drag moves it on.
    last_x = x;
    last_y = y;
    press_scale = scale;
    press_angle = angle;
    source_point(x, y, press_source);
}

// Runs after a change of scale or angle: the pressed pixel then maps to another source point, and
// the offset moves by the difference to bring the old one back under it.
void TModalCtrl::keep_press_point()
{
    double now[2];
    source_point(last_x, last_y, now);
    offset_x += press_source[0] - now[0];
    offset_y += press_source[1] - now[1];
}

void TModalCtrl::on_left_drag(int x, int y, WPARAM)
{
    if (ctrl_held) {
        const int dy = y - last_y;
        // Starting from press_scale each time makes the result depend only on the distance from
        // the press: 10 pixels down give about 1.106 times, and returning restores the scale.
        scale = press_scale;
        for (int i = 0; i < dy; ++i)
            scale *= kGrowStep;
        for (int i = 0; i < -dy; ++i)
            scale *= kShrinkStep;
        keep_press_point();
        return;
    }
    if (alt_held) {
        // Half a degree per pixel, so 90 pixels turn by 45 degrees.
        angle = (y - last_y) * kHalfCircle / 360 + press_angle;
        keep_press_point();
        return;
    }
    double from[2], to[2];
    source_point(last_x, last_y, from);
    source_point(x, y, to);
    offset_x -= to[0] - from[0];
    offset_y -= to[1] - from[1];
    last_x = x;
    last_y = y;
}

void TModalCtrl::on_resize()
{
    view->resize_buffers(client_width(), client_height());
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

void TModalCtrl::on_paint() { view->redraw_all(); }

void TModalCtrl::handle_message(TMessage& message)
{
    if (message.msg == WM_ERASEBKGND) {
        message.result = 1;
        return;
    }
    if (message.msg == WM_KEYDOWN && message.wParam != 0)
        debug_print_line("TModalCtrl keydown");
    TWinControl2::handle_message(message);
    if (message.msg == WM_GETDLGCODE)
        message.result |= 3;
}

bool TModalCtrl::preview_is_current() const
{
    // Written as equalities so that a NaN on either side counts as a change.
    return offset_x == preview_offset_x && offset_y == preview_offset_y && scale == preview_scale &&
           angle == preview_angle && stamp == preview_stamp;
}

void TModalCtrl::idle_step(bool& idle)
{
    paint::Pic* pic = view->pic;
    if (source && !preview_is_current()) {
        // The layer of the old preview needs redrawing too, since the current layer may be a
        // different one by now.
        if (pic->float_object)
            pic->invalidate_layer(pic->float_object->target);
        paint::FloatObject* object = source->build(offset_x, offset_y, scale, angle, pic->float_object);
        object->target = pic->current_layer();
        pic->invalidate_layer(object->target);
        preview_offset_x = offset_x;
        preview_offset_y = offset_y;
        preview_scale = scale;
        preview_angle = angle;
        preview_stamp = stamp;
        preview_complete = false;
    }
    if (preview_complete)
        return;
    int budget = kRenderBudgetMs;
    view->timed_update(&budget, &idle);
    // Further idle steps do nothing until a parameter or the stamp changes.
    if (idle)
        preview_complete = true;
}
