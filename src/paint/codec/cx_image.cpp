/*
 * Wraps one owned CxImage and mirrors its size, stride and alpha presence in plain fields, from
 * which pixel addresses are computed. The sized constructor and load() end in refresh(), which
 * takes those values over; pixel_ptr relies on them, so they must match the image at the time of
 * the call. The file type comes from the extension alone and decides which codec load() and save()
 * ask for.
 */
#include "paint/codec/cx_image.h"

#include "paint/base/file_util.h"
#include "paint/base/utility.h"
#include "paint/codec/cximage.h"

namespace paint {

uint32_t image_type_from_path(const std::string& path) {
    std::string ext = to_lower(extract_file_ext(path));
    if (ext == ".jpg" || ext == ".jpeg") return CXIMAGE_FORMAT_JPG;
    if (ext == ".png") return CXIMAGE_FORMAT_PNG;
    if (ext == ".bmp") return CXIMAGE_FORMAT_BMP;
    return CXIMAGE_FORMAT_UNKNOWN;
}

cx_image::cx_image() : image(new CxImage(CXIMAGE_FORMAT_UNKNOWN)) {}

cx_image::cx_image(int w, int h, int bits_per_pixel) : image(new CxImage(w, h, static_cast<uint32_t>(bits_per_pixel), 0)) {
    refresh();
}

cx_image::~cx_image() = default;

void cx_image::refresh() {
    width = image->IsValid() ? image->GetWidth() : 0;
    height = image->IsValid() ? image->GetHeight() : 0;
    stride = static_cast<int32_t>(image->GetRowStride());
    bytes_per_pixel = 3;
    pixel_step = 3;
    alpha_step = image->HasAlpha() ? 1 : 0;
}

unsigned char* cx_image::pixel_ptr(int x, int y) const {
    // The codec's row 0 is the bottom one: with height 10, y = 0 addresses stored row 9 and y = 9
    // stored row 0. The 64-bit casts keep the products from overflowing an int.
    return image->GetBits() + static_cast<int64_t>(height - 1 - y) * stride + static_cast<int64_t>(x) * bytes_per_pixel;
}

unsigned char* cx_image::alpha_ptr(int x, int y) const { return image->GetAlphaPointer(x, height - 1 - y); }

bool cx_image::has_alpha() const { return image->HasAlpha(); }

bool cx_image::load(const std::string& path) {
    uint32_t type = image_type_from_path(path);
    bool ok = false;
    if (type == CXIMAGE_FORMAT_UNKNOWN) image->SetLastError("unknown file type");
    else if (!file_exists(path)) image->SetLastError("file not found");
    else ok = image->Load(path, type);
    // pixel_ptr steps 3 bytes per pixel, so a palette image must be raised first; a failed raise
    // counts as a failed load.
    if (ok && image->GetBpp() < 24) ok = image->RaiseBpp(24);
    // Destroy frees the pixels but leaves the error text, so last_error() still works after the
    // failure.
    if (!ok) image->Destroy();
    refresh();
    return ok;
}

bool cx_image::save(const std::string& path, int quality) {
    uint32_t type = image_type_from_path(path);
    if (type == CXIMAGE_FORMAT_UNKNOWN) return false;
    if (type == CXIMAGE_FORMAT_JPG) image->SetJpegQuality(static_cast<uint8_t>(quality));
    return image->Save(path, type);
}

bool cx_image::resample_to(int w, int h, cx_image& target) const {
    if (w <= 0 || h <= 0) return false;
    return image->Resample(w, h, 0, target.image.get());
}

std::string cx_image::last_error() const { return image->GetLastError(); }

}  // namespace paint
