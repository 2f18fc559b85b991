#pragma once
// Records of the tip images and textures that brushes point to, listed from the folders
// "\brush_bitmap\" and "\texture\" of the application folder (and one level of sub-folders).
// The manager owns them; a brush refers to one by pointer and stores it by name and folder.
// A record reads its image only when a brush first needs it, and makes a small thumbnail for
// the pickers, cached as an image file under "\config\" and made again when its source is newer.
#include "paint/bitmap/bitmap.h"

#include <functional>
#include <string>

class c_string_list;

namespace paint {

class BrushBitmap;
class c_dib24;

constexpr int tip_thumbnail_side = 32;
constexpr int texture_thumbnail_side = 48;

class BrushBitmapSource {
public:
    BrushBitmapSource(const std::string& name, const std::string& path, const std::string& folder)
        : name(name), path(path), folder(folder) {}
    virtual ~BrushBitmapSource();
    BrushBitmapSource(const BrushBitmapSource&) = delete;
    BrushBitmapSource& operator=(const BrushBitmapSource&) = delete;

    // Builds the tip from the image file, fitted to the maximum brush size. A tip that is
    // already built stays (the tip factory may be using it); a missing file changes nothing; an
    // unreadable one writes a trace line and leaves the record without tip.
    void load();
    // The 32 x 32 thumbnail, read from its cache file while that is newer than the source, else
    // made from the image file (read on its own: the tip is not touched) and written to the
    // cache. Null when the source cannot be read.
    c_dib24* thumbnail();

    std::string name;    // file name without extension
    std::string path;    // full path of the image file
    std::string folder;  // "/" for the top folder, else the sub-folder's name
    BrushBitmap* bitmap = nullptr;  // owned; null until loaded

private:
    c_dib24* thumbnail_ = nullptr;  // owned; null until made
};

class c_texture_bitmap {
public:
    c_texture_bitmap(const std::string& name, const std::string& path, const std::string& folder)
        : name(name), path(path), folder(folder) {}
    virtual ~c_texture_bitmap();
    c_texture_bitmap(const c_texture_bitmap&) = delete;
    c_texture_bitmap& operator=(const c_texture_bitmap&) = delete;

    // Builds the two planes and the repeat masks from the image file, and the thumbnail when
    // there is none yet. Planes that are already built stay (dabs may be reading them); a
    // missing file changes nothing; an unreadable one writes a trace line.
    void load();
    // The 48 x 48 thumbnail, from its cache file while that is newer than the source, else made
    // by load; null when the source cannot be read.
    c_dib24* thumbnail();

    std::string name;
    std::string path;
    std::string folder;
    int mask_x = 0;  // smallest power of two not below the width, minus 1 (0 from 30000 on)
    int mask_y = 0;
    bool pow2 = true;  // both sides are exact powers of two
    c_bitmap<unsigned char>* inverted = nullptr;  // owned: 255 minus the blue byte
    c_bitmap<unsigned char>* plain = nullptr;     // owned: the blue byte

private:
    void build_planes(const c_dib24& image);
    void make_thumbnail(const c_dib24& image);

    c_dib24* thumbnail_ = nullptr;  // owned; null until made
};

// The repeat mask of a side: the smallest power of two not below it, minus 1; 0 when that
// power would be 30000 or more.
int texture_repeat_mask(int side);

// The thumbnail file of a source image: the root folder ("\config\bitmap_thumbnail\" or
// "\config\texture_thumbnail\" of the application folder), the record's folder ("/" is the
// root itself) and the source's file name with its extension.
std::string tip_thumbnail_root();
std::string texture_thumbnail_root();
std::string thumbnail_folder(const std::string& root, const std::string& folder);

// The text of item i of a list.
std::string string_list_item_text(const c_string_list& list, int i);

}  // namespace paint

namespace paint {

// Lists the image files of a resource folder (root ends with "\"): root's "*.bmp" then "*.png"
// with folder "/", then for each sub-folder its "*.bmp" then "*.png" with the sub-folder's name;
// deeper folders are not visited. add receives (name without extension, path, folder).
void scan_resource_folder(const std::string& root,
                          const std::function<void(const std::string& name, const std::string& path,
                                                   const std::string& folder)>& add);

}  // namespace paint
