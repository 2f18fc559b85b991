#pragma once
// The canvas of the free-transform dialog: a toolkit control showing the current picture in a
// view of its own. A drag moves the transformed content, a ctrl-drag scales it and an alt-drag
// turns it about the point pressed; the dialog's idle step rebuilds the preview when the
// parameters changed and renders the view within its budget until the preview is complete.
//
// The modal_canvas area (library kvmodalcanvas) sits above the canvas views and below the
// application's free-transform dialog, which owns this control.
#include <memory>

#include "core/vcvcl/tctrl.h"
#include "paint/filter/transform_src.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"

class TModalForm;
class TModalCtrl;

namespace paint {

class Pic;

// A picture view without behaviour of its own, shown in the transform dialog's control.
class c_modal_ui : public PicView {
public:
    using PicView::PicView;
};

}  // namespace paint

// What the view needs of the control: its window, parent and client size.
class modal_view_host : public paint::view_host {
public:
    explicit modal_view_host(TModalCtrl* control) : control_(control) {}
    HWND window() const override;
    bool has_parent() const override;
    int client_width() const override;
    int client_height() const override;
    TCanvas* canvas() const override;

private:
    TModalCtrl* control_;
};

class TModalCtrl : public sgui::TWinControl2 {
public:
    // A control with its view on the picture; the offset is the picture centre.
    explicit TModalCtrl(paint::Pic* picture);
    ~TModalCtrl() override;

    void on_left_down(int x, int y, WPARAM flags) override;
    void on_left_drag(int x, int y, WPARAM flags) override;
    // The view's buffers follow the client size; the window is repainted without erasing.
    void on_resize() override;
    void on_paint() override;
    // The background is never erased; the control wants arrows and tabs; key presses are traced.
    void handle_message(TMessage& message) override;

    // In place of the application's rendering while the dialog is open: rebuilds the preview
    // after any change of the parameters (a NaN counts as one) and renders the view with a
    // budget of 300 ms until the preview is complete. `idle` is the application's idle flag.
    void idle_step(bool& idle);

    // The current parameters.
    paint::transform_params params() const { return {offset_x, offset_y, scale, angle}; }
    // The source point under control pixel (x, y) with the current parameters.
    void source_point(int x, int y, double out[2]);

    modal_view_host host{this};
    std::unique_ptr<paint::c_modal_ui> view;
    int last_x = 0, last_y = 0;
    TModalForm* form = nullptr;
    double offset_x = 0, offset_y = 0, scale = 1.0, angle = 0;
    int stamp = 1;
    // The parameters of the preview last built.
    double preview_offset_x = 0, preview_offset_y = 0, preview_scale = 1.0, preview_angle = 0;
    int preview_stamp = 0;
    bool ctrl_held = false, alt_held = false;
    double press_scale = 1.0, press_angle = 0;
    double press_source[2] = {0, 0};
    bool preview_complete = true;
    // The lifted content the preview is built from (the dialog's; not owned).
    paint::c_transform_src* source = nullptr;

private:
    // Moves the offset so that the source point pressed lies under the press position again.
    void keep_press_point();
    bool preview_is_current() const;
};
