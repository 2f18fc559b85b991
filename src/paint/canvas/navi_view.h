#pragma once
// The navigator: a small picture view that shows the whole picture of a canvas view and draws on
// it the quadrilateral the canvas view shows. Dragging in it moves (inside the frame), recentres
// (outside it), zooms (its corner squares) or turns (its edge band) the followed view. Its
// host control forwards its mouse and idle steps; the frame is redrawn after every change of the
// followed view (on_view_transform_changed). GUI thread only.
#include <cstdint>

#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "paint/view/view_overlays.h"
#include "paint/view/view_services.h"

class TControl;

namespace paint {

// The navigator's way to its toolkit control.
class navi_host final : public view_host {
public:
    explicit navi_host(TControl* control) : control_(control) {}
    HWND window() const override;
    bool has_parent() const override;
    int client_width() const override;
    int client_height() const override;
    TCanvas* canvas() const override;
    TControl* control() const override { return control_; }

private:
    TControl* control_;
};

class NaviView : public PicView, public view_frame_follower {
public:
    // What a press grabbed.
    enum drag_kind : int32_t { kNone = 0, kMoveFrame = 1, kCentreOnPoint = 2, kZoom = 3, kRotate = 4 };
    // The edge of the hit zones, in navigator pixels.
    static constexpr double kGripPixels = 6;

    NaviView(view_host* host, Pic* picture);
    ~NaviView() override;

    bool is_navigator() const override { return true; }
    void resized(Pic* picture) override;
    void resize_buffers(int w, int h) override;
    void redraw_all() override;
    void refresh_changed_tiles() override;

    // The host's size fits the whole picture.
    void zoom_to_fit();
    // The navigator of "navi_panel2": it takes the followed view's angle and mirror flags.
    void set_follow_rotation(bool on) { follow_rotation = on; }
    // Follows another canvas view: null detaches; a view of another picture switches the
    // picture and fits it; the same picture keeps it and moves the frame.
    void set_main_view(PicView* view);
    // The zone under a navigator point: 0 none, then the drag kinds.
    int hit_test(int x, int y);

    void press(int x, int y);
    void drag(int x, int y);
    void release(int x, int y);
    // Sets the host control's cursor by zone: the arrow, hand, zoom or rotate cursor.
    void hover(int x, int y);

    // view_frame_follower
    PicView* followed_view() const override { return main_view; }
    void draw_view_frame() override;
    void erase_view_frame() override;
    void followed_view_closed() override;

    PicView* main_view = nullptr;  // not owned
    int32_t drag_mode = kNone;
    double start_distance = 0;
    double start_angle = 0;
    double last_point[2] = {0, 0};
    double main_centre_at_press[2] = {0, 0};
    // The frame last drawn: the followed window's top-left, top-right, bottom-right and
    // bottom-left corners in navigator pixels.
    overlay_point frame_corners[4] = {};
    bool follow_rotation = false;

private:
    // A navigator point on the picture and then in the followed view's window.
    void to_main_window(double x, double y, double out[2]);
    // The zoom that fits the picture into a w x h window, divided by 1.4 when following the
    // rotation so that the turned picture still fits.
    double fitting_zoom(double w, double h) const;
    // The picture point under (x, y) minus the followed view's centre.
    void offset_from_main_centre(int x, int y, double out[2]);
    void centre_main_on(int x, int y);
};

}  // namespace paint
