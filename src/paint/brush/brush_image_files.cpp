/*
 * Holds the one table of image-file services that the brush code calls through, filled at first
 * use with the codec layer's functions and replaceable as a whole or member by member.
 */
#include "paint/brush/brush_image_files.h"

#include "paint/bitmap/dib.h"
#include "paint/codec/dib_image_file.h"

#include <utility>

namespace paint {

namespace {

c_brush_image_files defaults() {
    return {[](const std::string& path, c_dib24& out) { return load_image_file(out, path); },
            [](const std::string& path, int size, c_dib24& out) { return load_image_file_fit(out, path, size); },
            [](const c_dib24* source, int width, int height) {
                return std::unique_ptr<c_dib24>(resample_dib24(source, width, height));
            },
            save_dib24_image_file};
}

c_brush_image_files& in_use() {
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation.
    static c_brush_image_files files = defaults();
    return files;
}

}  // namespace

const c_brush_image_files& brush_image_files() { return in_use(); }

c_brush_image_files set_brush_image_files(c_brush_image_files files) {
    const c_brush_image_files standard = defaults();
    // Calling an empty std::function throws, so gaps are filled before the table goes into use.
    if (!files.load) files.load = standard.load;
    if (!files.load_fit) files.load_fit = standard.load_fit;
    if (!files.resample) files.resample = standard.resample;
    if (!files.save) files.save = standard.save;
    return std::exchange(in_use(), std::move(files));
}

}  // namespace paint
