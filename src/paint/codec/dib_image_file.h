#pragma once
// Pictures between image files and the program's 24-bit DIBs, through the image wrapper:
// loading a file, loading it scaled to fit a size (brush tips and textures), resampling a DIB,
// copying a wrapper into a DIB and saving a DIB.
#include <string>

namespace paint {

class c_dib24;
class cx_image;

// (Re)creates dib at the source's size and copies every row, top to top. Alpha is not copied.
bool copy_cx_image(c_dib24& dib, const cx_image& source);
// Loads the file into dib. False, leaving dib as it was, when the file does not exist or no
// codec reads it; error (when given) then says why.
bool load_image_file(c_dib24& dib, const std::string& path, std::string* error = nullptr);
// Loads the file into dib scaled by the fit rule: a picture smaller than size on a side is
// enlarged so that its shorter side is size (unless a side would reach 2000), a picture longer
// than 1.5 × the maximum brush size setting is shrunk to that length; at least one pixel a side.
bool load_image_file_fit(c_dib24& dib, const std::string& path, int size, std::string* error = nullptr);
// A new DIB (owned by the caller) holding a bilinear resample of source; null for no source.
c_dib24* resample_dib24(const c_dib24* source, int new_width, int new_height);
// Writes the DIB by the path's extension (JPEG at quality 90); false for no DIB.
bool save_dib24_image_file(const std::string& path, const c_dib24* dib);

}  // namespace paint
