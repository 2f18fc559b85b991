/*
 * Owns a Qt image through two nested owners and draws cubic curves straight into its bytes. The
 * constructor builds the chain, the destructors free it, and the accessors treat a missing link as
 * an empty image. draw_bezier screens the points once, then plot_bezier recurses and writes
 * through pixel_ptr.
 */
#include "paint/bitmap/rgb_image.h"

#include <QImage>
#include <cmath>
#include <memory>

namespace kv2 {

ImageImpl::~ImageImpl() { delete image; }

Image::~Image() { delete impl; }

RgbImage::RgbImage(int width, int height) {
    // Held by a unique_ptr until complete, so a throwing QImage allocation does not leak the
    // ImageImpl.
    auto made = std::make_unique<ImageImpl>();
    made->bytes_per_pixel = 3;
    made->image = new QImage(width, height, QImage::Format_RGB888);
    impl = made.release();
}

unsigned char* RgbImage::pixel_ptr(int x, int y) const {
    QImage* image = impl ? impl->image : nullptr;
    if (!image || image->isNull()) return nullptr;
    return image->scanLine(y) + x * 3;
}

int RgbImage::width() const { return impl && impl->image ? impl->image->width() : 0; }

int RgbImage::height() const { return impl && impl->image ? impl->image->height() : 0; }

void RgbImage::draw_bezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                           const unsigned char* colour) {
    const double x[4] = {x0, x1, x2, x3};
    const double y[4] = {y0, y1, y2, y3};
    // A NaN or infinite point would never shrink below a pixel and halve forever.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return;
    plot_bezier(x, y, colour);
}

void RgbImage::plot_bezier(const double* x, const double* y, const unsigned char* colour) {
    const int w = width();
    const int h = height();
    auto all = [](const double* v, auto test) { return test(v[0]) && test(v[1]) && test(v[2]) && test(v[3]); };
    // The curve stays within the hull of its four points, so when all lie beyond one edge nothing
    // can show and this branch ends.
    if (all(x, [](double v) { return v < 0; }) || all(y, [](double v) { return v < 0; }) ||
        all(x, [w](double v) { return v > w; }) || all(y, [h](double v) { return v > h; }))
        return;
    if (std::fabs(y[3] - y[0]) < 1 && std::fabs(x[3] - x[0]) < 1) {
        // pixel_ptr checks no range, so this test must come first; with both coordinates
        // non-negative the casts round down, 12.7 to 12.
        if (x[0] >= 0 && x[0] < w && y[0] >= 0 && y[0] < h) {
            unsigned char* p = pixel_ptr(static_cast<int>(x[0]), static_cast<int>(y[0]));
            p[0] = colour[2];
            p[1] = colour[1];
            p[2] = colour[0];
        }
        return;
    }
    // de Casteljau at t = 0.5: the first half is a0..a3, the second a3..b3.
    double ax[4], ay[4], bx[4], by[4];
    // For x = 0, 0, 8, 8: mx is 4, ax becomes 0, 0, 2, 4 and bx 4, 6, 8, 8; the shared 4 joins the
    // halves.
    const double mx = (x[1] + x[2]) / 2, my = (y[1] + y[2]) / 2;
    ax[0] = x[0], ay[0] = y[0];
    ax[1] = (x[0] + x[1]) / 2, ay[1] = (y[0] + y[1]) / 2;
    bx[2] = (x[2] + x[3]) / 2, by[2] = (y[2] + y[3]) / 2;
    bx[3] = x[3], by[3] = y[3];
    ax[2] = (ax[1] + mx) / 2, ay[2] = (ay[1] + my) / 2;
    bx[1] = (mx + bx[2]) / 2, by[1] = (my + by[2]) / 2;
    ax[3] = bx[0] = (ax[2] + bx[1]) / 2;
    ay[3] = by[0] = (ay[2] + by[1]) / 2;
    plot_bezier(ax, ay, colour);
    plot_bezier(bx, by, colour);
}

QImage* rgb_image_qimage(const RgbImage* image) { return image && image->impl ? image->impl->image : nullptr; }

}  // namespace kv2
