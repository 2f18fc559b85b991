/*
 * Draws the followed view's visible area as a frame over a fitted picture and turns mouse input
 * into changes of that view. Points pass from navigator pixels through picture coordinates into
 * the followed window's pixels, where zones and pan distances are measured. A press picks the zone
 * and stores what its drag needs, each drag applies the change since the previous move, and
 * release ends the gesture. The corners kept from the last drawing let the frame be erased after
 * the followed view has moved.
 */
#include "paint/canvas/navi_view.h"

#include <algorithm>
#include <cmath>

#include "core/vcvcl/tctrl.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

// Following the rotation, the fit leaves room for the picture turned.
constexpr double kRotatedFitMargin = 1.4;

// The tool cursors the zones show: arrow, hand, arrow, zoom, rotate.
constexpr int32_t kZoneCursor[5] = {0, 3, 0, 1, 2};

// acos covers only 0 to pi, so a negative y is reflected into the other half: (0, -5) gives pi/2
// and then 3 pi/2. The offset must not be zero, as its length divides; press and drag test for
// that first.
double angle_of_offset(const double d[2])
{
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    const double a = std::acos(d[0] / length);
    return d[1] < 0 ? 2 * M_PI - a : a;
}

}  // namespace

HWND navi_host::window() const { return control_->window; }
bool navi_host::has_parent() const { return control_->parent || control_->parent_window; }
int navi_host::client_width() const { return control_->client_width(); }
int navi_host::client_height() const { return control_->client_height(); }
TCanvas* navi_host::canvas() const { return control_->canvas; }

NaviView::NaviView(view_host* host_, Pic* picture) : PicView(host_, picture) { register_view_frame_follower(this); }

NaviView::~NaviView() { unregister_view_frame_follower(this); }

double NaviView::fitting_zoom(double w, double h) const
{
    // The tighter side decides: a 200 x 100 window and a 1000 x 1000 picture give min(0.2, 0.1) =
    // 0.1, or about 0.071 when following the rotation.
    const double z = std::min(w / pic->width, h / pic->height);
    return follow_rotation ? z / kRotatedFitMargin : z;
}

void NaviView::resized(Pic* picture)
{
    if (picture == pic && pic && host) {
        centre_x = pic->width / 2;
        centre_y = pic->height / 2;
        zoom = std::min(double(host->client_height()) / pic->height, double(host->client_width()) / pic->width);
    }
    PicView::resized(picture);
}

void NaviView::resize_buffers(int w, int h)
{
    PicView::resize_buffers(w, h);
    if (pic)
        set_zoom(fitting_zoom(w, h));
}

void NaviView::redraw_all()
{
    // The inherited redraw paints the picture, so the frame is drawn after it to stay on top.
    PicView::redraw_all();
    draw_view_frame();
}

void NaviView::refresh_changed_tiles()
{
    PicView::refresh_changed_tiles();
    draw_view_frame();
}

void NaviView::zoom_to_fit()
{
    if (!host || !pic)
        return;
    set_zoom(std::min(double(host->client_width()) / pic->width, double(host->client_height()) / pic->height));
}

void NaviView::set_main_view(PicView* view)
{
    if (!view) {
        main_view = nullptr;
        set_picture(nullptr);
        return;
    }
    if (view->pic != pic) {
        main_view = view;
        set_picture(view->pic);
        if (pic)
            set_zoom(fitting_zoom(width, height));
        return redraw_all();
    }
    // The old frame is restored at its stored corners before the zoom changes what lies under
    // them.
    erase_view_frame();
    main_view = view;
    if (pic)
        set_zoom(fitting_zoom(width, height));
    redraw_all();
}

void NaviView::followed_view_closed()
{
    // With no view and no drag kind, moves or a release that still arrive do nothing.
    main_view = nullptr;
    drag_mode = kNone;
}

void NaviView::to_main_window(double x, double y, double out[2])
{
    double p[2];
    screen_to_picture(x, y, p);
    main_view->picture_to_screen(p[0], p[1], out);
}

int NaviView::hit_test(int x, int y)
{
    if (!main_view || !main_view->host)
        return kNone;
    const double w = main_view->host->client_width(), h = main_view->host->client_height();
    double q[2];
    to_main_window(x, y, q);
    // The grip expressed in the followed window's pixels: at navigator zoom 0.1 and main zoom 1, g
    // is 60 and the corner squares reach 90 inwards.
    const double g = kGripPixels / zoom * main_view->zoom;
    if (q[0] > -g && q[0] < w + g && q[1] > -g && q[1] < h + g) {
        const double corner = 1.5 * g;
        const bool in_corner = (q[0] < corner || q[0] > w - corner) && (q[1] < corner || q[1] > h - corner);
        // Corners come before the edge band because the two overlap; with an option off, the point
        // falls through to the next test.
        if (params::navigator_option_30570 && in_corner)
            return kZoom;
        if (params::navigator_option_30571 && (q[0] < g || q[1] < g || q[0] > w - g || q[1] > h - g))
            return kRotate;
    }
    return q[0] >= 0 && q[0] < w && q[1] >= 0 && q[1] < h ? kMoveFrame : kCentreOnPoint;
}

void NaviView::offset_from_main_centre(int x, int y, double out[2])
{
    screen_to_picture(x, y, out);
    out[0] -= main_view->centre_x;
    out[1] -= main_view->centre_y;
}

void NaviView::centre_main_on(int x, int y)
{
    double m[2], p[2];
    // Scrolls by the centre's position minus the target's: a centre at (400, 300) and a target at
    // (500, 300) give (-100, 0).
    main_view->picture_to_screen(main_view->centre_x, main_view->centre_y, m);
    to_main_window(x, y, p);
    main_view->scroll_by(m[0] - p[0], m[1] - p[1]);
}

void NaviView::press(int x, int y)
{
    if (!main_view)
        return;
    drag_mode = hit_test(x, y);
    if (drag_mode != kNone)
        main_view->navigating = 1;
    double d[2];
    switch (drag_mode) {
    case kCentreOnPoint:
        centre_main_on(x, y);
        break;
    case kMoveFrame:
        last_point[0] = x;
        last_point[1] = y;
        main_centre_at_press[0] = main_view->centre_x;
        main_centre_at_press[1] = main_view->centre_y;
        break;
    case kZoom:
        offset_from_main_centre(x, y, d);
        start_distance = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        break;
    case kRotate:
        offset_from_main_centre(x, y, d);
        // Dropping the fractions makes an offset under one picture pixel on both axes count as the
        // centre, which has no direction.
        d[0] = std::trunc(d[0]);
        d[1] = std::trunc(d[1]);
        start_angle = d[0] == 0 && d[1] == 0 ? 0 : angle_of_offset(d);
        break;
    default:
        break;
    }
}

void NaviView::drag(int x, int y)
{
    if (!main_view)
        return;
    double d[2];
    switch (drag_mode) {
    case kCentreOnPoint:
        centre_main_on(x, y);
        break;
    case kMoveFrame: {
        double a[2], b[2];
        // Both points go through the same transform, so their difference is the pointer's travel
        // in the main window. The sign is reversed because the picture must move left for the
        // frame to move right.
        to_main_window(last_point[0], last_point[1], a);
        to_main_window(x, y, b);
        main_view->pan_by(-(b[0] - a[0]), -(b[1] - a[1]));
        last_point[0] = x;
        last_point[1] = y;
        main_centre_at_press[0] = main_view->centre_x;
        main_centre_at_press[1] = main_view->centre_y;
        break;
    }
    case kZoom: {
        offset_from_main_centre(x, y, d);
        const double distance = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        if (distance == 0)
            break;
        // Away from the centre zooms out: the frame grows with the pointer.
        main_view->set_zoom(start_distance / distance * main_view->zoom);
        // The view's zoom already holds this step, so the next ratio starts here: moving from 100
        // to 200 halves the zoom, and back to 100 doubles it.
        start_distance = distance;
        break;
    }
    case kRotate: {
        offset_from_main_centre(x, y, d);
        d[0] = std::trunc(d[0]);
        d[1] = std::trunc(d[1]);
        if (d[0] == 0 && d[1] == 0)
            break;
        const double a = angle_of_offset(d);
        main_view->set_angle(main_view->angle + a - start_angle, true);
        start_angle = a;
        break;
    }
    default:
        break;
    }
}

void NaviView::release(int, int)
{
    if (main_view && drag_mode != kNone) {
        // The flag is cleared before the redraw, because a view renders in the quick quality while
        // it is set.
        main_view->navigating = 0;
        main_view->mark_all_cells_dirty();
        main_view->redraw_all();
    }
    drag_mode = kNone;
}

void NaviView::hover(int x, int y)
{
    if (host && host->control())
        host->control()->set_cursor_id(kZoneCursor[hit_test(x, y)]);
}

void NaviView::draw_view_frame()
{
    if (!pic || !main_view || !main_view->host)
        return;
    // Angle and mirrors are matched before the corners are mapped, since the mapping to navigator
    // pixels depends on them.
    if (follow_rotation) {
        if (main_view->angle != angle)
            set_angle(main_view->angle, true);
        if (main_view->mirror_x != mirror_x)
            set_mirror_x(main_view->mirror_x);
        if (main_view->mirror_y != mirror_y)
            set_mirror_y(main_view->mirror_y);
    }
    const double w = main_view->host->client_width(), h = main_view->host->client_height();
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        double p[2], s[2];
        main_view->screen_to_picture(corners[i][0], corners[i][1], p);
        picture_to_screen(p[0], p[1], s);
        frame_corners[i] = {s[0], s[1]};
    }
    for (int i = 0; i < 4; ++i)
        draw_line_quarters(frame_corners[i], frame_corners[(i + 1) % 4]);
}

void NaviView::erase_view_frame()
{
    for (int i = 0; i < 4; ++i)
        restore_line_quarters(frame_corners[i], frame_corners[(i + 1) % 4]);
}

}  // namespace paint
