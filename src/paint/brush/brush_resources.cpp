/*
 * Turns image files on disk into what brushes and pickers use: a tip bitmap, a pair of texture
 * planes with repeat masks, and small thumbnails. scan_resource_folder finds the files and hands
 * each to a callback as the name, path and folder that a record is built from. Reading is lazy:
 * load and thumbnail do nothing until called, then keep their result in the record, which owns and
 * frees it. Thumbnails come from memory first, then from a cache file under "\config\", then from
 * the source image. Tips keep loading and thumbnails apart, while a texture's load produces both
 * from one read.
 */
#include "paint/brush/brush_resources.h"

#include "paint/base/file_util.h"
#include "paint/base/string_list.h"
#include "paint/base/utility.h"
#include "paint/bitmap/dib.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_image_files.h"
#include "paint/brush/brush_params.h"
#include "paint/seams/app_services.h"

#include <cstdint>
#include <memory>

namespace paint {

namespace {

// Powers of two from here on give no mask, so 16384 is the largest side that gets one: 16385 would
// need 32768.
constexpr int max_repeat_side = 30000;

std::string without_trailing_separator(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

bool make_folder(const std::string& folder) {
    const std::string path = without_trailing_separator(folder);
    // An existing folder counts as success, so the call can be repeated.
    return is_directory(path) || create_directory(path);
}

// Creates "\config\", the thumbnail root and the record's folder under it, each when missing.
void make_thumbnail_folders(const std::string& root, const std::string& folder) {
    // Parents come before children, so each folder is created inside one that was already dealt
    // with. For folder "/" the last call names the root again and finds it there.
    make_folder(get_app_dir_string() + "\\config\\");
    make_folder(root);
    make_folder(thumbnail_folder(root, folder));
}

// The extension stays in the name, so "dot.bmp" and "dot.png" of one folder have separate cache
// files.
std::string thumbnail_file(const std::string& root, const std::string& folder, const std::string& source) {
    return thumbnail_folder(root, folder) + extract_file_name(source);
}

// The cache file serves while both files exist and the source is strictly older.
bool thumbnail_is_current(const std::string& thumb, const std::string& source) {
    if (!file_exists(thumb) || !file_exists(source)) return false;
    const int source_time = get_file_dos_time(source), thumb_time = get_file_dos_time(thumb);
    // -1 marks a time that could not be read. It has to be caught before the unsigned comparison,
    // where it would count as the latest time possible.
    if (source_time == -1 || thumb_time == -1) return false;
    // Unsigned, so that a time with its top bit set counts as later and not as negative. Equal
    // times count as stale, which costs a rebuild but never shows an old picture.
    return static_cast<uint32_t>(source_time) < static_cast<uint32_t>(thumb_time);
}

// The caller takes ownership. Null means the cache file did not read, and both callers then go on
// to the source image.
c_dib24* read_cached_thumbnail(const std::string& thumb) {
    auto picture = std::make_unique<c_dib24>();
    if (!brush_image_files().load(thumb, *picture)) return nullptr;
    return picture.release();
}

// The limit comes from a setting and is asked for at each read; a tip that is already built keeps
// its size.
int max_tip_image_size() { return static_cast<int>(max_brush_size()); }

void trace_unreadable(const char* what, const std::string& path) {
    debug_print_line(std::string(what) + " " + path);
}

}  // namespace

// Doubles b until it reaches the side: 300 gives 512 and mask 511, 256 gives 255, and 1 gives 0
// without entering the loop. Hence 0 can mean a side of 1 as well as one that is too large.
int texture_repeat_mask(int side) {
    int64_t b = 1;
    while (b < side) {
        b *= 2;
        if (b >= max_repeat_side) return 0;
    }
    return static_cast<int>(b - 1);
}

std::string tip_thumbnail_root() { return get_app_dir_string() + "\\config\\bitmap_thumbnail\\"; }

std::string texture_thumbnail_root() { return get_app_dir_string() + "\\config\\texture_thumbnail\\"; }

std::string thumbnail_folder(const std::string& root, const std::string& folder) {
    if (folder == "/") return root;
    return root + folder + "\\";
}

std::string string_list_item_text(const c_string_list& list, int i) { return list.items[i]->text; }

BrushBitmapSource::~BrushBitmapSource() {
    delete bitmap;
    delete thumbnail_;
}

void BrushBitmapSource::load() {
    if (bitmap || !file_exists(path)) return;
    c_dib24 image;
    if (!brush_image_files().load_fit(path, max_tip_image_size(), image)) {
        trace_unreadable("brush bitmap load error", path);
        return;
    }
    bitmap = new BrushBitmap(image);
}

c_dib24* BrushBitmapSource::thumbnail() {
    // Once made, the picture stays for the record's life, so the age of the cache file is checked
    // only until the first success.
    if (thumbnail_) return thumbnail_;
    const std::string root = tip_thumbnail_root();
    // The folders must exist before the save at the end. Testing the innermost one is enough to
    // skip the whole chain.
    if (!is_directory(without_trailing_separator(thumbnail_folder(root, folder)))) make_thumbnail_folders(root, folder);
    const std::string thumb = thumbnail_file(root, folder, path);
    if (thumbnail_is_current(thumb, path)) {
        thumbnail_ = read_cached_thumbnail(thumb);
        if (thumbnail_) return thumbnail_;
    }
    // The image is read here on its own: the tip built by load may be the tip factory's source.
    c_dib24 image;
    if (!file_exists(path)) return nullptr;
    if (!brush_image_files().load_fit(path, max_tip_image_size(), image)) {
        trace_unreadable("brush bitmap load error", path);
        return nullptr;
    }
    thumbnail_ = brush_image_files().resample(&image, tip_thumbnail_side, tip_thumbnail_side).release();
    brush_image_files().save(thumb, thumbnail_);
    return thumbnail_;
}

c_texture_bitmap::~c_texture_bitmap() {
    delete inverted;
    delete plain;
    delete thumbnail_;
}

void c_texture_bitmap::load() {
    // Stops early only when both results exist. After a cached thumbnail the planes are still to
    // be built, and the tests below build just the part that is absent.
    if ((plain && thumbnail_) || !file_exists(path)) return;
    c_dib24 image;
    // Empty images are refused here because make_thumbnail takes remainders by width and height.
    if (!brush_image_files().load(path, image) || image.width <= 0 || image.height <= 0) {
        trace_unreadable("texture load error", path);
        return;
    }
    if (!plain) build_planes(image);
    if (!thumbnail_) make_thumbnail(image);
}

// Call only while plain is null, since the plane pointers are overwritten without a delete. Both
// planes are held by unique_ptr until filled, so a failed allocation leaks nothing and leaves the
// record unchanged.
void c_texture_bitmap::build_planes(const c_dib24& image) {
    auto blue = std::make_unique<c_bitmap<unsigned char>>(image.width, image.height);
    auto inverse = std::make_unique<c_bitmap<unsigned char>>(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* src = image.pixel_ptr(0, y);
        unsigned char* p = blue->row(y);
        unsigned char* q = inverse->row(y);
        for (int x = 0; x < image.width; ++x) {
            // Only blue, the first of the three bytes, counts: a pure red pixel gives 0 in plain
            // and 255 in inverted.
            p[x] = src[3 * x];
            q[x] = static_cast<unsigned char>(255 - src[3 * x]);
        }
    }
    plain = blue.release();
    inverted = inverse.release();
    mask_x = texture_repeat_mask(image.width);
    mask_y = texture_repeat_mask(image.height);
    // Exact only when the mask reaches the side itself: 256 has mask 255 and passes, 300 has 511
    // and fails. A side too large for a mask has 0 and fails too.
    pow2 = mask_x + 1 == image.width && mask_y + 1 == image.height;
}

void c_texture_bitmap::make_thumbnail(const c_dib24& image) {
    const std::string root = texture_thumbnail_root();
    make_thumbnail_folders(root, folder);
    auto picture = std::make_unique<c_dib24>();
    if (!picture->create(texture_thumbnail_side, texture_thumbnail_side)) return;
    for (int y = 0; y < texture_thumbnail_side; ++y)
        for (int x = 0; x < texture_thumbnail_side; ++x) {
            // The texture is tiled, not scaled: a width of 20 starts again at x = 20 and 40, and
            // one above 48 shows only its first 48 columns.
            const unsigned char* src = image.pixel_ptr(x % image.width, y % image.height);
            unsigned char* dst = picture->pixel_ptr(x, y);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    thumbnail_ = picture.release();
    brush_image_files().save(thumbnail_file(root, folder, path), thumbnail_);
}

c_dib24* c_texture_bitmap::thumbnail() {
    if (thumbnail_) return thumbnail_;
    const std::string thumb = thumbnail_file(texture_thumbnail_root(), folder, path);
    if (thumbnail_is_current(thumb, path)) {
        thumbnail_ = read_cached_thumbnail(thumb);
        if (thumbnail_) return thumbnail_;
    }
    // Makes the thumbnail and, as a side effect, the planes if they are not built yet. If the
    // source is gone or unreadable, thumbnail_ stays null and that is returned.
    load();
    return thumbnail_;
}

void scan_resource_folder(const std::string& root,
                          const std::function<void(const std::string&, const std::string&, const std::string&)>& add) {
    auto add_files = [&](const std::string& folder_path, const std::string& folder) {
        for (const char* pattern : {"*.bmp", "*.png"}) {
            c_string_list files;
            find_files(folder_path + pattern, nullptr, &files);
            for (int i = 0; i < files.items.size(); ++i) {
                const std::string file = string_list_item_text(files, i);
                // The extension is dropped from the name, so "dot.bmp" and "dot.png" arrive as two
                // entries with equal name and folder; only the path tells them apart.
                add(strip_extension(file), folder_path + file, folder);
            }
        }
    };
    add_files(root, "/");
    c_string_list folders;
    find_files(root + "*", &folders, nullptr);
    for (int i = 0; i < folders.items.size(); ++i) {
        const std::string folder = string_list_item_text(folders, i);
        add_files(root + folder + "\\", folder);
    }
}

}  // namespace paint
