#pragma once
// The image-file services the brush library reads its tips, textures and thumbnails through:
// loading a BMP, PNG or JPEG file into a 24-bit picture (as it is, or fitted to a size as tips
// are), resampling a picture and saving one in the format its extension names. They sit behind
// this replaceable table (tests fill it); the defaults are the image codec layer's.
#include <functional>
#include <memory>
#include <string>

namespace paint {

class c_dib24;

struct c_brush_image_files {
    // Reads the file into the picture; false (picture untouched) when it is missing or yields
    // no image.
    std::function<bool(const std::string& path, c_dib24& out)> load;
    // The same, fitted as tips are: a picture whose sides fall short of size is enlarged until
    // its shorter side is size (unless a side would reach 2000); a longer side beyond 1.5 times
    // the maximum brush size is shrunk to that.
    std::function<bool(const std::string& path, int size, c_dib24& out)> load_fit;
    // A new picture of width x height resampled from the source; null for a null source.
    std::function<std::unique_ptr<c_dib24>(const c_dib24* source, int width, int height)> resample;
    // Writes the picture in the format of the path's extension (".bmp", ".png", ".jpg" or
    // ".jpeg"); false for a null picture, another extension or a failed write.
    std::function<bool(const std::string& path, const c_dib24* picture)> save;
};

// The services in use.
const c_brush_image_files& brush_image_files();
// Replaces the services (tests fill them) and returns the ones in use before; a table with an
// empty member puts the default back for that member.
c_brush_image_files set_brush_image_files(c_brush_image_files files);

}  // namespace paint
