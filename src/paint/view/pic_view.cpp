/*
 * Keeps the mapping between a window and a picture (centre, zoom, angle, mirrors) and brings the
 * window up to date when it changes. New values are stored first, then the 64 x 64 pixel cells are
 * marked stale and repainted, and on_view_changed passes the news on. Operations anchored at a
 * window point note the picture point under it, change zoom, angle or mirror, and let keep_point
 * move the centre to match. scroll_by and pan_by can shift pixels already drawn and render just
 * the uncovered parts. Two shared registries hold the current view of a picture and the views
 * alive.
 */
#include "paint/view/pic_view.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/seams/zoom_steps.h"
#include "paint/view/view_host.h"
#include "paint/view/view_kernels.h"
#include "paint/view/view_services.h"
#include "platform/win32_gdi.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

constexpr double kTwoPi = 2 * M_PI;

// Gives a picture at most one current view. The pointers are borrowed, so ~PicView and set_picture
// take their own entry out before it can dangle.
std::map<const Pic*, PicView*>& current_views() {
    static std::map<const Pic*, PicView*> views;
    return views;
}

// Every view alive, so that a dying view leaves no other view linked to it.
std::vector<PicView*>& live_views() {
    static std::vector<PicView*> views;
    return views;
}

// An angle taken as no rotation: beyond the far angle, or not a number.
bool far_angle(double angle) { return !(std::fabs(angle) <= kFarViewAngle); }

// Tenths of a degree of the requested angle; 0 for an angle taken as no rotation.
int32_t tenths_of(double angle) { return far_angle(angle) ? 0 : static_cast<int32_t>(angle * 3600 / kTwoPi); }

// A centre coordinate the view can hold; one that is not a number keeps the current one.
double bounded_centre(double requested, double current) {
    // Comparisons with a NaN are false, so it would pass through max and min unclamped.
    if (std::isnan(requested)) return current;
    return std::min(std::max(requested, -kFarViewCentre), kFarViewCentre);
}

// A zoom of set_view: clamped to its range; one that is not a number keeps the current one.
double view_zoom(double requested, double current) {
    if (std::isnan(requested)) return current;
    return std::min(std::max(requested, kMinViewZoom), kMaxViewZoom);
}

// Whole window pixels of a scroll by -d (truncated), within the farthest scroll; 0 for no number.
int whole_pixels(double d) {
    if (std::isnan(d)) return 0;
    // Clamped before the cast, because converting a double outside int's range is undefined.
    // Within the limit, a d of 12.7 gives -12.
    return static_cast<int>(std::min(std::max(-d, -kFarViewScroll), kFarViewScroll));
}

// The x and y extents of a w x h rectangle turned by the angle.
void rotated_extents(double w, double h, double angle, double* ex, double* ey) {
    const double c = std::cos(angle), s = std::sin(angle);
    // The four corners turned about the origin. A 400 x 300 rectangle at 90 degrees has x values
    // 0, 0, -300, -300 and y values 0, 400, 400, 0, so its extents are 300 x 400.
    const double xs[4] = {0, w * c, w * c - h * s, -h * s};
    const double ys[4] = {0, w * s, w * s + h * c, h * c};
    *ex = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    *ey = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
}

// A delta of rotation turns the other way unless exactly one mirror flag is set.
double signed_rotation(double delta, bool mirror_x, bool mirror_y) { return mirror_x != mirror_y ? delta : -delta; }

}  // namespace

PicView* pic_current_view(const Pic* picture) {
    // Uses find, since operator[] would add a null entry for a picture that has no view.
    const auto it = current_views().find(picture);
    return it == current_views().end() ? nullptr : it->second;
}

void set_pic_current_view(const Pic* picture, PicView* view) {
    if (view) current_views()[picture] = view;
    else current_views().erase(picture);
}

bool is_selection_tool(int32_t tool) { return tool == 5 || tool == 6 || tool == 7 || tool == 35; }

// Shifts to the centre, turns by the negative angle, scales, moves to the window's middle and
// mirrors last. With width 800, zoom 2, no rotation and centre 100, picture x 150 lands on 2 * 50
// + 400 = 500, or on 300 when mirrored.
void c_view_transform::picture_to_screen(double x, double y, double out[2]) const {
    const double dx = x - centre_x, dy = y - centre_y;
    out[0] = zoom * (cos_neg_angle * dx - sin_neg_angle * dy) + width * 0.5;
    out[1] = zoom * (sin_neg_angle * dx + cos_neg_angle * dy) + height * 0.5;
    if (mirror_x) out[0] = width - out[0];
    if (mirror_y) out[1] = height - out[1];
}

void c_view_transform::screen_to_picture(double x, double y, double out[2]) {
    // The inverse has to run backwards, so the mirrors come off first: 300 becomes 500, then (500
    // - 400) / 2 + 100 = 150.
    if (mirror_x) x = width - x;
    if (mirror_y) y = height - y;
    // Writes the stored zoom, not a local copy, which is why this method is not const.
    if (zoom == 0) zoom = 1;
    const double u = (x - width * 0.5) / zoom, v = (y - height * 0.5) / zoom;
    out[0] = cos_angle * u - sin_angle * v + centre_x;
    out[1] = sin_angle * u + cos_angle * v + centre_y;
}

void c_view_transform::scroll_by(double dx, double dy) {
    double q0[2], q1[2];
    screen_to_picture(0, 0, q0);
    // The difference of two mapped points turns a pixel offset into a picture offset with
    // rotation, zoom and mirrors included. At zoom 2, unrotated and unmirrored, a dx of 10 maps
    // -10 pixels to -5, so the centre goes left and the content right.
    screen_to_picture(whole_pixels(dx), whole_pixels(dy), q1);
    centre_x = bounded_centre(centre_x + q1[0] - q0[0], centre_x);
    centre_y = bounded_centre(centre_y + q1[1] - q0[1], centre_y);
}

PicView::PicView(view_host* host, Pic* picture) : PicListener("pic_view"), host(host) {
    // A host without a parent gets no buffers here, so scroll_by and pan_by have to cope with a
    // null render_buffer.
    if (host && host->has_parent()) {
        render_buffer = std::make_unique<c_dib24>();
        display_buffer = std::make_unique<c_dib24>();
        render_buffer->create(host->client_width(), host->client_height());
        display_buffer->create(host->client_width(), host->client_height());
    }
    set_picture(picture);
    build_weight_table(weight_table, zoom);
    // Registered last: a constructor that throws runs no destructor, so an earlier entry would
    // stay behind.
    live_views().push_back(this);
}

PicView::~PicView() {
    auto& views = live_views();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    for (PicView* view : views)
        if (view->linked_view == this) view->linked_view = nullptr;
    view_frame_followed_view_closed(this);
    // Another view may have become the picture's current one meanwhile, and its entry must stay.
    if (pic_current_view(pic) == this) set_pic_current_view(pic, nullptr);
    pic_remove_listener(pic, this);
}

void PicView::on_view_changed() { on_view_transform_changed(this); }

void PicView::updated() {
    if (pic && pic_current_view(pic) == this) refresh_after_recomposite();
}

void PicView::resized(Pic* picture) {
    if (picture != pic || !pic) return;
    // One version per tile of the resized grid, all back to 0. Casting before multiplying makes
    // the product a size_t.
    tile_versions.assign(static_cast<size_t>(pic->cols) * pic->rows, 0);
    resume_row = 0;
    redraw_all();
}

void PicView::on_message(std::string text) {
    if (text != "ruler_off") return;
    guide_path.reset();
    temp_path.reset();
    clear_canvas_path();
    // Sets needs_blit alone: the cells are copied to the window again without being marked for a
    // new render.
    mark_all_cells_for_blit();
}

void PicView::set_picture(Pic* picture) {
    if (picture == pic) return;
    // Leaving the old picture has to happen while pic still points to it. The new picture gets
    // this view as a listener but not as its current view.
    if (pic && pic_current_view(pic) == this) set_pic_current_view(pic, nullptr);
    pic_remove_listener(pic, this);
    pic = picture;
    tile_versions.clear();
    resume_row = 0;
    if (pic) {
        tile_versions.assign(static_cast<size_t>(pic->cols) * pic->rows, 0);
        pic_add_listener(pic, this);
        centre_x = rot_symmetry_centre_x = pic->width / 2;
        centre_y = rot_symmetry_centre_y = pic->height / 2;
    }
    if (host && host->window()) InvalidateRect(host->window(), nullptr, FALSE);
}

void PicView::resize_buffers(int w, int h) {
    if (w == width && h == height && !render_buffer) return;
    render_buffer = std::make_unique<c_dib24>();
    display_buffer = std::make_unique<c_dib24>();
    render_buffer->create(w, h);
    display_buffer->create(w, h);
    width = w;
    height = h;
    // Rounds up so that a partly covered cell counts: 800 pixels give 863 / 64 = 13 columns, the
    // last one half used.
    cell_columns = (w + 63) / 64;
    cell_rows = (h + 63) / 64;
    cells.assign(static_cast<size_t>(cell_columns) * cell_rows, view_cell{});
    mark_all_cells_dirty();
    repaint();
    on_view_changed();
}

void PicView::redraw_all() {
    mark_all_cells_dirty();
    repaint();
}

void PicView::screen_to_picture(double x, double y, double out[2]) {
    if (zoom == 0) zoom = 1;
    screen_to_picture_at(x, y, zoom, angle, out);
}

// Maps with a zoom and angle that need not be the view's own, and leaves the view unchanged: a
// zero z becomes 1 in the local copy only.
void PicView::screen_to_picture_at(double x, double y, double z, double a, double out[2]) const {
    if (mirror_x) x = width - x;
    if (mirror_y) y = height - y;
    if (z == 0) z = 1;
    // The cached pair belongs to exactly the stored angle, because normalise_angle sets them
    // together; another angle needs its own sine and cosine.
    const double cs = a == angle ? cos_angle : std::cos(a), sn = a == angle ? sin_angle : std::sin(a);
    const double u = (x - width * 0.5) / z, v = (y - height * 0.5) / z;
    out[0] = cs * u - sn * v + centre_x;
    out[1] = sn * u + cs * v + centre_y;
}

void PicView::picture_to_screen(double x, double y, double out[2]) const {
    c_view_transform t;
    get_transform(t);
    t.picture_to_screen(x, y, out);
}

void PicView::get_transform(c_view_transform& out) const {
    out.width = width;
    out.height = height;
    out.zoom = zoom;
    out.mirror_x = mirror_x;
    out.mirror_y = mirror_y;
    out.cos_angle = cos_angle;
    out.sin_angle = sin_angle;
    out.cos_neg_angle = cos_neg_angle;
    out.sin_neg_angle = sin_neg_angle;
    out.centre_x = centre_x;
    out.centre_y = centre_y;
}

void PicView::normalise_angle(double requested) {
    double a = requested;
    // Keeps the loops below short. For a huge value, subtracting a full turn may not change the
    // double at all, and the loop would never end.
    if (far_angle(a)) a = 0;
    while (a < 0) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
    // Snaps to 0 within half a degree either side, so 0.3 and 359.8 degrees both become 0. The
    // sines and cosines are taken after this and match the stored angle.
    if (std::fabs(a) < M_PI / 360 || std::fabs(kTwoPi - a) < M_PI / 360) a = 0;
    angle = a;
    cos_angle = std::cos(a);
    sin_angle = std::sin(a);
    cos_neg_angle = std::cos(-a);
    sin_neg_angle = std::sin(-a);
}

void PicView::zoom_changed() {
    mark_all_cells_dirty();
    // The table is built for one zoom value, so a change of zoom has to pass through here before
    // the next render.
    build_weight_table(weight_table, zoom);
}

void PicView::set_view(double cx, double cy, double z, double a, bool redraw) {
    // Taken from the request, even if nothing else changes, and truncated: -45.05 degrees is kept
    // as -450 although angle itself becomes 314.95 degrees.
    angle_tenths = tenths_of(a);
    z = view_zoom(z, zoom);
    cx = bounded_centre(cx, centre_x);
    cy = bounded_centre(cy, centre_y);
    if (cx == centre_x && cy == centre_y && z == zoom && a == angle) return;
    apply_view(cx, cy, z, a, redraw);
}

// Expects centre and zoom already bounded, as both callers do. Angle and weight table must be
// settled before redraw_all uses them; without redraw the cells just stay marked.
void PicView::apply_view(double cx, double cy, double z, double a, bool redraw) {
    centre_x = cx;
    centre_y = cy;
    zoom = z;
    normalise_angle(a);
    zoom_changed();
    if (redraw) redraw_all();
    on_view_changed();
    last_change_time = timeGetTime();
}

// Zooms about the window's middle, since the centre stays. It marks cells but does not repaint,
// and it reports a change even when the clamped zoom equals the old one.
void PicView::set_zoom(double z) {
    if (z == 0 || !std::isfinite(z)) return;
    z = std::min(std::max(z, kMinFreeZoom), kMaxFreeZoom);
    if (z != zoom) {
        zoom = z;
        zoom_changed();
    }
    on_view_changed();
    last_change_time = timeGetTime();
}

// Moves the centre by the distance the picture point under p has drifted from q1. With width 800,
// centre 100 and p at 600, zoom 1 gives q1 = 300; at zoom 2 the same pixel shows 200, so the
// centre becomes 100 - (200 - 300) = 200, and 300 is under p again.
void PicView::keep_point(const double q1[2], const double p[2], bool redraw) {
    double q2[2];
    screen_to_picture(p[0], p[1], q2);
    // set_view with the stored angle: its tenths are those of the angle as it now stands. The
    // whole update runs even when the centre stays, as when p is the window centre.
    angle_tenths = tenths_of(angle);
    const double cx = bounded_centre(centre_x - (q2[0] - q1[0]), centre_x);
    const double cy = bounded_centre(centre_y - (q2[1] - q1[1]), centre_y);
    apply_view(cx, cy, view_zoom(zoom, zoom), angle, redraw);
}

void PicView::zoom_at(double z, const double p[2]) {
    if (z == 0 || z == zoom || std::isnan(z)) return;
    double q1[2];
    // Has to be read while the old zoom is still in place; afterwards the anchor would be lost.
    screen_to_picture(p[0], p[1], q1);
    zoom = z;
    keep_point(q1, p, true);
}

void PicView::zoom_in_at(int x, int y) {
    const double p[2] = {double(x), double(y)};
    zoom_at(next_zoom_step(zoom), p);
}

void PicView::zoom_out_at(int x, int y) {
    const double p[2] = {double(x), double(y)};
    zoom_at(prev_zoom_step(zoom), p);
}

void PicView::zoom_in() { set_zoom(next_zoom_step(zoom)); }
void PicView::zoom_out() { set_zoom(prev_zoom_step(zoom)); }

void PicView::set_angle(double a, bool redraw) {
    angle_tenths = tenths_of(a);
    apply_angle(a, redraw);
}

void PicView::apply_angle(double a, bool redraw) {
    normalise_angle(a);
    // Without redraw only the angle and its cached sines change. No cell is marked and nobody is
    // told, which leaves both to the caller.
    if (!redraw) return;
    redraw_all();
    on_view_changed();
}

void PicView::set_angle_tenths(int tenths) {
    // Stored as given: going back through tenths_of would truncate, and rounding in the radians
    // could cost a tenth.
    angle_tenths = tenths;
    apply_angle(tenths * kTwoPi / 3600, true);
}

void PicView::rotate_by(double delta) { set_angle(angle + signed_rotation(delta, mirror_x, mirror_y), true); }

void PicView::rotate_about(double delta, const double p[2]) {
    const double d = signed_rotation(delta, mirror_x, mirror_y);
    double q1[2];
    screen_to_picture(p[0], p[1], q1);
    // Changes the angle without drawing, because keep_point repaints once the centre is right.
    normalise_angle(angle + d);
    keep_point(q1, p, true);
}

void PicView::set_mirror_x(bool m) {
    if (mirror_x == m) return;
    // Flips about the window's middle, so the centre needs no correction. The _about variants flip
    // first and then shift the centre.
    mirror_x = m;
    redraw_all();
    on_view_changed();
}

void PicView::set_mirror_y(bool m) {
    if (mirror_y == m) return;
    mirror_y = m;
    redraw_all();
    on_view_changed();
}

void PicView::set_mirror_x_about(bool m, const double p[2]) {
    if (mirror_x == m) return;
    double q1[2];
    screen_to_picture(p[0], p[1], q1);
    mirror_x = m;
    // With width 800, zoom 1, no rotation and centre 100, p at 600 shows 300. Flipped, it shows
    // -100, so the centre moves to 100 + 400 = 500 and 300 is back under p.
    keep_point(q1, p, true);
}

void PicView::set_mirror_y_about(bool m, const double p[2]) {
    if (mirror_y == m) return;
    double q1[2];
    screen_to_picture(p[0], p[1], q1);
    mirror_y = m;
    keep_point(q1, p, true);
}

bool PicView::dragged_centre(double dx, double dy, double out[2], bool add_difference) {
    if (!pic) return false;
    const int f = whole_pixels(dx), g = whole_pixels(dy);
    // A drag of less than a whole pixel either way, such as 0.6, counts as no move, and out is
    // left unset.
    if (f == 0 && g == 0) return false;
    double q0[2], q1[2];
    screen_to_picture(0, 0, q0);
    screen_to_picture(f, g, q1);
    // Both forms give the same sum but add in a different order, so they can differ in the last
    // bits. scroll_by uses the second, pan_by and shift_centre_by the first.
    if (add_difference) {
        out[0] = centre_x + (q1[0] - q0[0]);
        out[1] = centre_y + (q1[1] - q0[1]);
        return true;
    }
    out[0] = centre_x + q1[0] - q0[0];
    out[1] = centre_y + q1[1] - q0[1];
    return true;
}

void PicView::scroll_by(double dx, double dy) {
    double centre[2];
    if (!dragged_centre(dx, dy, centre)) return;
    const int f = whole_pixels(dx), g = whole_pixels(dy);
    double cx = centre[0], cy = centre[1];
    // Drawn pixels are reused only while the new centre lies inside the picture. Otherwise it is
    // clamped to the edge below and everything is drawn afresh.
    if (cx >= 0 && cx < pic->width && cy >= 0 && cy < pic->height) {
        centre_x = cx;
        centre_y = cy;
        if (selection_outline_visible()) return redraw_all();
        if (!render_buffer || suspended) {
            mark_all_cells_dirty();
            return on_view_changed();
        }
        // f and g are the negated drag, so negating them again moves the content along with it.
        render_buffer->scroll(-f, -g);
        if (host && host->window()) {
            HDC dc = GetDC(host->window());
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, render_buffer->bitmap);
            BitBlt(dc, 0, 0, render_buffer->width, render_buffer->height, mem, 0, 0, SRCCOPY);
            // The bitmap outlives this DC, so it is deselected before the DC is deleted.
            SelectObject(mem, old);
            DeleteDC(mem);
            ReleaseDC(host->window(), dc);
        }
        const int wb = render_buffer->width, hb = render_buffer->height;
        const auto strip = [this](int x, int y, int w, int h) {
            mark_screen_rect_dirty(x, y, w, h);
            update_rect(x, y, w, h, 0);
        };
        // A positive f moves the content left and uncovers the right edge; a negative one uncovers
        // the left.
        if (f > 0) strip(wb - f, 0, f, hb);
        if (f < 0) strip(0, 0, -f, hb);
        // Leaves out the columns the first strip has covered. In a buffer 800 wide, f = 10 gives
        // x0 = 0 and f = -10 gives x0 = 10, with w2 = 790 both times.
        const int x0 = f < 0 ? -f : 0, w2 = (f > 0 ? wb - f : wb) - x0;
        if (g > 0) strip(x0, hb - g, w2, hb);
        if (g < 0) strip(x0, 0, w2, -g);
        on_view_changed();
        return;
    }
    cx = std::min<double>(std::max(cx, 0.0), pic->width);
    cy = std::min<double>(std::max(cy, 0.0), pic->height);
    // Already held at the edge, so dragging further outwards costs no redraw.
    if (cx == centre_x && cy == centre_y) return;
    centre_x = cx;
    centre_y = cy;
    mark_all_cells_dirty();
    repaint();
    on_view_changed();
}

void PicView::pan_by(double dx, double dy) {
    double centre[2];
    if (!dragged_centre(dx, dy, centre, true)) return;
    // Unlike scroll_by, this lets the centre leave the picture, up to the farthest centre the view
    // can hold.
    centre[0] = bounded_centre(centre[0], centre_x);
    centre[1] = bounded_centre(centre[1], centre_y);
    if (centre[0] == centre_x && centre[1] == centre_y) return;
    centre_x = centre[0];
    centre_y = centre[1];
    if (selection_outline_visible()) return redraw_all();
    HWND window = host ? host->window() : nullptr;
    if (!window || !render_buffer) {
        mark_all_cells_dirty();
        return on_view_changed();
    }
    const int f = whole_pixels(dx), g = whole_pixels(dy);
    // ScrollWindowEx fills an existing region with the area it uncovers, so an empty one is made
    // first and deleted after the loop.
    HRGN exposed = CreateRectRgn(0, 0, 0, 0);
    ScrollWindowEx(window, -f, -g, nullptr, nullptr, exposed, nullptr, 0);
    for (int y = 0; y < height; y += 32)
        for (int x = 0; x < width; x += 32) {
            const RECT block{x, y, x + 32, y + 32};
            // Renders just the blocks that touch the uncovered area. In a window 800 wide, f = 10
            // bares x 790 to 799, which is the single block column starting at 768.
            if (!RectInRegion(exposed, &block)) continue;
            render_rect(x, y, 32, 32, false);
            copy_to_display(x, y, 32, 32);
            blit_display_rect(x, y, 32, 32, nullptr);
        }
    DeleteObject(exposed);
    on_view_changed();
}

void PicView::cursor_client_pos(int out[2]) const {
    // Stays at 0, 0 when there is no window to measure against.
    POINT p{0, 0};
    HWND window = host ? host->window() : nullptr;
    if (window) {
        GetCursorPos(&p);
        ScreenToClient(window, &p);
    }
    out[0] = p.x;
    out[1] = p.y;
}

void PicView::shift_centre_by(double dx, double dy) {
    double centre[2];
    if (!dragged_centre(dx, dy, centre, true)) return;
    const double cx = std::min<double>(std::max(centre[0], 0.0), pic->width);
    const double cy = std::min<double>(std::max(centre[1], 0.0), pic->height);
    if (cx == centre_x && cy == centre_y) return;
    centre_x = cx;
    centre_y = cy;
    // Marks the cells but does not repaint; the caller decides when to draw.
    mark_all_cells_dirty();
    on_view_changed();
}

void PicView::fit_to_window() {
    if (!pic || !host) return;
    // The smaller ratio lets both sides fit: a 1600 x 600 picture in an 800 x 600 window gets
    // min(1, 0.5) = 0.5.
    const double z = std::min(double(host->client_height()) / pic->height, double(host->client_width()) / pic->width);
    set_view(pic->width / 2, pic->height / 2, z, 0, true);
}

void PicView::fit_to_window_rotated() {
    if (!pic || !host) return;
    double ex, ey;
    // A turned picture needs the room of its bounding box, so the ratios use those extents in
    // place of its own width and height.
    rotated_extents(pic->width, pic->height, angle, &ex, &ey);
    set_view(pic->width / 2, pic->height / 2, std::min(host->client_height() / ey, host->client_width() / ex), angle, true);
}

bool PicView::is_fit() const {
    if (!pic || !host) return false;
    const double z = std::min(double(host->client_height()) / pic->height, double(host->client_width()) / pic->width);
    // Exact comparison of doubles works because fit_to_window stores the results of these same
    // expressions. Change the two together.
    return centre_x == pic->width / 2 && centre_y == pic->height / 2 && angle == 0 && zoom == z;
}

bool PicView::is_fit_rotated() const {
    if (!pic || !host) return false;
    double ex, ey;
    rotated_extents(pic->width, pic->height, angle, &ex, &ey);
    return centre_x == pic->width / 2 && centre_y == pic->height / 2 &&
           zoom == std::min(host->client_height() / ey, host->client_width() / ex);
}

void PicView::set_bool_option(uint8_t& option, bool on) {
    if (option == uint8_t(on)) return;
    option = on;
    redraw_all();
}

void PicView::set_smoothing(bool on) { set_bool_option(smoothing, on); }
void PicView::set_quick_supersampling(bool on) { set_bool_option(quick_supersampling, on); }
void PicView::set_high_quality_pass(bool on) { set_bool_option(high_quality_pass, on); }

void PicView::set_tool_mode(int32_t tool) {
    // It is enough that the old or the new tool is a selection tool, so going from 5 to 6 redraws
    // too.
    const bool tint_changes = tool != tool_id && (is_selection_tool(tool) || is_selection_tool(tool_id));
    tool_id = tool;
    if (!tint_changes) return;
    mark_all_cells_dirty();
    // Without a window the cells keep their marks for a later repaint.
    if (host && host->window()) redraw_all();
}

void PicView::mark_all_cells_dirty() {
    for (view_cell& c : cells) c.needs_render = c.needs_refine = 1;
}

namespace {

// The cells covering a window rectangle; x + w itself is included.
struct cell_range {
    int c0, c1, r0, r1;
};

cell_range covered(int x, int y, int w, int h, int columns, int rows) {
    // Including x + w can take in one cell more than needed: x = 0, w = 64 covers columns 0 and 1.
    // A rectangle beyond the right or bottom edge gives a first index above the last, and the
    // callers' loops do nothing.
    return {std::max(0, x / 64), std::min(columns - 1, (x + w) / 64), std::max(0, y / 64), std::min(rows - 1, (y + h) / 64)};
}

}  // namespace

void PicView::mark_screen_rect_dirty(int x, int y, int w, int h) {
    const cell_range r = covered(x, y, w, h, cell_columns, cell_rows);
    for (int row = r.r0; row <= r.r1; ++row)
        for (int col = r.c0; col <= r.c1; ++col) cell(col, row)->needs_render = cell(col, row)->needs_refine = 1;
}

void PicView::mark_screen_rect_for_blit(int x, int y, int w, int h, bool redraw) {
    const cell_range r = covered(x, y, w, h, cell_columns, cell_rows);
    for (int row = r.r0; row <= r.r1; ++row)
        for (int col = r.c0; col <= r.c1; ++col) cell(col, row)->needs_blit = 1;
    if (redraw) repaint();
}

void PicView::mark_all_cells_for_blit() {
    for (view_cell& c : cells) c.needs_blit = 1;
    repaint();
}

}  // namespace paint
