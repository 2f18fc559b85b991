/*
 * Carries pictures between files and 24-bit DIBs with a cx_image in the middle. Loading fills the
 * wrapper, scales it if asked and copies its rows into the DIB; saving and DIB resampling copy the
 * DIB into a wrapper first. The copy out accepts 24 bits only, so scaled pictures of lower depth
 * are raised before it. Failed loads put their reason in the optional error text.
 */
#include "paint/codec/dib_image_file.h"

#include <algorithm>
#include <cstring>

#include "paint/base/file_util.h"
#include "paint/bitmap/dib.h"
#include "paint/codec/cx_image.h"
#include "paint/codec/cximage.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

// The caller must have created image at the DIB's size in 24 bits; sizes are not compared here.
void copy_dib_to_cx(const c_dib24& dib, cx_image& image) {
    for (int y = 0; y < dib.height; ++y) memcpy(image.pixel_ptr(0, y), dib.pixel_ptr(0, y), static_cast<size_t>(dib.width) * 3);
}

// Returns false so that callers can write "result || fail(...)", which sets the text only when the
// result is false.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Resamples the loaded picture to w × h and copies it into dib.
bool resample_into(c_dib24& dib, const cx_image& loaded, int w, int h) {
    cx_image scaled(w, h, 24);
    if (!loaded.resample_to(w, h, scaled)) return false;
    // A resampled palette picture may still have fewer than 24 bits, which copy_cx_image would
    // refuse.
    if (scaled.image->GetBpp() < 24 && !scaled.image->RaiseBpp(24)) return false;
    return copy_cx_image(dib, scaled);
}

}  // namespace

bool copy_cx_image(c_dib24& dib, const cx_image& source) {
    const CxImage& image = *source.image;
    // Checked before create, so a source that cannot be copied leaves dib unchanged.
    if (!image.IsValid() || image.GetBpp() != 24) return false;
    int w = image.GetWidth(), h = image.GetHeight();
    if (!dib.create(w, h)) return false;
    for (int y = 0; y < h; ++y) {
        // CxImage keeps its bottom row first while the DIB is read from the top: with h = 3, DIB
        // row 0 comes from row 2.
        const uint8_t* row = image.GetRow(static_cast<uint32_t>(h - 1 - y));
        memcpy(dib.pixel_ptr(0, y), row, static_cast<size_t>(w) * 3);
    }
    return true;
}

bool load_image_file(c_dib24& dib, const std::string& path, std::string* error) {
    if (!file_exists(path)) return fail(error, "file not found");
    cx_image loaded;
    if (!loaded.load(path)) return fail(error, loaded.last_error());
    return copy_cx_image(dib, loaded) || fail(error, "can't allocate memory");
}

bool load_image_file_fit(c_dib24& dib, const std::string& path, int size, std::string* error) {
    if (!file_exists(path)) return fail(error, "file not found");
    cx_image loaded;
    if (!loaded.load(path)) return fail(error, loaded.last_error());
    const int64_t w = loaded.width, h = loaded.height;
    const int64_t shorter = std::min(w, h);
    // Both sides scale by size / shorter in 64-bit integers. For size 100, a 50 × 200 picture
    // becomes 100 × 400; 10 × 300 would become 100 × 3000, so it is not enlarged and goes on to
    // the length test.
    const int64_t uw = size * w / shorter, uh = size * h / shorter;
    if ((w < size || h < size) && uw < 2000 && uh < 2000) {
        return resample_into(dib, loaded, static_cast<int>(uw), static_cast<int>(uh)) ||
               fail(error, loaded.last_error());
    }
    const int64_t longer = std::max(w, h);
    // The setting's own default while it has not been read.
    const double limit = 1.5 * (params::max_brush_size > 0.0 ? params::max_brush_size : 400.0);
    if (longer > limit) {
        // With the default limit of 600, 1200 × 900 becomes 600 × 450. A very thin side would
        // truncate to 0, so it is held at 1.
        int nw = std::max(1, static_cast<int>(static_cast<double>(w) * limit / static_cast<double>(longer)));
        int nh = std::max(1, static_cast<int>(static_cast<double>(h) * limit / static_cast<double>(longer)));
        if (nw != w) return resample_into(dib, loaded, nw, nh) || fail(error, loaded.last_error());
    }
    return copy_cx_image(dib, loaded) || fail(error, "can't allocate memory");
}

// Only a null source gives null. Sizes that are not positive, or a failed copy or resample, still
// return a DIB the caller must delete.
c_dib24* resample_dib24(const c_dib24* source, int new_width, int new_height) {
    if (!source) return nullptr;
    c_dib24* result = new c_dib24();
    if (new_width <= 0 || new_height <= 0 || source->width <= 0 || source->height <= 0) return result;
    cx_image copy(source->width, source->height, 24);
    if (!copy.image->IsValid()) return result;
    copy_dib_to_cx(*source, copy);
    cx_image scaled;
    if (copy.resample_to(new_width, new_height, scaled)) copy_cx_image(*result, scaled);
    return result;
}

bool save_dib24_image_file(const std::string& path, const c_dib24* dib) {
    if (!dib) return false;
    cx_image image(dib->width, dib->height, 24);
    if (!image.image->IsValid()) return false;
    copy_dib_to_cx(*dib, image);
    return image.save(path, 90);
}

}  // namespace paint
