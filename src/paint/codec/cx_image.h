#pragma once
// The program's one door to the image codec layer: an owned CxImage, the codec picked from a
// file name's extension, 24-bit colour only, and pixels addressed top-down (y = 0 is the top
// row) although the codec layer stores rows bottom-up.
//
// The codec area holds the image codec layer: CxImage (a DIB block with palette and alpha plane,
// created under a memory limit; depth raising, resampling with the area-average shrink), the BMP
// codec of our own, PNG over libpng and JPEG over libjpeg with the EXIF reader, the CxFile stream;
// the program's door cx_image (codec by extension, 24 bits, rows top-down) and the DIB load, fit,
// resample and save functions. A save writes beside the target and renames over it when complete.
#include <cstdint>
#include <memory>
#include <string>

class CxImage;

namespace paint {

class cx_image {
public:
    // An image without pixels: a load or resample target.
    cx_image();
    // A new image of the size through CxImage::Create (depth normalised there: 32 gives 24
    // bits without alpha). The pixels are not cleared.
    cx_image(int w, int h, int bits_per_pixel);
    virtual ~cx_image();
    cx_image(const cx_image&) = delete;
    cx_image& operator=(const cx_image&) = delete;

    // Blue byte of pixel (x, y); no bounds checks.
    unsigned char* pixel_ptr(int x, int y) const;
    // Alpha byte of (x, y); null without an alpha plane or outside the image.
    unsigned char* alpha_ptr(int x, int y) const;
    bool has_alpha() const;

    // Loads a file by its extension (".bmp", ".png", ".jpg", ".jpeg", any case; when that codec
    // fails every codec is tried) and raises it to 24 bits. False when nothing was loaded: an
    // unknown extension, a missing file or one no codec reads; last_error() then says why and
    // the image keeps no pixels.
    bool load(const std::string& path);
    // Writes the image by the path's extension; quality counts for JPEG only. False, touching
    // no file, for another extension; a failed encoding leaves an existing file as it was.
    bool save(const std::string& path, int quality);
    // Bilinear resample into target's image; false for a side of 0 or no pixels.
    bool resample_to(int w, int h, cx_image& target) const;
    std::string last_error() const;

    CxImage& cx() const { return *image; }

    std::unique_ptr<CxImage> image;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t bytes_per_pixel = 3;
    int32_t alpha_step = 0;
    int32_t pixel_step = 3;

private:
    void refresh();
};

// The image type id that a path's extension selects; 0 for none.
uint32_t image_type_from_path(const std::string& path);

}  // namespace paint
