#pragma once
// Records of the tip images and textures that brushes point to. The manager owns them; a brush
// refers to one by pointer and stores it by name and folder. Their images are loaded on demand
// by the resource loader.
#include <string>

namespace paint {

class BrushBitmapSource {
public:
    BrushBitmapSource(const std::string& name, const std::string& path, const std::string& folder)
        : name(name), path(path), folder(folder) {}
    virtual ~BrushBitmapSource() = default;

    std::string name;    // file name without extension
    std::string path;    // full path of the image file
    std::string folder;  // "/" for the top folder, else the sub-folder's name
};

class c_texture_bitmap {
public:
    c_texture_bitmap(const std::string& name, const std::string& path, const std::string& folder)
        : name(name), path(path), folder(folder) {}
    virtual ~c_texture_bitmap() = default;

    std::string name;
    std::string path;
    std::string folder;
};

}  // namespace paint
