#pragma once
// The images of the Qt-based canvas: thin owners of a Qt image, 24-bit RGB for RgbImage.
class QImage;

namespace kv2 {

class ImageImpl {
public:
    ImageImpl() = default;
    virtual ~ImageImpl();
    ImageImpl(const ImageImpl&) = delete;
    ImageImpl& operator=(const ImageImpl&) = delete;

    int bytes_per_pixel = 0;
    QImage* image = nullptr;
};

class Image {
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    ImageImpl* impl = nullptr;
};

class RgbImage : public Image {
public:
    RgbImage(int width, int height);

    unsigned char* pixel_ptr(int x, int y) const;
    int width() const;
    int height() const;
    // Plots a cubic Bézier curve in one colour by halving it down to single pixels. The colour's
    // three bytes land in the pixel in reverse order. Curves with a coordinate that is not
    // finite draw nothing.
    void draw_bezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                     const unsigned char* colour);

private:
    void plot_bezier(const double* x, const double* y, const unsigned char* colour);
};

// The Qt image inside, for drawing with QPainter; null for no image.
QImage* rgb_image_qimage(const RgbImage* image);

}  // namespace kv2
