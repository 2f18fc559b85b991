#pragma once
// A tiled image with its own origin lying over a layer's tile grid. Vector layers keep each
// finished stroke as such an object. Composing objects into layer tiles is the compositing's.
#include <cstdint>

namespace paint {

class Pic;
class Tiles;

class ImageObject {
public:
    // An empty grid of the picture's tile columns and rows at origin (0, 0).
    explicit ImageObject(Pic* pic);
    virtual ~ImageObject();
    ImageObject(const ImageObject&) = delete;
    ImageObject& operator=(const ImageObject&) = delete;

    Tiles* tiles = nullptr;   // owned
    Pic* pic = nullptr;
    int32_t x = 0;
    int32_t y = 0;
};

class c_vec_object : public ImageObject {
public:
    using ImageObject::ImageObject;
};

}  // namespace paint
