/*
 * Paints a picture into a widget through a grid of 64 x 64 cells. A paint event resamples the
 * cells still below the wanted level into the front image, copies them to the back image and draws
 * the back image on the widget. A resize rebuilds the images if the size changed and resets the
 * grid, which is what makes the next paint render again. The picture must be attached before the
 * renderer is built, and the renderer before a resize or paint event arrives.
 */
#include "paint/view/qcanvas_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint/bitmap/dib.h"
#include "paint/bitmap/rgb_image.h"
#include "paint/picture/pic.h"

namespace kv2 {

PicView::PicView() : impl_(std::make_unique<PicViewImpl>()) {}

// Detaches the listener while impl_ still exists, so the picture must not keep a pointer to freed
// state.
PicView::~PicView() { set_picture(nullptr); }

void PicView::set_picture(paint::Pic* picture) {
    // Setting the same picture again neither registers the listener twice nor recentres the view.
    if (picture == impl_->picture) return;
    paint::pic_remove_listener(impl_->picture, impl_.get());
    impl_->picture = picture;
    if (!picture) return;
    paint::pic_add_listener(picture, impl_.get());
    impl_->transform.centre_x = picture->width / 2;
    impl_->transform.centre_y = picture->height / 2;
}

void PicView::resize(int width, int height) {
    impl_->transform.width = width;
    impl_->transform.height = height;
    on_resize(width, height);
    // Rounds up so that a partial cell covers the remainder: a width of 100 gives 163 / 64 = 2
    // columns.
    impl_->cell_columns = (width + 63) / 64;
    impl_->cell_rows = (height + 63) / 64;
    impl_->cells.assign(static_cast<size_t>(impl_->cell_columns) * impl_->cell_rows, ViewCell{});
}

// Maps a widget point to picture coordinates: unmirror, scale about the view's middle, rotate,
// then add the centre. In an 800 x 600 view at zoom 1 with centre (500, 250), point (0, 0) gives
// (-400, -300) and so (100, -50), above the picture. sin_a and cos_a must agree with
// transform.angle, which the resampler uses for its steps.
void PicView::screen_to_picture(double x, double y, double out[2]) {
    ViewTransform& t = impl_->transform;
    if (t.mirror_x) x = t.width - x;
    if (t.mirror_y) y = t.height - y;
    if (t.zoom == 0) t.zoom = 1;
    const double dx = (x - t.width * 0.5) / t.zoom, dy = (y - t.height * 0.5) / t.zoom;
    out[0] = impl_->cos_a * dx - impl_->sin_a * dy + t.centre_x;
    out[1] = impl_->sin_a * dx + impl_->cos_a * dy + t.centre_y;
}

ViewCell* PicView::cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= impl_->cell_columns || row >= impl_->cell_rows) return nullptr;
    return &impl_->cells[static_cast<size_t>(row) * impl_->cell_columns + column];
}

Renderer::Renderer(PicView* view) : view_(view) { match_images(); }

// Defined here because the unique_ptr members need the complete RgbImage type to delete it.
Renderer::~Renderer() = default;

void Renderer::match_images() {
    if (!view_->picture() || !view_->can_render()) return;
    const int w = view_->width(), h = view_->height();
    if (w == image_width_ && h == image_height_) return;
    front_.reset();
    back_.reset();
    front_ = std::make_unique<RgbImage>(w, h);
    back_ = std::make_unique<RgbImage>(w, h);
    image_width_ = w;
    image_height_ = h;
}

void Renderer::render_cell(int column, int row, int level) {
    ViewCell* c = view_->cell(column, row);
    if (!c || c->rendered >= level) return;
    if (front_ && view_->picture()) {
        double p[2];
        // Comes before the transform is read below, because it replaces a zoom of 0 with 1 and the
        // resampler divides by zoom.
        view_->screen_to_picture(column * 64.0, row * 64.0, p);
        resample_bilinear(*view_->picture(), *front_, view_->transform(), p[0], p[1], column * 64, row * 64, 64, 64);
    }
    // The level is recorded even when nothing could be drawn, so the cell is not tried again until
    // the grid is reset.
    c->rendered = level;
}

void Renderer::full_paint(QPainter& painter) {
    if (!front_) painter.fillRect(0, 0, view_->width(), view_->height(), QColor(187, 187, 187, 255));
    paint_area(0, 0, view_->width(), view_->height());
    if (back_) painter.drawImage(0, 0, *rgb_image_qimage(back_.get()), 0, 0, view_->width(), view_->height());
}

void Renderer::paint_area(int x, int y, int w, int h) {
    // The last column is inclusive and clamped to the grid: x = 0, w = 128 gives 2, cut to 1 in a
    // two-column grid.
    const int c0 = std::max(0, x / 64), c1 = std::min(view_->cell_columns() - 1, (x + w) / 64);
    const int r0 = std::max(0, y / 64), r1 = std::min(view_->cell_rows() - 1, (y + h) / 64);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) render_cell(c, r, 3);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            ViewCell* cell = view_->cell(c, r);
            if (cell->rendered <= cell->blitted) continue;
            copy_block(c * 64, r * 64, 64, 64);
            cell->blitted = cell->rendered;
        }
}

void Renderer::copy_block(double x, double y, int w, int h) {
    if (w <= 0 || h <= 0 || !front_ || !back_) return;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const int iw = std::min(front_->width(), back_->width()), ih = std::min(front_->height(), back_->height());
    if (x0 + w <= 0 || y0 + h <= 0 || x0 >= iw || y0 >= ih) return;
    // The far edges are taken before the near ones are clamped: x0 = -10, w = 64 ends at 54, not
    // 64.
    const int x1 = std::min(x0 + w, iw), y1 = std::min(y0 + h, ih);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    for (int r = y0; r < y1; ++r) std::memcpy(back_->pixel_ptr(x0, r), front_->pixel_ptr(x0, r), static_cast<size_t>(x1 - x0) * 3);
}

void resample_bilinear(const paint::Pic& picture, RgbImage& image, const ViewTransform& t, double px, double py,
                       int x0, int y0, int width, int height) {
    const paint::c_dib24* composite = picture.composite_dib();
    if (!composite) return;
    const int x_end = std::min(image.width(), x0 + width), y_end = std::min(image.height(), y0 + height);
    // Steps are 16.16 fixed point: at zoom 2 and angle 0, du_x is 32768, half a picture pixel per
    // screen pixel.
    int64_t du_x = static_cast<int64_t>(std::cos(t.angle) / t.zoom * 65536);
    int64_t dv_x = static_cast<int64_t>(std::sin(t.angle) / t.zoom * 65536);
    int64_t du_y = static_cast<int64_t>(std::cos(t.angle + M_PI / 2) / t.zoom * 65536);
    int64_t dv_y = static_cast<int64_t>(std::sin(t.angle + M_PI / 2) / t.zoom * 65536);
    // The start point is already mirrored by the caller, so only the walking direction flips.
    if (t.mirror_x) du_x = -du_x, dv_x = -dv_x;
    if (t.mirror_y) du_y = -du_y, dv_y = -dv_y;
    const uint64_t u_max = static_cast<uint64_t>(picture.width) << 16, v_max = static_cast<uint64_t>(picture.height) << 16;
    int64_t row_u = static_cast<int64_t>(px * 65536), row_v = static_cast<int64_t>(py * 65536);
    for (int y = y0; y < y_end; ++y, row_u += du_y, row_v += dv_y) {
        unsigned char* out = image.pixel_ptr(x0, y);
        int64_t u = row_u, v = row_v;
        for (int x = x0; x < x_end; ++x, u += du_x, v += dv_x, out += 3) {
            // A negative position becomes huge when cast to unsigned, so one comparison catches
            // both sides.
            if (static_cast<uint64_t>(u) >= u_max || static_cast<uint64_t>(v) >= v_max) {
                out[0] = out[1] = out[2] = 127;
                continue;
            }
            const int X = static_cast<int>(u >> 16), Y = static_cast<int>(v >> 16);
            // The top eight fraction bits are the weights: u = 0x18000, or 1.5, gives X = 1 and fx
            // = 128.
            const int fx = static_cast<int>((u >> 8) & 255), fy = static_cast<int>((v >> 8) & 255);
            const unsigned char* p00 = composite->pixel_ptr(X + 1, Y + 1);
            const unsigned char* p01 = composite->pixel_ptr(X + 1, Y + 2);
            const int w00 = (255 - fx) * (255 - fy), w10 = fx * (255 - fy), w01 = (255 - fx) * fy, w11 = fx * fy;
            // The weights sum to 255 * 255 = 65025, so four samples of 255 give 253. Index 2 - k
            // reverses the channel order between composite and image.
            for (int k = 0; k < 3; ++k)
                out[2 - k] = static_cast<unsigned char>((p00[k] * w00 + p00[3 + k] * w10 + p01[k] * w01 + p01[3 + k] * w11) >> 16);
        }
    }
}

QCanvasView::QCanvasView(paint::Pic* picture) {
    // The renderer's constructor creates its images only if a picture is already set.
    set_picture(picture);
    renderer = new Renderer(this);
}

QCanvasView::~QCanvasView() { delete renderer; }

void QCanvasView::on_resize(int, int) { renderer->on_view_resize(); }

void QCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    renderer->full_paint(painter);
}

// The qualified name selects the grid's resize, as QWidget has a resize of its own.
void QCanvasView::resizeEvent(QResizeEvent* event) { PicView::resize(event->size().width(), event->size().height()); }

}  // namespace kv2
