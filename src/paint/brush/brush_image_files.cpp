#include "paint/brush/brush_image_files.h"

#include "paint/base/file_util.h"
#include "paint/base/utility.h"
#include "paint/bitmap/dib.h"
#include "paint/brush/brush_params.h"
#include "platform/cp932.h"

#include <QImage>
#include <QString>

#include <cstring>
#include <utility>

namespace paint {

namespace {

QString native(const std::string& path) { return QString::fromStdString(kvplatform::to_native_path(path)); }

QImage read_image(const std::string& path) {
    if (!file_exists(path)) return QImage();
    QImage image(native(path));
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return QImage();
    return image.convertToFormat(QImage::Format_RGB888);
}

// Qt rows are top-down red, green, blue; the picture's are bottom-up blue, green, red.
bool to_dib(const QImage& image, c_dib24& out) {
    if (image.isNull() || !out.create(image.width(), image.height())) return false;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* src = image.constScanLine(y);
        unsigned char* dst = out.pixel_ptr(0, y);
        for (int x = 0; x < image.width(); ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

QImage from_dib(const c_dib24& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    if (image.isNull()) return image;
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* src = picture.pixel_ptr(0, y);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < picture.width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return image;
}

QImage resized(const QImage& image, int w, int h) {
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool qt_load(const std::string& path, c_dib24& out) { return to_dib(read_image(path), out); }

bool qt_load_fit(const std::string& path, int size, c_dib24& out) {
    const QImage image = read_image(path);
    if (image.isNull()) return false;
    const int64_t w = image.width(), h = image.height(), m = std::min(w, h);
    const int64_t uw = size * w / m, uh = size * h / m;
    if ((w < size || h < size) && uw < 2000 && uh < 2000)
        return to_dib(resized(image, static_cast<int>(uw), static_cast<int>(uh)), out);
    const double d = static_cast<double>(std::max(w, h));
    const double limit = 1.5 * max_brush_size();
    if (d > limit) {
        const int nw = static_cast<int>(w * limit / d), nh = static_cast<int>(h * limit / d);
        if (nw != w) return to_dib(resized(image, nw, nh), out);
    }
    return to_dib(image, out);
}

std::unique_ptr<c_dib24> qt_resample(const c_dib24* source, int width, int height) {
    if (!source) return nullptr;
    auto result = std::make_unique<c_dib24>();
    if (width <= 0 || height <= 0 || source->width <= 0 || source->height <= 0) return result;
    if (!to_dib(resized(from_dib(*source), width, height), *result)) return std::make_unique<c_dib24>();
    return result;
}

bool qt_save(const std::string& path, const c_dib24* picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0) return false;
    const std::string ext = to_lower(extract_file_ext(path));
    const char* format = ext == ".bmp" ? "BMP" : ext == ".png" ? "PNG" : ext == ".jpg" || ext == ".jpeg" ? "JPEG" : nullptr;
    if (!format) return false;
    return from_dib(*picture).save(native(path), format, 90);
}

c_brush_image_files defaults() { return {qt_load, qt_load_fit, qt_resample, qt_save}; }

c_brush_image_files& in_use() {
    static c_brush_image_files files = defaults();
    return files;
}

}  // namespace

const c_brush_image_files& brush_image_files() { return in_use(); }

c_brush_image_files set_brush_image_files(c_brush_image_files files) {
    const c_brush_image_files standard = defaults();
    if (!files.load) files.load = standard.load;
    if (!files.load_fit) files.load_fit = standard.load_fit;
    if (!files.resample) files.resample = standard.resample;
    if (!files.save) files.save = standard.save;
    return std::exchange(in_use(), std::move(files));
}

}  // namespace paint
